// PNG encoding of an RgbImage: signature, IHDR (8-bit truecolour, no
// interlace), one IDAT holding the whole zlib stream of the rows (each row
// preceded by filter type 0), IEND. zlib runs at its default level with window
// bits 15, memory level 8 and the default strategy, so the bytes are fixed.
#pragma once

#include <quenvar/platform/needs_cxx20.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <quenvar/platform/image.h>

namespace quenvar::platform {

// Throws a "bad image size" error for a width or height outside 1 .. 2^31 - 1,
// which no PNG file can hold.
std::vector<uint8_t> encodeRgbPng(const RgbImage& image);

// The same file built from filtered scanlines (each row its filter byte 0,
// then the row's bytes) handed over in pieces of any size. Kept from image to
// image: the zlib state is reset rather than made afresh and the output
// buffer keeps its size, so an image of a size met before allocates nothing.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // Starts an image; throws "bad image size" as encodeRgbPng does.
  void begin(int64_t width, int64_t height);
  // Deflates the next bytes of the scanlines.
  void add(const uint8_t* data, size_t size);
  // Ends the stream and returns the file as consecutive pieces (signature
  // and IHDR, IDAT head, the deflated data, IDAT CRC and IEND), valid until
  // the next begin().
  std::array<std::span<const uint8_t>, 4> finish();

 private:
  void deflateSome(int flush);

  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::vector<uint8_t> idat_;
  size_t idatSize_ = 0;
  uint8_t head_[8 + 25 + 8] = {};
  uint8_t tail_[4 + 12] = {};
};

// The pieces joined into one buffer.
std::vector<uint8_t> joinPieces(std::span<const std::span<const uint8_t>> pieces);

}  // namespace quenvar::platform
