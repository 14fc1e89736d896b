// The OpenGL commands the picture window draws with. Each is looked up on its
// first use through glXGetProcAddressARB (libGL is linked at load time); a
// command that cannot be found throws
// UserError("unknown OpenGL command <name>").
#pragma once

#include <functional>

namespace quenvar::platform::gl {

inline constexpr unsigned kColorBufferBit = 0x4000;
inline constexpr unsigned kQuads = 0x0007;
inline constexpr unsigned kModelview = 0x1700;
inline constexpr unsigned kProjection = 0x1701;
inline constexpr unsigned kDepthTest = 0x0B71;
inline constexpr unsigned kBlend = 0x0BE2;
inline constexpr unsigned kDither = 0x0BD0;
inline constexpr unsigned kTexture2D = 0x0DE1;
inline constexpr unsigned kRgba = 0x1908;
inline constexpr unsigned kRgba8 = 0x8058;
inline constexpr unsigned kUnsignedByte = 0x1401;
inline constexpr unsigned kUnpackAlignment = 0x0CF5;
inline constexpr unsigned kTextureMagFilter = 0x2800;
inline constexpr unsigned kTextureMinFilter = 0x2801;
inline constexpr unsigned kTextureWrapS = 0x2802;
inline constexpr unsigned kTextureWrapT = 0x2803;
inline constexpr unsigned kNearest = 0x2600;
inline constexpr unsigned kClampToEdge = 0x812F;
inline constexpr unsigned kTextureEnv = 0x2300;
inline constexpr unsigned kTextureEnvMode = 0x2200;
inline constexpr unsigned kReplace = 0x1E01;
inline constexpr unsigned kMaxTextureSize = 0x0D33;

// Finds a command's address, or gives null when there is none.
using Resolver = std::function<void*(const char* name)>;

// glXGetProcAddressARB.
Resolver defaultResolver();

// Replaces the resolver and forgets every command found so far. Meant for
// tests: the system's resolver hands out a stub for almost any name, so a
// missing command can only be staged this way.
void setResolver(Resolver resolver);

// The address of a command; throws when the resolver finds none.
void* command(const char* name);

void clearColor(float red, float green, float blue, float alpha);
void clear(unsigned mask);
void viewport(int x, int y, int width, int height);
void matrixMode(unsigned mode);
void loadIdentity();
void loadMatrixd(const double* matrix);
void ortho(double left, double right, double bottom, double top, double zNear, double zFar);
void enable(unsigned capability);
void disable(unsigned capability);
void genTextures(int count, unsigned* textures);
void bindTexture(unsigned target, unsigned texture);
void texParameteri(unsigned target, unsigned name, int value);
void texEnvi(unsigned target, unsigned name, int value);
void pixelStorei(unsigned name, int value);
void texImage2D(unsigned target, int level, int internalFormat, int width, int height,
                int border, unsigned format, unsigned type, const void* pixels);
void getIntegerv(unsigned name, int* values);
void begin(unsigned mode);
void end();
void texCoord2d(double s, double t);
void vertex2d(double x, double y);
void flush();

}  // namespace quenvar::platform::gl
