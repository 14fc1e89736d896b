// The few GLUT (freeglut) entry points the picture window uses, loaded at run
// time. The library is opened at the first call of any of them, trying
// "libglut.so" and then "libglut.so.3" (lazy binding, global symbols), and
// only once per run. When none opens, or an entry is not in the library, the
// call throws UserError("unknown GLUT entry <name>").
#pragma once

#include <string>
#include <vector>

namespace quenvar::platform::glut {

// Values of the GLUT interface.
inline constexpr unsigned kRgba = 0x0000;
inline constexpr unsigned kDouble = 0x0002;

inline constexpr int kLeftButton = 0;
inline constexpr int kRightButton = 2;
inline constexpr int kWheelUp = 3;  // freeglut reports the wheel as buttons 3 and 4
inline constexpr int kWheelDown = 4;
inline constexpr int kDown = 0;
inline constexpr int kUp = 1;

inline constexpr int kActiveShift = 1;
inline constexpr int kActiveCtrl = 2;
inline constexpr int kActiveAlt = 4;

inline constexpr int kKeyLeft = 100;
inline constexpr int kKeyUp = 101;
inline constexpr int kKeyRight = 102;
inline constexpr int kKeyDown = 103;
inline constexpr int kKeyPageUp = 104;
inline constexpr int kKeyPageDown = 105;
inline constexpr int kKeyHome = 106;
inline constexpr int kKeyEnd = 107;

inline constexpr unsigned kActionOnWindowClose = 0x01F9;
inline constexpr int kActionMainLoopReturns = 1;

// The library names tried in order: "libglut.so", "libglut.so.3".
const std::vector<std::string>& defaultLibraryNames();

// Replaces the names to try and forgets any library already opened, so that
// the next call loads again. Meant for tests; call it before any GLUT call.
void setLibraryNames(std::vector<std::string> names);

// The address of an entry, loading the library first if needed.
void* entry(const char* name);

void init(int* argc, char** argv);
void initDisplayMode(unsigned mode);
void initWindowSize(int width, int height);
void initWindowPosition(int x, int y);
int createWindow(const char* title);
void setOption(unsigned option, int value);
void displayFunc(void (*callback)());
void reshapeFunc(void (*callback)(int width, int height));
void keyboardFunc(void (*callback)(unsigned char key, int x, int y));
void specialFunc(void (*callback)(int key, int x, int y));
void mouseFunc(void (*callback)(int button, int state, int x, int y));
void motionFunc(void (*callback)(int x, int y));
int getModifiers();
void postRedisplay();
void swapBuffers();
void mainLoop();
void leaveMainLoop();

}  // namespace quenvar::platform::glut
