#include <quenvar/platform/png.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <quenvar/platform/error.h>
#include <quenvar/platform/numtext.h>

namespace quenvar::platform {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Length, type, data, CRC of type and data. zlib's crc32 with a null
// pointer resets to 0, so the data goes in only when there is some.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length) {
  putU32(out, static_cast<uint32_t>(length));
  const uint8_t* typeBytes = reinterpret_cast<const uint8_t*>(type);
  out.insert(out.end(), typeBytes, typeBytes + 4);
  uLong crc = crc32(0L, typeBytes, 4);
  if (length > 0) {
    out.insert(out.end(), data, data + length);
    size_t done = 0;
    while (done < length) {
      uInt piece = static_cast<uInt>(std::min<size_t>(length - done, 1u << 30));
      crc = crc32(crc, data + done, piece);
      done += piece;
    }
  }
  putU32(out, static_cast<uint32_t>(crc));
}

// The rows, each preceded by filter type 0, as one zlib stream.
std::vector<uint8_t> compressRows(const RgbImage& image) {
  const size_t rowBytes = static_cast<size_t>(image.width) * 3;
  const size_t height = static_cast<size_t>(image.height);
  std::vector<uint8_t> raw;
  raw.reserve(height * (rowBytes + 1));
  for (size_t y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint8_t* row = image.data.data() + y * rowBytes;
    raw.insert(raw.end(), row, row + rowBytes);
  }

  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw Error("encodeRgbPng: zlib initialisation failed");
  }
  std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(raw.size())) + 64);
  size_t inDone = 0;
  size_t outDone = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // Feeding in pieces with Z_NO_FLUSH yields the same stream as one call.
    size_t inLeft = raw.size() - inDone;
    uInt inPiece = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
    zs.next_in = raw.data() + inDone;
    zs.avail_in = inPiece;
    if (out.size() - outDone < 65536) out.resize(out.size() * 2);
    uInt outPiece = static_cast<uInt>(std::min<size_t>(out.size() - outDone, 1u << 30));
    zs.next_out = out.data() + outDone;
    zs.avail_out = outPiece;
    rc = deflate(&zs, inPiece == inLeft ? Z_FINISH : Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      deflateEnd(&zs);
      throw Error("encodeRgbPng: zlib compression failed");
    }
    inDone += inPiece - zs.avail_in;
    outDone += outPiece - zs.avail_out;
  }
  deflateEnd(&zs);
  out.resize(outDone);
  return out;
}

}  // namespace

std::vector<uint8_t> encodeRgbPng(const RgbImage& image) {
  // PNG dimensions are 1 .. 2^31 - 1; a zero-sized file would be unreadable.
  if (image.width < 1 || image.height < 1 || image.width > 0x7fffffff ||
      image.height > 0x7fffffff ||
      image.data.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
    throw Error("encodeRgbPng: bad image size " + formatInt(image.width) + " x " +
                formatInt(image.height));
  }
  std::vector<uint8_t> idat = compressRows(image);
  if (idat.size() > 0x7fffffff) throw Error("encodeRgbPng: image too large for one PNG chunk");

  std::vector<uint8_t> png(kSignature, kSignature + 8);
  png.reserve(idat.size() + 64);
  uint8_t ihdr[13];
  auto be32 = [](uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
  };
  be32(ihdr, static_cast<uint32_t>(image.width));
  be32(ihdr + 4, static_cast<uint32_t>(image.height));
  ihdr[8] = 8;   // bit depth
  ihdr[9] = 2;   // truecolour
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering (every row uses type 0)
  ihdr[12] = 0;  // no interlace
  putChunk(png, "IHDR", ihdr, sizeof ihdr);
  putChunk(png, "IDAT", idat.data(), idat.size());
  putChunk(png, "IEND", nullptr, 0);
  return png;
}

}  // namespace quenvar::platform
