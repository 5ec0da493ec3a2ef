#include "commands/sector_format.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/text.h"

namespace quarnel {

std::optional<PortInfo> PortOf(const SectorView& sector) {
  if (!sector.HasPort()) return std::nullopt;
  return PortInfo{NameUtf8(sector.PortName), *sector.PortClass};
}

std::string NameUtf8(std::string_view cp437) {
  return Cp437ToUtf8(cp437);
}

void AppendNameUtf8(std::string& out, std::string_view cp437) {
  AppendCp437AsUtf8(out, cp437);
}

namespace {

// The most characters a number of the views takes: an int's sign and ten digits.
constexpr std::size_t kNumberRoom = 11;
// The most bytes a CP437 character takes as UTF-8: every glyph is below U+10000.
constexpr std::size_t kUtf8Room = 3;
// The warps' column is wide enough for seven warps and the commas between them.
constexpr std::size_t kWarpsInColumn = 7;

// Room made at the end of `out` (any string of char) for at most `most` more characters,
// written through a pointer, and cut to what was written when it goes. A listing writes
// 4000 lines or objects, and a string appended to piece by piece checks its room at every
// piece.
template <class String>
class Room {
 public:
  Room(String& out, std::size_t most) : out_(out) {
    const std::size_t from = out.size();
    out.resize(from + most);
    at_ = out.data() + from;
  }
  ~Room() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  // For AppendCp437AsUtf8, which writes a byte at a time.
  void push_back(char c) { *at_++ = c; }
  void Put(std::string_view text) { at_ = std::copy(text.begin(), text.end(), at_); }
  void Spaces(std::size_t count) { at_ = std::fill_n(at_, count, ' '); }
  // An int, as the views' numbers are: shorter work than a long's.
  void Number(int value) { at_ = std::to_chars(at_, at_ + kNumberRoom, value).ptr; }
  // The number right-aligned in `width` columns (wider when it has more digits).
  void NumberRight(int value, std::size_t width) {
    char digits[kNumberRoom];
    const char* end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (length < width) Spaces(width - length);
    Put({digits, length});
  }
  // The numbers with "," between them.
  void Numbers(const std::vector<int>& values) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k > 0) push_back(',');
      Number(values[k]);
    }
  }
  const char* At() const { return at_; }

 private:
  String& out_;
  char* at_;
};

// The most a sector's warps take as numbers with a separator each.
std::size_t WarpsRoom(const SectorView& sector) {
  return sector.Warps.size() * (kNumberRoom + 1);
}

}  // namespace

int SectorNumberWidth(int sectors) {
  int width = 1;
  for (int rest = sectors; rest >= 10; rest /= 10) ++width;
  return std::max(width, 4);
}

void AppendSectorLine(std::string& out, const SectorView& sector, int number_width) {
  // A later game's port known only from a dump has its class and no name yet.
  const bool port = sector.HasPort() || (sector.Later && sector.PortClass.has_value());
  const std::string_view state = KnownStateName(sector.State);
  constexpr std::size_t kStateColumn = 8, kGap = 2;
  const auto width = static_cast<std::size_t>(std::clamp(number_width, 1, 10));
  const std::size_t warp_column = kWarpsInColumn * width + kWarpsInColumn - 1;
  // The columns and their gaps, the warps (or "-") padded to their column, the name and
  // the line end.
  Room line(out, kNumberRoom + kGap + std::max(state.size(), kStateColumn) + kGap + kNumberRoom +
                     kGap + std::max<std::size_t>(WarpsRoom(sector), 1) + warp_column + kGap +
                     kUtf8Room * sector.PortName.size() + 1);
  line.NumberRight(sector.Sector, width);
  line.Put("  ");
  line.Put(state);
  line.Spaces(kStateColumn - std::min(state.size(), kStateColumn));
  line.Put("  ");
  if (port)
    line.Number(*sector.PortClass);
  else
    line.push_back('-');
  line.Put("  ");
  const char* const warps_at = line.At();
  line.Numbers(sector.Warps);
  if (sector.Warps.empty()) line.push_back('-');
  if (port && !sector.PortName.empty()) {
    const auto written = static_cast<std::size_t>(line.At() - warps_at);
    line.Spaces(warp_column - std::min(written, warp_column));
    line.Put("  ");
    AppendCp437AsUtf8(line, sector.PortName);
  }
  line.push_back('\n');
}

CommandJson SectorJson(const SectorView& sector) {
  // Built member by member: an export holds 4000 of these, and the library's
  // initializer-list form costs several times as much.
  CommandJson json = JsonObject(4);
  json["sector"] = sector.Sector;
  json["state"] = JsonString(KnownStateName(sector.State));
  CommandJson port = nullptr;
  if (sector.HasPort()) {
    port = JsonObject(2);
    JsonString name;
    AppendCp437AsUtf8(name, sector.PortName);
    port["name"] = std::move(name);
    port["class"] = *sector.PortClass;
  }
  json["port"] = std::move(port);
  CommandJson warps = JsonArray(sector.Warps.size());
  for (const int warp : sector.Warps) warps.push_back(warp);
  json["warps"] = std::move(warps);
  return json;
}

SectorJsonWriter::SectorJsonWriter(std::string& out)
    : out_(out),
      serializer_(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                  CommandJson::error_handler_t::replace),
      name_(JsonString()) {}

// The keys and the state's three words are the program's own ASCII, which no JSON string
// escapes; the numbers are written as the serializer writes them.
void SectorJsonWriter::Append(const SectorView& sector) {
  constexpr std::string_view kSector = R"({"sector":)", kState = R"(,"state":")",
                             kPort = R"(","port":{"name":)", kNoPort = R"(","port":null)",
                             kClass = R"(,"class":)", kWarps = R"(,"warps":[)", kEnd = "]}";
  const bool port = sector.HasPort();
  const std::string_view state = KnownStateName(sector.State);
  {
    Room head(out_, kSector.size() + kNumberRoom + kState.size() + state.size() +
                        std::max(kPort.size(), kNoPort.size()));
    head.Put(kSector);
    head.Number(sector.Sector);
    head.Put(kState);
    head.Put(state);
    head.Put(port ? kPort : kNoPort);
  }
  if (port) {
    JsonString& name = name_.get_ref<JsonString&>();
    name.clear();
    {
      Room utf8(name, kUtf8Room * sector.PortName.size());
      AppendCp437AsUtf8(utf8, sector.PortName);
    }
    serializer_.dump(name_, false, false, 0);
  }
  Room tail(out_,
            kClass.size() + kNumberRoom + 1 + kWarps.size() + WarpsRoom(sector) + kEnd.size());
  if (port) {
    tail.Put(kClass);
    tail.Number(*sector.PortClass);
    tail.push_back('}');
  }
  tail.Put(kWarps);
  tail.Numbers(sector.Warps);
  tail.Put(kEnd);
}

}  // namespace quarnel
