// png_probe FILE [RRGGBB...]: opens FILE as a PNG the way a viewer would (libpng) and prints
// "WIDTH HEIGHT INKED", INKED being the pixels that differ from the top-left one (the
// background), then for each colour given the pixels within a small distance of it. The
// picture is laid over white first, as a viewer shows a transparent PNG. Exit status 1 when
// the file is no PNG.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};

constexpr int kTolerance = 12;

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

Rgb Parse(const char* hex) {
  const unsigned long value = std::strtoul(hex, nullptr, 16);
  return {static_cast<int>((value >> 16) & 255), static_cast<int>((value >> 8) & 255),
          static_cast<int>(value & 255)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: png_probe FILE [RRGGBB...]\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, argv[1]) == 0) {
    std::fprintf(stderr, "png_probe: %s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  const png_color white{255, 255, 255};
  if (png_image_finish_read(&image, &white, pixels.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "png_probe: %s: %s\n", argv[1], image.message);
    png_image_free(&image);
    return 1;
  }
  const auto at = [&pixels](std::size_t i) {
    return Rgb{pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]};
  };
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  std::vector<Rgb> wanted;
  for (int k = 2; k < argc; ++k) wanted.push_back(Parse(argv[k]));
  std::vector<long> found(wanted.size(), 0);
  long inked = 0;
  const Rgb background = at(0);
  for (std::size_t i = 0; i < count; ++i) {
    const Rgb pixel = at(i);
    if (!Near(pixel, background, 0)) ++inked;
    for (std::size_t k = 0; k < wanted.size(); ++k) found[k] += Near(pixel, wanted[k], kTolerance);
  }
  std::printf("%u %u %ld", image.width, image.height, inked);
  for (const long n : found) std::printf(" %ld", n);
  std::printf("\n");
  return 0;
}
