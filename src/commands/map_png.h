// A PNG written from the uncompressed BMP Graphviz draws, by libpng at a fast compression
// level. Graphviz's own PNG writer compresses at zlib's default level with every row filter
// tried, which took more than half of the time of a picture of the whole universe; the
// fast level makes a file a third larger in a tenth of the time. libpng is opened at the
// first picture, as Graphviz is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarnel {

// The PNG of a 24-bit uncompressed BMP, or none when the bytes are not such a BMP or
// libpng cannot be loaded or fails; the caller then has Graphviz write the PNG itself.
std::optional<std::string> PngFromBmp(std::string_view bmp);

}  // namespace quarnel
