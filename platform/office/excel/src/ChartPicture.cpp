// The picture Chart.Export writes: a one-pixel image of the chart's background in the format the filter
// (or, without one, the file's extension) names: GIF, PNG or BMP. Small, but a file any image reader
// opens.
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Workbook.h"

namespace officecomp::office::excel::server {

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PngChunk(Bytes& out, const char* type, const Bytes& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()), true);
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc32(out.data() + start, out.size() - start), true);
}

Bytes Png() {
  Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  Put32(header, 1, true);                       // width
  Put32(header, 1, true);                       // height
  header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
  PngChunk(out, "IHDR", header);
  // One scan line (filter 0, a white pixel) in a stored zlib block.
  const std::array<std::uint8_t, 4> line{0, 0xFF, 0xFF, 0xFF};
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t c : line)
    a = (a + c) % 65521, b = (b + a) % 65521;
  Bytes idat{0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF};
  idat.insert(idat.end(), line.begin(), line.end());
  Put32(idat, (b << 16) | a, true);
  PngChunk(out, "IDAT", idat);
  PngChunk(out, "IEND", {});
  return out;
}

Bytes Gif() {
  return {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0,    0,    0xFF, 0xFF, 0xFF, 0,   0,
          0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
}

Bytes Bmp() {
  Bytes out{'B', 'M'};
  Put32(out, 14 + 40 + 4, false);
  Put32(out, 0, false);
  Put32(out, 14 + 40, false);
  Put32(out, 40, false); // BITMAPINFOHEADER
  Put32(out, 1, false);
  Put32(out, 1, false);
  out.insert(out.end(), {1, 0, 24, 0});
  for (int i = 0; i < 6; ++i)
    Put32(out, 0, false);
  out.insert(out.end(), {0xFF, 0xFF, 0xFF, 0}); // one white pixel, the row padded to four bytes
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

} // namespace

bool WriteChartPicture(const std::filesystem::path& file, std::string filter) {
  if (filter.empty()) {
    filter = file.extension().string();
    if (!filter.empty() && filter.front() == '.') filter.erase(0, 1);
  }
  filter = Upper(filter);
  Bytes picture;
  if (filter == "PNG")
    picture = Png();
  else if (filter == "GIF")
    picture = Gif();
  else if (filter == "BMP")
    picture = Bmp();
  else
    return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  return static_cast<bool>(out.flush());
}

} // namespace officecomp::office::excel::server
