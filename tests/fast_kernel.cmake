# The fast frame kernel, compared bit for bit with the plain one.
quenvar_test(fast_kernel_test SOURCES fast_kernel_test.cpp LIBS quenvar_frames)
