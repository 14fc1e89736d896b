# The build itself: every compile, the tests' and the tools' included, gets
# the exact-arithmetic flags.
string(JOIN " " quenvar_exact_flags_text ${QUENVAR_EXACT_FLAGS})
add_test(NAME Build.ExactFlagsReachEveryCompile
  COMMAND ${CMAKE_COMMAND}
    -DCOMPILE_COMMANDS=${PROJECT_BINARY_DIR}/compile_commands.json
    "-DFLAGS=${quenvar_exact_flags_text}"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/flags/exact_flags.cmake)
