# The picture window: view arithmetic without a server, and the real window
# under a private Xvfb that the tests start themselves.
quenvar_test(view_test SOURCES view_test.cpp LIBS quenvar_window)

add_executable(window-probe window/probe.cpp)
target_link_libraries(window-probe PRIVATE quenvar_window quenvar_platform)

set(window_test_defines WINDOW_PROBE_PATH="$<TARGET_FILE:window-probe>")
set(window_test_deps window-probe)
set(window_test_libs quenvar_window)

# Closing the window as a window manager would needs a small X client.
find_package(X11)
if(X11_FOUND)
  add_executable(wm-close window/wm_close.cpp)
  target_link_libraries(wm-close PRIVATE quenvar_exact X11::X11)
  list(APPEND window_test_defines WM_CLOSE_PATH="$<TARGET_FILE:wm-close>")
  list(APPEND window_test_deps wm-close)
endif()

# showFractal itself, with the still module.
if(TARGET quenvar)
  add_executable(show-fractal window/show_fractal.cpp)
  target_link_libraries(show-fractal PRIVATE quenvar quenvar_window quenvar_platform)
  list(APPEND window_test_defines
    SHOW_PRESET_PATH="$<TARGET_FILE:show-preset>"
    SHOW_FRACTAL_PATH="$<TARGET_FILE:show-fractal>")
  list(APPEND window_test_deps show-preset show-fractal)
  list(APPEND window_test_libs quenvar)
endif()
quenvar_test(window_test SOURCES window_test.cpp LIBS ${window_test_libs} DEFINES ${window_test_defines})
add_dependencies(window_test ${window_test_deps})
