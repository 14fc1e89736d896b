// What zlib alone costs for a frame: the filtered scanlines taken back out
// of a written PNG file, and deflate with the frame writer's parameters over
// them, timed. Shared by julia-bench and zlib-alone.
#pragma once

#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenvar::bench {

inline uint32_t readBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The data of every IDAT chunk of a PNG file, joined: the zlib stream.
inline std::vector<uint8_t> idatStream(const std::vector<uint8_t>& png) {
  std::vector<uint8_t> stream;
  if (png.size() < 8) throw std::runtime_error("not a PNG file");
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = readBe32(png.data() + at);
    if (at + 12 + length > png.size()) throw std::runtime_error("truncated PNG chunk");
    if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
      stream.insert(stream.end(), png.data() + at + 8, png.data() + at + 8 + length);
    }
    at += 12 + length;
  }
  return stream;
}

// The filtered scanlines the stream holds (each row's filter byte first).
inline std::vector<uint8_t> inflateAll(const std::vector<uint8_t>& stream) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("inflateInit failed");
  std::vector<uint8_t> out(stream.size() * 4 + 65536);
  zs.next_in = const_cast<Bytef*>(stream.data());
  zs.avail_in = static_cast<uInt>(stream.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (out.size() - zs.total_out < 65536) out.resize(out.size() * 2);
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw std::runtime_error("corrupt zlib stream");
    }
  }
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

// deflate at the default level, window bits 15, memory level 8, default
// strategy, in one call, one state reset between images: the least that
// the frame writer's stream can cost.
class ZlibAlone {
 public:
  ZlibAlone() {
    std::memset(&zs_, 0, sizeof zs_);
    if (deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("deflateInit2 failed");
    }
  }
  ~ZlibAlone() { deflateEnd(&zs_); }
  ZlibAlone(const ZlibAlone&) = delete;
  ZlibAlone& operator=(const ZlibAlone&) = delete;

  // Seconds to deflate the scanlines; the stream is left in out.
  double deflateSeconds(const std::vector<uint8_t>& scan, std::vector<uint8_t>& out) {
    if (out.size() < scan.size() + scan.size() / 100 + 65536) out.resize(scan.size() + scan.size() / 100 + 65536);
    const auto start = std::chrono::steady_clock::now();
    deflateReset(&zs_);
    zs_.next_in = const_cast<Bytef*>(scan.data());
    zs_.avail_in = static_cast<uInt>(scan.size());
    zs_.next_out = out.data();
    zs_.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs_, Z_FINISH);
    const auto end = std::chrono::steady_clock::now();
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    out.resize(zs_.total_out);
    return std::chrono::duration<double>(end - start).count();
  }

 private:
  z_stream zs_;
};

}  // namespace quenvar::bench
