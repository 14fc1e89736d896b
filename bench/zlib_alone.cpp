// The zlib floor of a run: for every frame PNG in a directory, the filtered
// scanlines are taken back out of its IDAT and deflated again with the frame
// writer's parameters; only deflate is timed.
//
//   zlib-alone DIR
//
// Prints the number of files, the total deflate seconds, and how many
// streams came out different from the file's (0 when the parameters match).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/zlib_floor.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zlib-alone DIR\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(argv[1], ec)) {
    if (e.path().extension() == ".png") files.push_back(e.path());
  }
  if (ec) {
    std::fprintf(stderr, "zlib-alone: %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  quenvar::bench::ZlibAlone zlib;
  double seconds = 0.0;
  int64_t different = 0;
  std::vector<uint8_t> out;
  for (const auto& path : files) {
    try {
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> png{std::istreambuf_iterator<char>(in), {}};
      const std::vector<uint8_t> stream = quenvar::bench::idatStream(png);
      const std::vector<uint8_t> scan = quenvar::bench::inflateAll(stream);
      seconds += zlib.deflateSeconds(scan, out);
      different += out != stream;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zlib-alone: %s: %s\n", path.c_str(), e.what());
      return 1;
    }
  }
  std::printf("files: %zu\ndeflate seconds: %.3f\ndifferent streams: %lld\n", files.size(),
              seconds, static_cast<long long>(different));
  return different == 0 ? 0 : 1;
}
