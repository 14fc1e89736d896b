# The picture window: GLUT loaded at run time, OpenGL commands resolved
# through glXGetProcAddressARB (from libGL, linked at load time), and the
# view controls. Position-independent so that the shared library can take it
# in. OpenGL::GL is found once, at the top.
add_library(quenvar_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glut_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view.cpp)
set_target_properties(quenvar_window PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(quenvar_window PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
target_link_libraries(quenvar_window PUBLIC quenvar_platform OpenGL::GL ${CMAKE_DL_LIBS})
