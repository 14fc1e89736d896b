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

void be32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// zlib's crc32 takes at most 4 GiB less one byte per call.
uLong crcOf(uLong crc, const uint8_t* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    uInt piece = static_cast<uInt>(std::min<size_t>(length - done, 1u << 30));
    crc = crc32(crc, data + done, piece);
    done += piece;
  }
  return crc;
}

// A chunk whose data lies in place after its length and type: the CRC of
// type and data goes after it.
void sealChunk(uint8_t* chunk, size_t length) {
  be32(chunk, static_cast<uint32_t>(length));
  be32(chunk + 8 + length, static_cast<uint32_t>(crcOf(crc32(0L, Z_NULL, 0), chunk + 4, 4 + length)));
}

void checkSize(int64_t width, int64_t height) {
  // PNG dimensions are 1 .. 2^31 - 1; a zero-sized file would be unreadable.
  if (width < 1 || height < 1 || width > 0x7fffffff || height > 0x7fffffff) {
    throw Error("encodeRgbPng: bad image size " + formatInt(width) + " x " + formatInt(height));
  }
}

}  // namespace

struct PngEncoder::Stream {
  z_stream zs;
  bool open = false;
};

PngEncoder::PngEncoder() : stream_(std::make_unique<Stream>()) {
  std::memset(&stream_->zs, 0, sizeof stream_->zs);
}

PngEncoder::~PngEncoder() {
  if (stream_->open) deflateEnd(&stream_->zs);
}

void PngEncoder::begin(int64_t width, int64_t height) {
  checkSize(width, height);
  z_stream& zs = stream_->zs;
  // deflateReset gives the stream a fresh state would give.
  if (stream_->open) {
    if (deflateReset(&zs) != Z_OK) throw Error("encodeRgbPng: zlib initialisation failed");
  } else {
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw Error("encodeRgbPng: zlib initialisation failed");
    }
    stream_->open = true;
  }
  const uint64_t raw = static_cast<uint64_t>(height) * (static_cast<uint64_t>(width) * 3 + 1);
  const uLong bound = deflateBound(&zs, static_cast<uLong>(std::min<uint64_t>(raw, 1u << 30))) + 64;
  if (idat_.size() < bound) idat_.resize(bound);
  idatSize_ = 0;

  std::memcpy(head_, kSignature, 8);
  uint8_t* ihdr = head_ + 8;
  std::memcpy(ihdr + 4, "IHDR", 4);
  be32(ihdr + 8, static_cast<uint32_t>(width));
  be32(ihdr + 12, static_cast<uint32_t>(height));
  ihdr[16] = 8;  // bit depth
  ihdr[17] = 2;  // truecolour
  ihdr[18] = 0;  // deflate
  ihdr[19] = 0;  // adaptive filtering (every row uses type 0)
  ihdr[20] = 0;  // no interlace
  sealChunk(ihdr, 13);
}

void PngEncoder::deflateSome(int flush) {
  z_stream& zs = stream_->zs;
  for (;;) {
    if (idat_.size() - idatSize_ < 65536) idat_.resize(idat_.size() * 2);
    const uInt room = static_cast<uInt>(std::min<size_t>(idat_.size() - idatSize_, 1u << 30));
    zs.next_out = idat_.data() + idatSize_;
    zs.avail_out = room;
    const int rc = deflate(&zs, flush);
    idatSize_ += room - zs.avail_out;
    if (rc == Z_STREAM_END) return;
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw Error("encodeRgbPng: zlib compression failed");
    // Z_NO_FLUSH is done once the input is taken and output space is left.
    if (flush == Z_NO_FLUSH && zs.avail_in == 0 && zs.avail_out != 0) return;
  }
}

void PngEncoder::add(const uint8_t* data, size_t size) {
  // Pieces with Z_NO_FLUSH give the stream one call would give.
  z_stream& zs = stream_->zs;
  while (size > 0) {
    const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = piece;
    deflateSome(Z_NO_FLUSH);
    data += piece;
    size -= piece;
  }
}

std::array<std::span<const uint8_t>, 4> PngEncoder::finish() {
  z_stream& zs = stream_->zs;
  zs.next_in = Z_NULL;
  zs.avail_in = 0;
  deflateSome(Z_FINISH);
  if (idatSize_ > 0x7fffffff) throw Error("encodeRgbPng: image too large for one PNG chunk");

  // The IDAT's data stays where deflate put it; its CRC runs over the pieces.
  uint8_t* idatHead = head_ + 8 + 25;
  be32(idatHead, static_cast<uint32_t>(idatSize_));
  std::memcpy(idatHead + 4, "IDAT", 4);
  const uLong crc = crcOf(crc32(crc32(0L, Z_NULL, 0), idatHead + 4, 4), idat_.data(), idatSize_);
  be32(tail_, static_cast<uint32_t>(crc));
  uint8_t* iend = tail_ + 4;
  std::memcpy(iend + 4, "IEND", 4);
  sealChunk(iend, 0);
  return {std::span<const uint8_t>(head_, 8 + 25), std::span<const uint8_t>(idatHead, 8),
          std::span<const uint8_t>(idat_.data(), idatSize_), std::span<const uint8_t>(tail_, 16)};
}

std::vector<uint8_t> joinPieces(std::span<const std::span<const uint8_t>> pieces) {
  size_t total = 0;
  for (const auto& p : pieces) total += p.size();
  std::vector<uint8_t> out;
  out.reserve(total);
  for (const auto& p : pieces) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> encodeRgbPng(const RgbImage& image) {
  checkSize(image.width, image.height);
  const size_t rowBytes = static_cast<size_t>(image.width) * 3;
  const size_t height = static_cast<size_t>(image.height);
  if (image.data.size() != rowBytes * height) {
    throw Error("encodeRgbPng: bad image size " + formatInt(image.width) + " x " +
                formatInt(image.height));
  }
  // The rows, each preceded by filter type 0.
  std::vector<uint8_t> raw(height * (rowBytes + 1));
  for (size_t y = 0; y < height; ++y) {
    std::memcpy(raw.data() + y * (rowBytes + 1) + 1, image.data.data() + y * rowBytes, rowBytes);
  }
  PngEncoder encoder;
  encoder.begin(image.width, image.height);
  encoder.add(raw.data(), raw.size());
  const auto pieces = encoder.finish();
  return joinPieces(pieces);
}

}  // namespace quenvar::platform
