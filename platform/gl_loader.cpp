/*
 * Forwards drawing calls to OpenGL functions found by name at run time. Each wrapper caches its
 * own address and calls through it directly; only when the cache is empty or its generation is out
 * of date does it go back through command() to the shared resolver. Replacing the resolver raises
 * the generation, so the wrappers look their commands up again one by one, at their next call.
 */
#include <quenvar/platform/gl_loader.h>

#include <string>
#include <utility>

#include <quenvar/platform/error.h>
#include <quenvar/platform/lazy_entry.h>

// From libGL, which the programs link at load time.
extern "C" void (*glXGetProcAddressARB(const unsigned char* name))();

namespace quenvar::platform::gl {

namespace {

// One record for the whole process. The generation starts at 0 while an unused LazyEntry holds ~0u
// and a null address, so a wrapper's first call has to look up.
struct Commands {
  Resolver resolver = defaultResolver();
  unsigned generation = 0;  // bumped when the resolver changes
};

Commands& commands() {
  static Commands c;
  return c;
}


}  // namespace

Resolver defaultResolver() {
  return [](const char* name) -> void* {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const unsigned char*>(name)));
  };
}

void setResolver(Resolver resolver) {
  Commands& c = commands();
  c.resolver = std::move(resolver);
  // Without this step the wrappers would go on calling addresses from the old resolver: a slot
  // filled at generation 0 no longer matches 1.
  ++c.generation;
}

// Caches nothing itself; lazyResolve stores the result. When this throws, the slot is left as it
// was, so the wrapper's next call tries the lookup again.
void* command(const char* name) {
  void* address = commands().resolver(name);
  // Part of the program's error line, which users' scripts match: keep it
  // byte for byte.
  if (address == nullptr) throw UserError(std::string("unknown OpenGL command ") + name);
  return address;
}

// The static slot belongs to the function the macro expands in, hence one per wrapper. The type is
// cast without a check, so it must match the command's C signature exactly. Commas inside its
// parentheses do not split the macro argument.
#define QUENVAR_GL_CALL(type, name, ...) \
  static LazyEntry slot;                 \
  return lazyResolve<type>(slot, commands().generation, name, command)(__VA_ARGS__)

void clearColor(float red, float green, float blue, float alpha) {
  QUENVAR_GL_CALL(void (*)(float, float, float, float), "glClearColor", red, green, blue, alpha);
}
void clear(unsigned mask) {
  QUENVAR_GL_CALL(void (*)(unsigned), "glClear", mask);
}
void viewport(int x, int y, int width, int height) {
  QUENVAR_GL_CALL(void (*)(int, int, int, int), "glViewport", x, y, width, height);
}
void matrixMode(unsigned mode) {
  QUENVAR_GL_CALL(void (*)(unsigned), "glMatrixMode", mode);
}
void loadIdentity() {
  QUENVAR_GL_CALL(void (*)(), "glLoadIdentity");
}
void loadMatrixd(const double* matrix) {
  QUENVAR_GL_CALL(void (*)(const double*), "glLoadMatrixd", matrix);
}
// Multiplies the current matrix instead of replacing it, so a plain projection needs matrixMode
// and loadIdentity first.
void ortho(double left, double right, double bottom, double top, double zNear, double zFar) {
  QUENVAR_GL_CALL(void (*)(double, double, double, double, double, double), "glOrtho",
                  left, right, bottom, top, zNear, zFar);
}
void enable(unsigned capability) {
  QUENVAR_GL_CALL(void (*)(unsigned), "glEnable", capability);
}
void disable(unsigned capability) {
  QUENVAR_GL_CALL(void (*)(unsigned), "glDisable", capability);
}
void genTextures(int count, unsigned* textures) {
  QUENVAR_GL_CALL(void (*)(int, unsigned*), "glGenTextures", count, textures);
}
void bindTexture(unsigned target, unsigned texture) {
  QUENVAR_GL_CALL(void (*)(unsigned, unsigned), "glBindTexture", target, texture);
}
void texParameteri(unsigned target, unsigned name, int value) {
  QUENVAR_GL_CALL(void (*)(unsigned, unsigned, int), "glTexParameteri", target, name, value);
}
void texEnvi(unsigned target, unsigned name, int value) {
  QUENVAR_GL_CALL(void (*)(unsigned, unsigned, int), "glTexEnvi", target, name, value);
}
void pixelStorei(unsigned name, int value) {
  QUENVAR_GL_CALL(void (*)(unsigned, int), "glPixelStorei", name, value);
}
void texImage2D(unsigned target, int level, int internalFormat, int width, int height,
                int border, unsigned format, unsigned type, const void* pixels) {
  QUENVAR_GL_CALL(void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*),
                  "glTexImage2D", target, level, internalFormat, width, height, border, format,
                  type, pixels);
}
void getIntegerv(unsigned name, int* values) {
  QUENVAR_GL_CALL(void (*)(unsigned, int*), "glGetIntegerv", name, values);
}
void begin(unsigned mode) {
  QUENVAR_GL_CALL(void (*)(unsigned), "glBegin", mode);
}
void end() {
  QUENVAR_GL_CALL(void (*)(), "glEnd");
}
// Sets the coordinate that later vertices take, so it goes before the vertex2d it belongs to.
void texCoord2d(double s, double t) {
  QUENVAR_GL_CALL(void (*)(double, double), "glTexCoord2d", s, t);
}
void vertex2d(double x, double y) {
  QUENVAR_GL_CALL(void (*)(double, double), "glVertex2d", x, y);
}
void flush() {
  QUENVAR_GL_CALL(void (*)(), "glFlush");
}

#undef QUENVAR_GL_CALL

}  // namespace quenvar::platform::gl
