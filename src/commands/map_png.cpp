#include "commands/map_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/shared_library.h"

namespace quarnel {

namespace {

// libpng's functions, each pointer of the type its header declares.
struct PngCalls {
  decltype(&::png_create_write_struct) png_create_write_struct;
  decltype(&::png_create_info_struct) png_create_info_struct;
  decltype(&::png_destroy_write_struct) png_destroy_write_struct;
  decltype(&::png_set_longjmp_fn) png_set_longjmp_fn;
  decltype(&::png_longjmp) png_longjmp;
  decltype(&::png_set_write_fn) png_set_write_fn;
  decltype(&::png_get_io_ptr) png_get_io_ptr;
  decltype(&::png_set_IHDR) png_set_IHDR;
  decltype(&::png_set_compression_level) png_set_compression_level;
  decltype(&::png_set_filter) png_set_filter;
  decltype(&::png_set_bgr) png_set_bgr;
  decltype(&::png_write_info) png_write_info;
  decltype(&::png_write_row) png_write_row;
  decltype(&::png_write_end) png_write_end;
};

std::optional<PngCalls> LoadPng() {
  std::string error;
  const std::optional<SharedLibrary> library = SharedLibrary::Open("libpng16.so.16", error);
  if (!library) return std::nullopt;
  PngCalls calls{};
  const auto bind = [&](const char* name, auto& pointer) {
    if (error.empty())
      pointer = library->Find<std::remove_reference_t<decltype(pointer)>>(name, error);
  };
  bind("png_create_write_struct", calls.png_create_write_struct);
  bind("png_create_info_struct", calls.png_create_info_struct);
  bind("png_destroy_write_struct", calls.png_destroy_write_struct);
  bind("png_set_longjmp_fn", calls.png_set_longjmp_fn);
  bind("png_longjmp", calls.png_longjmp);
  bind("png_set_write_fn", calls.png_set_write_fn);
  bind("png_get_io_ptr", calls.png_get_io_ptr);
  bind("png_set_IHDR", calls.png_set_IHDR);
  bind("png_set_compression_level", calls.png_set_compression_level);
  bind("png_set_filter", calls.png_set_filter);
  bind("png_set_bgr", calls.png_set_bgr);
  bind("png_write_info", calls.png_write_info);
  bind("png_write_row", calls.png_write_row);
  bind("png_write_end", calls.png_write_end);
  if (!error.empty()) return std::nullopt;
  return calls;
}

// Opened once, at the first picture.
const std::optional<PngCalls>& Png() {
  static const std::optional<PngCalls> calls = LoadPng();
  return calls;
}

std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t k = size; k-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

// The pixels of a BMP as the BMP device of Graphviz writes them: BGR, rows from the bottom
// (or from the top when the height is negative), each padded to four bytes.
struct BmpPixels {
  std::uint32_t Width = 0, Height = 0;
  bool TopDown = false;
  std::size_t Stride = 0;
  const unsigned char* Data = nullptr;
  const unsigned char* Row(std::uint32_t y) const {
    return Data + Stride * (TopDown ? y : Height - 1 - y);
  }
};

std::optional<BmpPixels> ReadBmp(std::string_view bmp) {
  constexpr std::size_t kHeaders = 14 + 40;
  if (bmp.size() < kHeaders || bmp.substr(0, 2) != "BM") return std::nullopt;
  const std::uint32_t offset = Little(bmp, 10, 4);
  const auto height = static_cast<std::int32_t>(Little(bmp, 22, 4));
  BmpPixels pixels;
  pixels.Width = Little(bmp, 18, 4);
  pixels.TopDown = height < 0;
  pixels.Height =
      pixels.TopDown ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
  const bool plain =
      Little(bmp, 14, 4) >= 40 && Little(bmp, 28, 2) == 24 && Little(bmp, 30, 4) == 0;
  if (!plain || pixels.Width == 0 || pixels.Height == 0 || pixels.Width > 1u << 20 ||
      pixels.Height > 1u << 20) {
    return std::nullopt;
  }
  pixels.Stride = (std::size_t{pixels.Width} * 3 + 3) / 4 * 4;
  if (offset > bmp.size() || (bmp.size() - offset) / pixels.Stride < pixels.Height)
    return std::nullopt;
  pixels.Data = reinterpret_cast<const unsigned char*>(bmp.data()) + offset;
  return pixels;
}

struct Output {
  std::string Bytes;
  bool Failed = false;
};

// Never throws through libpng: a failure to grow is kept, and the PNG given up at the end.
void Append(png_structp write, png_bytep data, png_size_t length) {
  auto* output = static_cast<Output*>(Png()->png_get_io_ptr(write));
  if (output->Failed) return;
  try {
    output->Bytes.append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    output->Failed = true;
  }
}

// libpng ends a failed call by a long jump back to Encode; its messages are not wanted,
// the caller falls back to Graphviz's own PNG.
void OnError(png_structp write, png_const_charp) {
  Png()->png_longjmp(write, 1);
}
void OnWarning(png_structp, png_const_charp) {}
void OnFlush(png_structp) {}

// Only plain calls into libpng here, and no object with a destructor, since a failure jumps
// back over this frame.
bool Encode(const PngCalls& png, png_structp write, png_infop info, const BmpPixels& pixels) {
  if (setjmp(*png.png_set_longjmp_fn(write, std::longjmp, sizeof(std::jmp_buf))) != 0) return false;
  png.png_set_IHDR(write, info, pixels.Width, pixels.Height, 8, PNG_COLOR_TYPE_RGB,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png.png_set_compression_level(write, 1);
  png.png_set_filter(write, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png.png_write_info(write, info);
  png.png_set_bgr(write);
  for (std::uint32_t y = 0; y < pixels.Height; ++y) png.png_write_row(write, pixels.Row(y));
  png.png_write_end(write, info);
  return true;
}

}  // namespace

std::optional<std::string> PngFromBmp(std::string_view bmp) {
  const std::optional<BmpPixels> pixels = ReadBmp(bmp);
  if (!pixels || !Png()) return std::nullopt;
  const PngCalls& png = *Png();
  Output output;
  png_structp write =
      png.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (write == nullptr) return std::nullopt;
  png_infop info = png.png_create_info_struct(write);
  png.png_set_write_fn(write, &output, Append, OnFlush);
  const bool written = info != nullptr && Encode(png, write, info, *pixels);
  png.png_destroy_write_struct(&write, info != nullptr ? &info : nullptr);
  if (!written || output.Failed) return std::nullopt;
  return std::move(output.Bytes);
}

}  // namespace quarnel
