# Pixel colour, ring geometry and the test picture of the animation renderer.
quenvar_test(processing_test SOURCES processing_test.cpp LIBS quenvar_frames)
quenvar_test(fractal_test SOURCES fractal_test.cpp LIBS quenvar_frames)
quenvar_test(circle_test SOURCES circle_test.cpp LIBS quenvar_frames)
quenvar_test(drawbitmap_test SOURCES drawbitmap_test.cpp LIBS quenvar_frames)
