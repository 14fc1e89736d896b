# Animation state, frame writing and the julia-frames programme.
quenvar_test(section_test SOURCES section_test.cpp LIBS quenvar_frames)
quenvar_test(render_frame_test SOURCES render_frame_test.cpp LIBS quenvar_frames)
quenvar_test(julia_frames_test SOURCES julia_frames_test.cpp LIBS quenvar_frames
  DEFINES JULIA_FRAMES_PATH="$<TARGET_FILE:julia-frames>")
add_dependencies(julia_frames_test julia-frames)
