# The programs' files against independent Python renderings (scripts/crosscheck).
find_program(QUENVAR_PYTHON3 NAMES python3)
if(QUENVAR_PYTHON3)
  add_test(NAME Crosscheck.StillsMatchTheIndependentRendering
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/crosscheck/stills.sh
      $<TARGET_FILE:julia-stills> ${PROJECT_SOURCE_DIR}/scripts/crosscheck)
  set_tests_properties(Crosscheck.StillsMatchTheIndependentRendering PROPERTIES TIMEOUT 300)
else()
  message(WARNING "python3 not found: the cross-check tests are left out")
endif()

if(QUENVAR_PYTHON3 AND TARGET julia-frames-kernel)
  add_test(NAME Crosscheck.FramesMatchTheIndependentRendering
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/crosscheck/frames.sh
      $<TARGET_FILE:julia-frames-kernel> ${PROJECT_SOURCE_DIR}/scripts/crosscheck)
  set_tests_properties(Crosscheck.FramesMatchTheIndependentRendering PROPERTIES TIMEOUT 300)
endif()
