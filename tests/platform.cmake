# The platform layer: numbers, images, PNG, files, parallel map, top-level.
add_executable(toplevel_probe toplevel_probe.cpp)
target_link_libraries(toplevel_probe PRIVATE quenvar_platform)

quenvar_test(platform_test
  SOURCES platform_test.cpp
  LIBS quenvar_platform ZLIB::ZLIB
  DEFINES TOPLEVEL_PROBE_PATH="$<TARGET_FILE:toplevel_probe>")
add_dependencies(platform_test toplevel_probe)
