/*
 * Calls GLUT functions through addresses taken from a library that is opened with dlopen on first
 * use. Each wrapper caches its address and asks entry() only when its slot is empty or the
 * generation has moved; entry() opens the library if that has not been tried yet, then finds the
 * symbol. setLibraryNames resets this shared state, which makes the wrappers look up again.
 */
#include <quenvar/platform/glut_loader.h>

#include <dlfcn.h>

#include <utility>

#include <quenvar/platform/error.h>
#include <quenvar/platform/lazy_entry.h>

namespace quenvar::platform::glut {

namespace {

struct Library {
  std::vector<std::string> names = defaultLibraryNames();
  bool attempted = false;  // opened at most once per run
  void* handle = nullptr;
  unsigned generation = 0;  // bumped when the names change, to drop cached entries
};

Library& library() {
  static Library lib;
  return lib;
}


}  // namespace

const std::vector<std::string>& defaultLibraryNames() {
  // The names and their order are fixed: a system with only one of them must
  // find it.
  static const std::vector<std::string> names{"libglut.so", "libglut.so.3"};
  return names;
}

void setLibraryNames(std::vector<std::string> names) {
  Library& lib = library();
  lib.names = std::move(names);
  lib.attempted = false;
  // The old handle is dropped without dlclose, so a library opened earlier stays loaded.
  lib.handle = nullptr;
  ++lib.generation;
}

void* entry(const char* name) {
  Library& lib = library();
  if (!lib.attempted) {
    // Set before the attempt, so that a failure counts too: with no library found, later calls
    // throw without searching again until setLibraryNames clears the flag.
    lib.attempted = true;
    for (const std::string& candidate : lib.names) {
      lib.handle = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_GLOBAL);
      if (lib.handle != nullptr) break;
    }
  }
  void* address = lib.handle != nullptr ? dlsym(lib.handle, name) : nullptr;
  // Part of the program's error line, which users' scripts match: keep it
  // byte for byte.
  if (address == nullptr) throw UserError(std::string("unknown GLUT entry ") + name);
  return address;
}

// The type is not checked against the library, so it must match the C signature, return type
// included: createWindow and getModifiers pass the int straight back.
#define QUENVAR_GLUT_CALL(type, name, ...)  \
  static LazyEntry slot;                    \
  return lazyResolve<type>(slot, library().generation, name, entry)(__VA_ARGS__)

void init(int* argc, char** argv) {
  QUENVAR_GLUT_CALL(void (*)(int*, char**), "glutInit", argc, argv);
}
void initDisplayMode(unsigned mode) {
  QUENVAR_GLUT_CALL(void (*)(unsigned), "glutInitDisplayMode", mode);
}
void initWindowSize(int width, int height) {
  QUENVAR_GLUT_CALL(void (*)(int, int), "glutInitWindowSize", width, height);
}
void initWindowPosition(int x, int y) {
  QUENVAR_GLUT_CALL(void (*)(int, int), "glutInitWindowPosition", x, y);
}
int createWindow(const char* title) {
  QUENVAR_GLUT_CALL(int (*)(const char*), "glutCreateWindow", title);
}
void setOption(unsigned option, int value) {
  QUENVAR_GLUT_CALL(void (*)(unsigned, int), "glutSetOption", option, value);
}
// GLUT attaches callbacks to the current window, so createWindow has to come before this and the
// other callback setters.
void displayFunc(void (*callback)()) {
  QUENVAR_GLUT_CALL(void (*)(void (*)()), "glutDisplayFunc", callback);
}
void reshapeFunc(void (*callback)(int, int)) {
  QUENVAR_GLUT_CALL(void (*)(void (*)(int, int)), "glutReshapeFunc", callback);
}
void keyboardFunc(void (*callback)(unsigned char, int, int)) {
  QUENVAR_GLUT_CALL(void (*)(void (*)(unsigned char, int, int)), "glutKeyboardFunc", callback);
}
void specialFunc(void (*callback)(int, int, int)) {
  QUENVAR_GLUT_CALL(void (*)(void (*)(int, int, int)), "glutSpecialFunc", callback);
}
void mouseFunc(void (*callback)(int, int, int, int)) {
  QUENVAR_GLUT_CALL(void (*)(void (*)(int, int, int, int)), "glutMouseFunc", callback);
}
void motionFunc(void (*callback)(int, int)) {
  QUENVAR_GLUT_CALL(void (*)(void (*)(int, int)), "glutMotionFunc", callback);
}
int getModifiers() {
  QUENVAR_GLUT_CALL(int (*)(), "glutGetModifiers");
}
void postRedisplay() {
  QUENVAR_GLUT_CALL(void (*)(), "glutPostRedisplay");
}
void swapBuffers() {
  QUENVAR_GLUT_CALL(void (*)(), "glutSwapBuffers");
}
// By default freeglut ends the process when the window is closed; control comes back here only
// after leaveMainLoop or with a close action set through setOption.
void mainLoop() {
  QUENVAR_GLUT_CALL(void (*)(), "glutMainLoop");
}
void leaveMainLoop() {
  QUENVAR_GLUT_CALL(void (*)(), "glutLeaveMainLoop");
}

#undef QUENVAR_GLUT_CALL

}  // namespace quenvar::platform::glut
