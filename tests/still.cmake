# The still renderer: its arithmetic, texts and rendering through libquenvar;
# the real julia-stills; and the installed library used by a downstream project.
quenvar_test(still_arith_test SOURCES still_arith_test.cpp LIBS quenvar)
quenvar_test(still_color_test SOURCES still_color_test.cpp LIBS quenvar)
quenvar_test(still_render_test SOURCES still_render_test.cpp LIBS quenvar)
# The install directories this build was configured with.
set(quenvar_configured_dirs
  QUENVAR_FULL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}"
  QUENVAR_FULL_LIBDIR="${CMAKE_INSTALL_FULL_LIBDIR}"
  QUENVAR_FULL_DATADIR="${CMAKE_INSTALL_FULL_DATADIR}"
  QUENVAR_FULL_LIBEXECDIR="${CMAKE_INSTALL_FULL_LIBEXECDIR}"
  QUENVAR_FULL_SYSCONFDIR="${CMAKE_INSTALL_FULL_SYSCONFDIR}")
quenvar_test(still_paths_test
  SOURCES still_paths_test.cpp
  LIBS quenvar
  DEFINES ${quenvar_configured_dirs})

quenvar_test(still_program_test
  SOURCES still_program_test.cpp
  LIBS quenvar
  DEFINES
    JULIA_STILLS_PATH="$<TARGET_FILE:julia-stills>"
    QUENVAR_LIBRARY_PATH="$<TARGET_FILE:quenvar>")
add_dependencies(still_program_test julia-stills)

string(JOIN " " still_downstream_flags ${QUENVAR_SANITIZER_FLAGS})
quenvar_test(still_install_test
  SOURCES still_install_test.cpp
  LIBS quenvar
  DEFINES
    CMAKE_COMMAND_PATH="${CMAKE_COMMAND}"
    CMAKE_GENERATOR_NAME="${CMAKE_GENERATOR}"
    CMAKE_MAKE_PROGRAM_PATH="${CMAKE_MAKE_PROGRAM}"
    CXX_COMPILER_PATH="${CMAKE_CXX_COMPILER}"
    QUENVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUENVAR_BUILD_DIR="${PROJECT_BINARY_DIR}"
    DOWNSTREAM_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/downstream"
    DOWNSTREAM_FLAGS="${still_downstream_flags}"
    QUENVAR_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
    QUENVAR_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
    QUENVAR_INSTALL_INCLUDEDIR="${CMAKE_INSTALL_INCLUDEDIR}"
    ${quenvar_configured_dirs})
add_dependencies(still_install_test julia-stills julia-stills-main-object quenvar)
