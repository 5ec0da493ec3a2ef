// Random bytes as a file name from the disk, shown in code page 437 as the file picker
// shows it: no crash; one character per UTF-8 sequence, so never more characters than
// bytes; the text comes back unchanged through its glyphs (255 as the space it shows as);
// printable ASCII stays as it is; and the picker's 8.3 split, shown name and entry texts
// keep their widths whatever the name holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/directory.h"
#include "widgets/file_picker.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "cp437_fuzz: %s\n", what);
  std::abort();
}

bool PrintableAscii(std::string_view text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

void Convert(std::string_view name) {
  const std::string shown = quarnel::Utf8ToCp437(name);
  if (shown.size() > name.size()) Fail("more characters than bytes");
  if (shown.empty() != name.empty()) Fail("a name lost or made up");
  if (PrintableAscii(name) && shown != name) Fail("printable ASCII changed");

  std::string expected = shown;
  for (char& c : expected)
    if (c == '\xFF') c = ' ';
  if (quarnel::Utf8ToCp437(quarnel::Cp437ToUtf8(shown)) != expected)
    Fail("a shown name does not come back through its glyphs");
}

void Entry(std::string_view name, std::uint8_t attr) {
  quarnel::DirSearchResult found;
  found.name = std::string(name);
  found.attr = attr;
  found.size = 123456;
  found.stamp = quarnel::PackStamp({2024, 5, 6, 13, 45, 0});
  const quarnel::DirEntry entry = quarnel::MakeDirEntry(found, 1);
  if (entry.RealName != name) Fail("the real name changed");
  if (entry.EntryName.size() > 8 && entry.EntryName != "..") Fail("a name part over 8");
  if (entry.EntryExt.size() > 3) Fail("an extension over 3");
  if (quarnel::ShownName(entry).size() > 12) Fail("a shown name over 12");
  if (quarnel::EntryText(entry, false).size() != 12) Fail("a wide entry not 12 wide");
  if (quarnel::EntryText(entry, true).size() != 51) Fail("a detailed entry not 51 wide");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  Convert(name);
  Entry(name, quarnel::kAttrArchive);
  Entry(name, quarnel::kAttrDirectory);
  return 0;
}
