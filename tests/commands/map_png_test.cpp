// The map's PNG made from the BMP Graphviz draws: read back by libpng pixel for pixel, rows
// from the bottom or the top as the BMP says, rows padded to four bytes; anything but a
// plain 24-bit BMP whose pixels are all there gives no PNG.
#include "commands/map_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

void Put(std::string& out, std::uint32_t value, int size) {
  for (int k = 0; k < size; ++k) out += static_cast<char>(value >> (8 * k) & 0xFF);
}

// A 24-bit BMP of the rows given from the top, stored bottom-up unless top_down.
std::string Bmp(const std::vector<std::vector<Rgb>>& rows, bool top_down = false) {
  const auto width = static_cast<std::uint32_t>(rows.front().size());
  const auto height = static_cast<std::uint32_t>(rows.size());
  const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
  std::string bmp = "BM";
  Put(bmp, 54 + stride * height, 4);
  Put(bmp, 0, 4);
  Put(bmp, 54, 4);
  Put(bmp, 40, 4);
  Put(bmp, width, 4);
  Put(bmp, top_down ? 0u - height : height, 4);
  Put(bmp, 1, 2);
  Put(bmp, 24, 2);
  Put(bmp, 0, 4);
  Put(bmp, stride * height, 4);
  Put(bmp, 2835, 4);
  Put(bmp, 2835, 4);
  Put(bmp, 0, 4);
  Put(bmp, 0, 4);
  for (std::uint32_t k = 0; k < height; ++k) {
    const auto& row = rows[top_down ? k : height - 1 - k];
    std::string line;
    for (const Rgb& p : row)
      line += {static_cast<char>(p.b), static_cast<char>(p.g), static_cast<char>(p.r)};
    line.resize(stride, '\0');
    bmp += line;
  }
  return bmp;
}

// The PNG's pixels, rows from the top, as libpng reads them.
std::vector<std::vector<Rgb>> Pixels(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr) == 0) return {};
  std::vector<std::vector<Rgb>> rows(image.height);
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &buffer[(y * image.width + x) * 3];
      rows[y].push_back({p[0], p[1], p[2]});
    }
  return rows;
}

// Three pixels a row (so each row carries padding), two rows, every channel different.
const std::vector<std::vector<Rgb>> kRows = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
    {{1, 2, 3}, {250, 251, 252}, {128, 64, 32}},
};

TEST(PngFromBmpTest, KeepsEveryPixelInPlace) {
  for (const bool top_down : {false, true}) {
    const auto png = PngFromBmp(Bmp(kRows, top_down));
    ASSERT_TRUE(png.has_value()) << top_down;
    EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(Pixels(*png), kRows) << top_down;
  }
}

TEST(PngFromBmpTest, GivesNoneForAnythingButAWholePlainBmp) {
  const std::string bmp = Bmp(kRows);
  std::string thirty_two = bmp;
  thirty_two[28] = 32;
  std::string compressed = bmp;
  compressed[30] = 1;
  std::string far_offset = bmp;
  far_offset[10] = static_cast<char>(0xFF);
  std::string no_width = bmp;
  no_width[18] = 0;
  std::string huge = bmp;  // a height that the pixels cannot hold
  huge[25] = 0x7F;
  for (const std::string& bad :
       {std::string(), std::string("BM"), bmp.substr(0, bmp.size() - 1), "XY" + bmp.substr(2),
        thirty_two, compressed, far_offset, no_width, huge}) {
    EXPECT_FALSE(PngFromBmp(bad).has_value()) << bad.size();
  }
}

}  // namespace
}  // namespace quarnel
