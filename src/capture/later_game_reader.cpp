/*
 * Turns a log, handed over line by line, into events appended to events_. Line offers each line
 * first to the display, report or plot that is open; one that refuses it has already closed
 * itself, and the line is then read afresh by InterrogationLine or StartLine. The free functions
 * parse one line or field and give nullopt for what they can't read, so a doubtful line yields no
 * event. The last game time, the current sector and the sector asked about a port are carried from
 * line to line, so lines must come in log order, with Finish after the last.
 */
#include "capture/later_game_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quarnel::later_game {
namespace {

// Plain ASCII comparisons: they don't depend on the locale, and a byte above 127 is simply no
// digit, where the standard isdigit would need a cast to unsigned char first.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The result is a view into the same characters, so it lives no longer than they do. Text of
// nothing but blanks becomes empty.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() &&
         std::memcmp(line.data(), prefix.data(), prefix.size()) == 0;
}

// A left-to-right reader of one line's fields; every step says whether it found what it
// wanted and moves on only if it did.
class Cursor {
 public:
  // Holds a view, not a copy: the text must outlive the cursor. Copying a cursor is cheap, which
  // is how BracketedSector looks ahead.
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return text_.empty(); }
  // The zero byte at the end lets Char and the callers' comparisons fail there without a test of
  // their own.
  char Peek() const { return text_.empty() ? '\0' : text_.front(); }
  std::string_view Rest() const { return text_; }
  void Skip(std::size_t count) { text_.remove_prefix(std::min(count, text_.size())); }

  void SkipSpaces() {
    while (!text_.empty() && IsSpace(text_.front())) text_.remove_prefix(1);
  }
  bool Literal(std::string_view word) {
    if (!StartsWith(text_, word)) return false;
    text_.remove_prefix(word.size());
    return true;
  }
  bool Char(char c) {
    if (Peek() != c) return false;
    text_.remove_prefix(1);
    return true;
  }
  // A run of digits, with thousands' commas between them when commas is true; at most 18
  // digits, so the value always fits.
  std::optional<std::int64_t> Number(bool commas = false) {
    // A comma counts only between two digits: with commas true, "1,234" gives 1234, while "12, x"
    // gives 12 and leaves the cursor at the comma. A sign is not taken.
    std::int64_t value = 0;
    std::size_t at = 0, digits = 0;
    while (at < text_.size()) {
      const char c = text_[at];
      if (IsDigit(c)) {
        // Leading zeros count as digits too. The refusal comes before the multiplication, so value
        // stays below 10^18 and can't overflow, and the cursor has not moved.
        if (++digits > 18) return std::nullopt;
        value = value * 10 + (c - '0');
      } else if (!(commas && c == ',' && digits > 0 && at + 1 < text_.size() &&
                   IsDigit(text_[at + 1]))) {
        break;
      }
      ++at;
    }
    if (digits == 0) return std::nullopt;
    text_.remove_prefix(at);
    return value;
  }
  // Zero is refused, which leaves 0 free to mean "no sector" in asked_port_sector_ and in a
  // report. The range is tested before the cast, on the full value.
  std::optional<std::uint16_t> Sector() {
    const auto number = Number();
    if (!number || *number < 1 || *number > kMaxSector) return std::nullopt;
    return static_cast<std::uint16_t>(*number);
  }
  // N or (N): a sector, and whether it stood in brackets.
  std::optional<Warp> BracketedSector() {
    // Works on a copy and takes it over only on success, so "(12" with no closing bracket leaves
    // this cursor where it was.
    Cursor probe = *this;
    const bool bracket = probe.Char('(');
    if (bracket) probe.SkipSpaces();
    const auto sector = probe.Sector();
    if (!sector) return std::nullopt;
    if (bracket) {
      probe.SkipSpaces();
      if (!probe.Char(')')) return std::nullopt;
    }
    *this = probe;
    return Warp{*sector, bracket};
  }

 private:
  std::string_view text_;
};

// The text of the first bracket pair open...close in text, or nullopt.
std::optional<std::string_view> Bracketed(std::string_view text, char open, char close) {
  // Brackets don't nest: the first closing one after the opening one ends the text. The result
  // points into text, and ReadPort relies on that to find its place again.
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = text.find(close, start + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(start + 1, end - start - 1);
}

PortInfo ReadPort(std::string_view text) {
  PortInfo port;
  // Searched from the right, so that a port name which itself holds these words stays whole. The 8
  // added below is the length of the searched text.
  const std::size_t at = text.rfind(", Class ");
  if (at == std::string_view::npos) {
    port.Name = Trim(text);
    return port;
  }
  port.Name = Trim(text.substr(0, at));
  Cursor rest(text.substr(at + 8));
  if (const auto number = rest.Number(); number && rest.Peek() != ',' && *number <= 9)
    port.Class = static_cast<int>(*number);
  // Every bracket group after the class: the pattern, "Special", "StarDock".
  for (std::string_view groups = rest.Rest();;) {
    const auto group = Bracketed(groups, '(', ')');
    if (!group) break;
    // Only a group that is a known pattern is kept, so "Special" can't end up as the pattern; that
    // also makes the dereference further down valid.
    if (ClassOfPattern(*group)) port.Pattern = *group;
    if (*group == "StarDock") port.StarDock = true;
    // The offset of the group's text, its length and one for the closing bracket: from " (BBS)
    // (Special)" it removes 2 + 3 + 1 = 6 characters and leaves " (Special)". Each round thus
    // shortens the text, and the loop ends.
    groups.remove_prefix(static_cast<std::size_t>(group->data() - groups.data()) + group->size() +
                         1);
  }
  // A class number that was read wins; the pattern supplies the class only when there was none.
  if (port.Class < 0 && !port.Pattern.empty()) port.Class = *ClassOfPattern(port.Pattern);
  if (port.Class == kStarDockClass) port.StarDock = true;
  return port;
}

// Only the count is required. "1,000 (yours) [Toll]" gives 1000, "yours" and "Toll"; a missing
// bracket group leaves its field empty, and the two may stand in either order.
std::optional<FighterInfo> ReadFighters(std::string_view text) {
  Cursor cursor(text);
  const auto count = cursor.Number(true);
  if (!count) return std::nullopt;
  FighterInfo fighters{*count, {}, {}};
  if (const auto owner = Bracketed(cursor.Rest(), '(', ')')) fighters.Owner = Trim(*owner);
  if (const auto mode = Bracketed(cursor.Rest(), '[', ']')) fighters.Mode = Trim(*mode);
  return fighters;
}

// "5%" and "5 %" both give 5, while "101%" or a number without its sign gives nothing. Text after
// the sign is ignored.
std::optional<int> ReadPercent(std::string_view text) {
  Cursor cursor(text);
  const auto percent = cursor.Number();
  if (!percent || *percent > 100) return std::nullopt;
  cursor.SkipSpaces();
  if (!cursor.Char('%')) return std::nullopt;
  return static_cast<int>(*percent);
}

// Warps separated by "-", each N or (N); a field that is neither is passed over.
void ReadWarpList(std::string_view text, std::vector<Warp>& warps) {
  while (!text.empty()) {
    const std::size_t dash = text.find('-');
    // Without a dash the length is npos and the field is the rest of the text. The AtEnd test
    // below drops a field such as "12x" whole instead of taking 12 from it. Warps are added to
    // those already there, so a list may be read over several lines.
    Cursor field(Trim(text.substr(0, dash)));
    if (const auto warp = field.BracketedSector();
        warp && field.AtEnd() && warps.size() < kMaxWarps)
      warps.push_back(*warp);
    if (dash == std::string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
}

void AppendCapped(std::string& text, std::string_view more) {
  // The inner minimum keeps the unsigned subtraction from wrapping when text is already at or over
  // the cap; room is then 0 and nothing is added.
  const std::size_t room = kMaxKeyedText - std::min(kMaxKeyedText, text.size());
  text.append(more.substr(0, room));
}

// The first ten columns of a keyed line: a name that begins with a letter (printable
// characters and spaces after it), a colon in the ninth column.
std::optional<std::string_view> KeyOf(std::string_view line) {
  if (line.size() < 9 || line[8] != ':' || !IsLetter(line[0])) return std::nullopt;
  // A second colon before the ninth column, a tab or a byte outside printable ASCII refuses the
  // key.
  for (std::size_t at = 1; at < 8; ++at)
    if (line[at] < ' ' || line[at] > '~' || line[at] == ':') return std::nullopt;
  // Not empty, since the first column is a letter: "Beacon  : x" gives "Beacon". Callers take the
  // value from column ten on, which the length test above makes a valid position.
  return Trim(line.substr(0, 8));
}

// A sector has at most six warps in the usual universe, and a display few keyed lines.
constexpr std::size_t kUsualWarps = 8;
// These two are first reservations, not limits: the vectors still grow past them, up to kMaxWarps
// and kMaxKeyedLines.
constexpr std::size_t kUsualKeyedLines = 8;

// Displays and density scans both begin like this; the colon in the ninth column is what marks a
// display.
constexpr std::string_view kSectorPrefix = "Sector ";
constexpr std::string_view kWarpPrefix = "Warps to Sector(s) :";
constexpr std::string_view kReportPrefix = "Commerce report for ";
constexpr std::string_view kPlotPrefix = "The shortest path (";
constexpr std::string_view kPortQuestion = "What sector is the port in?";
constexpr std::array<std::string_view, 2> kPrompts = {"Command [", "Computer command ["};

bool IsPrompt(std::string_view line) {
  return std::any_of(kPrompts.begin(), kPrompts.end(),
                     [&](std::string_view prompt) { return StartsWith(line, prompt); });
}

// A line that begins something of its own, and so ends an open report.
bool BeginsSomething(std::string_view line) {
  return StartsWith(line, kSectorPrefix) || IsPrompt(line) || StartsWith(line, kReportPrefix) ||
         StartsWith(line, kPlotPrefix) || StartsWith(line, kWarpPrefix) ||
         (!line.empty() && line[0] == ':');
}

// Takes what follows the product's name: "Buying 1,500 100% 20" gives a quantity of 1500, 100
// percent and 20 on board. The line must match to its end, or none of its figures are used.
std::optional<ProductReport> ReadProductFigures(std::string_view text) {
  Cursor cursor(text);
  cursor.SkipSpaces();
  ProductReport report;
  if (cursor.Literal("Buying")) {
    report.Buying = true;
  } else if (!cursor.Literal("Selling")) {
    return std::nullopt;
  }
  cursor.SkipSpaces();
  const auto quantity = cursor.Number(true);
  cursor.SkipSpaces();
  const auto percent = cursor.Number();
  if (!quantity || !percent || *percent > 999 || !cursor.Char('%')) return std::nullopt;
  cursor.SkipSpaces();
  const auto on_board = cursor.Number(true);
  if (!on_board) return std::nullopt;
  cursor.SkipSpaces();
  if (!cursor.AtEnd()) return std::nullopt;
  report.Quantity = *quantity;
  report.Percent = static_cast<int>(*percent);
  report.OnBoard = *on_board;
  return report;
}

// The first number is the sector and the rest are its warps: "1 2 3 4" gives sector 1 with warps
// 2, 3 and 4. A number standing alone is not a dump.
std::optional<WarpDump> ReadWarpDump(std::string_view line) {
  Cursor cursor(line);
  cursor.SkipSpaces();
  const auto sector = cursor.Sector();
  if (!sector) return std::nullopt;
  WarpDump dump{*sector, {}, 0};
  for (cursor.SkipSpaces(); !cursor.AtEnd(); cursor.SkipSpaces()) {
    const auto warp = cursor.Sector();
    // A number must end at a blank or at the line's end, so one field such as "12:30" refuses the
    // whole row.
    if (!warp || (!cursor.AtEnd() && !IsSpace(cursor.Peek()))) return std::nullopt;
    // A row with more warps than the list takes is refused, not cut short: a dump stands for all
    // the warps of its sector.
    if (!dump.Warps.push_back(*warp)) return std::nullopt;
  }
  if (dump.Warps.empty()) return std::nullopt;
  return dump;
}

std::optional<PortDump> ReadPortDump(std::string_view line) {
  Cursor cursor(line);
  cursor.SkipSpaces();
  const auto sector = cursor.Sector();
  if (!sector) return std::nullopt;
  PortDump dump;
  dump.Sector = *sector;
  for (DumpProduct& product : dump.Products) {
    cursor.SkipSpaces();
    // The dash marks a product the port buys and is not a minus sign. It has to be taken before
    // Number, which would fail on it: "- 1500 100%" gives Buys, 1500 and 100.
    product.Buys = cursor.Char('-');
    cursor.SkipSpaces();
    const auto amount = cursor.Number();
    cursor.SkipSpaces();
    const auto percent = cursor.Number();
    if (!amount || !percent || *percent > 999 || !cursor.Char('%')) return std::nullopt;
    product.Amount = *amount;
    product.Percent = static_cast<int>(*percent);
  }
  cursor.SkipSpaces();
  if (!cursor.AtEnd()) return std::nullopt;
  return dump;
}

// `Sector  2921  ==>  1500  Warps : 2    NavHaz :     0%    Anom : No`, after "Sector".
std::optional<DensityScan> ReadDensityScan(Cursor cursor) {
  // Steps over a name and its colon, however they are spaced. On failure the cursor may stand
  // midway, which does no harm because each failure gives up the line.
  const auto field = [&](std::string_view name) {
    cursor.SkipSpaces();
    if (!cursor.Literal(name)) return false;
    cursor.SkipSpaces();
    if (!cursor.Char(':')) return false;
    cursor.SkipSpaces();
    return true;
  };
  cursor.SkipSpaces();
  const auto sector = cursor.BracketedSector();
  cursor.SkipSpaces();
  if (!sector || !cursor.Literal("==>")) return std::nullopt;
  cursor.SkipSpaces();
  const auto density = cursor.Number(true);
  if (!density || !field("Warps")) return std::nullopt;
  const auto warps = cursor.Number();
  if (!warps || *warps > 99 || !field("NavHaz")) return std::nullopt;
  const auto navhaz = cursor.Number();
  cursor.SkipSpaces();
  if (!navhaz || *navhaz > 100 || !cursor.Char('%') || !field("Anom")) return std::nullopt;
  DensityScan scan;
  // The example line gives sector 2921, density 1500, 2 warps, 0 percent and no anomaly. Nothing
  // is stored in scan until the numbers have passed their ranges, and text after the last word is
  // ignored.
  if (cursor.Literal("Yes")) {
    scan.Anomaly = true;
  } else if (!cursor.Literal("No")) {
    return std::nullopt;
  }
  scan.Sector = sector->Sector;
  scan.Unexplored = sector->Unexplored;
  scan.Density = *density;
  scan.Warps = static_cast<int>(*warps);
  scan.NavHazPercent = static_cast<int>(*navhaz);
  return scan;
}

// "sectors N" anywhere in the line, as the settings screen writes the universe's size.
std::optional<std::uint32_t> ReadUniverseSize(std::string_view line) {
  // Leaving out the first letter lets one search find both "Sectors" and "sectors"; the letter is
  // checked afterwards. An occurrence that fails a check, or has no valid number right after its
  // one space, sends the search on to the next.
  for (std::size_t at = line.find("ectors "); at != std::string_view::npos;
       at = line.find("ectors ", at + 1)) {
    if (at == 0 || (line[at - 1] != 's' && line[at - 1] != 'S')) continue;
    if (at >= 2 && IsLetter(line[at - 2])) continue;  // part of a longer word
    Cursor cursor(line.substr(at + 7));
    if (const auto sectors = cursor.Sector();
        sectors && (cursor.AtEnd() || !IsDigit(cursor.Peek())))
      return *sectors;
  }
  return std::nullopt;
}

}  // namespace

// A class outside the table gives an empty view, so an unknown class of -1 may be passed.
std::string_view PatternOfClass(int port_class) {
  if (port_class < 0 || port_class >= static_cast<int>(kClassPatterns.size())) return {};
  return kClassPatterns[static_cast<std::size_t>(port_class)];
}

std::optional<int> ClassOfPattern(std::string_view pattern) {
  if (pattern.size() != kProducts) return std::nullopt;
  // Only classes 1 to 8 are searched; text equal to another row of the table gets no class.
  for (int port_class = 1; port_class <= 8; ++port_class)
    if (kClassPatterns[static_cast<std::size_t>(port_class)] == pattern) return port_class;
  return std::nullopt;
}

int ClassOfTrades(const std::array<bool, kProducts>& buys) {
  std::string pattern(kProducts, 'S');
  for (std::size_t product = 0; product < kProducts; ++product)
    if (buys[product]) pattern[product] = 'B';
  // The dereference relies on classes 1 to 8 covering all eight ways to buy or sell three
  // products. A table that lacked one would make this undefined behaviour.
  return *ClassOfPattern(pattern);
}

int PortDump::Class() const {
  std::array<bool, kProducts> buys{};
  for (std::size_t product = 0; product < kProducts; ++product)
    buys[product] = Products[product].Buys;
  return ClassOfTrades(buys);
}

// Gives the first line with this key, or null. The pointer is into Lines and is lost when they
// change or the display is moved.
const KeyedLine* SectorDisplay::Find(std::string_view key) const {
  const auto found = std::find_if(Lines.begin(), Lines.end(),
                                  [&](const KeyedLine& line) { return line.Key == key; });
  return found == Lines.end() ? nullptr : &*found;
}

void LaterGameReader::Line(std::string_view line, std::uint64_t line_number) {
  switch (open_) {
    case Open::Display:
      // False means the display has been closed and the line was not used, so it is read below as
      // a fresh one. That is how one "Sector" line both ends a display and begins the next;
      // reports and plots work the same way.
      if (DisplayLine(line, line_number)) return;
      break;
    case Open::Report:
      if (ReportLine(line)) return;
      break;
    case Open::Plot:
      if (PlotLine(line)) return;
      break;
    case Open::Nothing:
      break;
  }
  if (interrogation_) {
    InterrogationLine(line, line_number);
  } else {
    StartLine(line, line_number);
  }
}

// Must follow the last line: without it a display, report or plot still open there gives no event.
void LaterGameReader::Finish() {
  EndOpen();
}

void LaterGameReader::EndOpen() {
  switch (open_) {
    case Open::Display:
      // The log stopped inside the display, perhaps in a warp list cut after a dash, so it is not
      // counted as having its warp line.
      EndDisplay(false);
      break;
    case Open::Report:
      EndReport();
      break;
    case Open::Plot:
      EndPlot();
      break;
    case Open::Nothing:
      break;
  }
}

// Dispatched on the first byte: most lines of a log begin nothing and cost one switch.
void LaterGameReader::StartLine(std::string_view line, std::uint64_t number) {
  if (line.empty()) return;
  switch (line[0]) {
    case 'S':
      // Has to come before the scan, which shares its first word. A "Sector" line that is neither
      // gives nothing and is not searched for a universe size.
      if (StartDisplay(line, number)) return;
      if (StartsWith(line, kSectorPrefix)) {
        if (auto scan = ReadDensityScan(Cursor(line.substr(kSectorPrefix.size())))) {
          scan->Line = number;
          events_.emplace_back(std::move(*scan));
        }
        return;
      }
      break;
    case 'C':
      if (PromptLine(line, number)) return;
      if (StartsWith(line, kReportPrefix)) return StartReport(line, number);
      break;
    case 'T':
      if (StartPlot(line, number)) return;
      break;
    case 'W':
      if (StartsWith(line, kPortQuestion)) return PortQuestion(line);
      break;
    case ':':
      // A colon line other than the end mark switches the mode on; from the next line
      // InterrogationLine takes over.
      if (Trim(line.substr(1)) != "ENDINTERROG") interrogation_ = true;
      return;
    default:
      break;
  }
  // Reached by each line that no case returned on, since the size may stand anywhere in a line.
  if (const auto sectors = ReadUniverseSize(line))
    events_.emplace_back(UniverseSize{*sectors, number});
}

// True means the line has been dealt with, not that a display was opened: a "Sector" key without a
// readable number also gives true.
bool LaterGameReader::StartDisplay(std::string_view line, std::uint64_t number) {
  if (const auto key = KeyOf(line); !key || *key != "Sector") return false;
  Cursor cursor(line.substr(9));
  cursor.SkipSpaces();
  const auto sector = cursor.Sector();
  if (!sector || !(cursor.AtEnd() || IsSpace(cursor.Peek()))) return true;  // not a display
  display_ = SectorDisplay{};
  display_.Sector = *sector;
  display_.Line = number;
  cursor.SkipSpaces();
  std::string_view in = cursor.Literal("in ") ? Trim(cursor.Rest()) : std::string_view{};
  // The mark goes first because the full stop stands before it: "in uncharted space. (unexplored)"
  // sets Unexplored and leaves "uncharted space".
  if (const std::size_t mark = in.find("(unexplored)"); mark != std::string_view::npos) {
    display_.Unexplored = true;
    in = Trim(in.substr(0, mark));
  }
  if (!in.empty() && in.back() == '.') in.remove_suffix(1);
  display_.In = in.substr(0, kMaxKeyedText);
  continues_ = false;
  open_ = Open::Display;
  return true;
}

bool LaterGameReader::DisplayLine(std::string_view line, std::uint64_t number) {
  (void)number;
  // The trimmed text serves for content, the untrimmed line for columns and indentation. Blank
  // lines don't end a display.
  const std::string_view text = Trim(line);
  if (text.empty()) return true;
  if (StartsWith(line, kWarpPrefix)) {
    display_.Warps.reserve(kUsualWarps);  // one allocation where growing would make three
    ReadWarpList(line.substr(kWarpPrefix.size()), display_.Warps);
    display_.HasWarpLine = true;
    // A list cut after its dash goes on in the next line.
    if (text.back() == '-' && display_.Warps.size() < kMaxWarps) {
      continues_ = false;
      return true;
    }
    EndDisplay(true);
    return true;
  }
  // Indentation means one of two things: more warps after a warp line that ended in a dash,
  // otherwise the continuation of the last keyed line.
  if (IsSpace(line[0])) {
    if (display_.HasWarpLine) {
      ReadWarpList(line, display_.Warps);
      if (text.back() != '-' || display_.Warps.size() >= kMaxWarps) EndDisplay(true);
      return true;
    }
    if (continues_ && !display_.Lines.empty()) {
      std::string& joined = display_.Lines.back().Text;
      if (!joined.empty()) AppendCapped(joined, " ");
      AppendCapped(joined, text);
      return true;
    }
  }
  if (text == "(unexplored)") {
    display_.Unexplored = true;
    return true;
  }
  const auto key = KeyOf(line);
  // Ends at a line without a key, at the next display's header, or at an unindented line after a
  // cut warp list; the caller then reads the line again.
  if (!key || *key == "Sector" || display_.HasWarpLine) {
    EndDisplay(display_.HasWarpLine);
    return false;
  }
  // A keyed line over the cap is dropped but still belongs to the display. Clearing continues_
  // keeps text that follows it from being joined to the last line kept.
  continues_ = display_.Lines.size() < kMaxKeyedLines;
  if (continues_) {
    if (display_.Lines.empty()) display_.Lines.reserve(kUsualKeyedLines);
    KeyedLine& keyed = display_.Lines.emplace_back();
    keyed.Key = *key;
    AppendCapped(keyed.Text, Trim(line.substr(9)));
  }
  return true;
}

// The keyed lines' fields are read once the display has ended, when continuations have
// been joined.
void LaterGameReader::EndDisplay(bool with_warps) {
  // When a key occurs twice the later line wins. Keys not named here stay in Lines for Find.
  for (const KeyedLine& keyed : display_.Lines) {
    if (keyed.Key == "Beacon") {
      display_.Beacon = keyed.Text;
    } else if (keyed.Key == "Ports") {
      display_.Port = ReadPort(keyed.Text);
    } else if (keyed.Key == "Fighters") {
      display_.Fighters = ReadFighters(keyed.Text);
    } else if (keyed.Key == "NavHaz") {
      display_.NavHazPercent = ReadPercent(keyed.Text);
    } else if (keyed.Key == "Mines") {
      display_.Mines = Cursor(keyed.Text).Number(true);
    }
  }
  // A warp line from which no warp could be read doesn't count, because it would make the sector
  // complete with no warps.
  display_.HasWarpLine = with_warps && !display_.Warps.empty();
  events_.emplace_back(std::move(display_));
  // A moved-from display has no dependable contents, so a fresh one is put in its place.
  display_ = SectorDisplay{};
  open_ = Open::Nothing;
}

// "Command [TL=00:00:00]:[190]" gives the time, if it changed, and then sector 190; "Command
// [190]" gives the sector alone. True says only that the line is a prompt, even if its fields
// can't be read.
bool LaterGameReader::PromptLine(std::string_view line, std::uint64_t number) {
  const auto prompt = std::find_if(kPrompts.begin(), kPrompts.end(),
                                   [&](std::string_view name) { return StartsWith(line, name); });
  if (prompt == kPrompts.end()) return false;
  // A prompt means that the earlier exchange is over: interrogation ends, and a port question that
  // no report followed is forgotten, so that a later report isn't filed under its sector.
  interrogation_ = false;
  asked_port_sector_ = 0;
  Cursor cursor(line.substr(prompt->size()));
  if (cursor.Literal("TL=")) {
    const std::size_t end = cursor.Rest().find(']');
    if (end == std::string_view::npos) return true;
    const std::string_view time = Trim(cursor.Rest().substr(0, end));
    const bool clock =
        std::all_of(time.begin(), time.end(), [](char c) { return IsDigit(c) || c == ':'; });
    if (!clock) return true;
    if (!time.empty() && time != last_time_) {
      last_time_ = time;
      events_.emplace_back(GameTime{last_time_, number});
    }
    cursor.Skip(end + 1);
    if (!cursor.Literal(":[")) return true;
  }
  const auto sector = cursor.Sector();
  if (sector && cursor.Char(']')) {
    current_sector_ = *sector;
    events_.emplace_back(CurrentSector{*sector, number});
  }
  return true;
}

// `What sector is the port in? [190] 2`: the sector typed, or the one offered.
void LaterGameReader::PortQuestion(std::string_view line) {
  Cursor cursor(line.substr(kPortQuestion.size()));
  cursor.SkipSpaces();
  std::optional<std::uint16_t> sector;
  if (cursor.Char('[')) {
    sector = cursor.Sector();
    if (!cursor.Char(']')) return;
  }
  cursor.SkipSpaces();
  // What was typed replaces the offer: "[190] 2" gives 2 and "[190]" alone gives 190. An
  // unreadable answer gives 0, and the report then falls back on the current sector.
  if (!cursor.AtEnd()) {
    sector = cursor.Sector();
    cursor.SkipSpaces();
    if (!cursor.AtEnd()) sector.reset();
  }
  asked_port_sector_ = sector.value_or(0);
}

void LaterGameReader::StartReport(std::string_view line, std::uint64_t number) {
  std::string_view rest = line.substr(kReportPrefix.size());
  const std::size_t colon = rest.find(':');
  report_ = PortReport{};
  // The sector asked about holds for one report only and is cleared at once; otherwise it is the
  // last prompt's sector. If that is 0 as well, EndReport drops the report.
  report_.Sector = asked_port_sector_ != 0 ? asked_port_sector_ : current_sector_;
  asked_port_sector_ = 0;
  report_.PortName = Trim(rest.substr(0, colon)).substr(0, kMaxKeyedText);
  report_.Line = number;
  if (colon != std::string_view::npos) {
    // The first colon parts the name from the time, so the colons within the time stay in it.
    const std::string_view time = Trim(rest.substr(colon + 1));
    if (!time.empty() && time != last_time_) {
      last_time_ = time.substr(0, kMaxKeyedText);
      events_.emplace_back(GameTime{last_time_, number});
    }
  }
  report_lines_ = 0;
  open_ = Open::Report;
}

// The lines between the report's header and its products (a docking log, the table's
// heads) are passed over; the report ends with its third product, with a line that begins
// something else, or after a few lines that were none of its products.
bool LaterGameReader::ReportLine(std::string_view line) {
  constexpr std::size_t kMaxReportLines = 16;
  // The count takes in each line after the header, products and blanks too: the seventeenth closes
  // the report and is read afresh.
  if (BeginsSomething(line) || ++report_lines_ > kMaxReportLines) {
    EndReport();
    return false;
  }
  for (std::size_t product = 0; product < kProducts; ++product) {
    if (!StartsWith(line, kProductNames[product])) continue;
    // Figures that can't be read leave the product's slot as it was, and the line is still used
    // up. The products may come in any order.
    if (const auto figures = ReadProductFigures(line.substr(kProductNames[product].size())))
      report_.Products[product] = figures;
    if (std::all_of(report_.Products.begin(), report_.Products.end(),
                    [](const auto& figures) { return figures.has_value(); }))
      EndReport();
    break;
  }
  return true;
}

void LaterGameReader::EndReport() {
  open_ = Open::Nothing;
  const bool any = std::any_of(report_.Products.begin(), report_.Products.end(),
                               [](const auto& figures) { return figures.has_value(); });
  // A report cut short is kept if it has at least one product.
  if (report_.Sector != 0 && any) events_.emplace_back(std::move(report_));
  report_ = PortReport{};
}

// `The shortest path (12 hops, 36 turns) from sector 1 to sector 11 is:`; the steps follow.
bool LaterGameReader::StartPlot(std::string_view line, std::uint64_t number) {
  if (!StartsWith(line, kPlotPrefix)) return false;
  plot_ = CoursePlot{};
  plot_.Line = number;
  Cursor cursor(line.substr(kPlotPrefix.size()));
  const auto hops = cursor.Number();
  if (hops && cursor.Literal(" hops, ")) {
    if (const auto turns = cursor.Number(); turns && cursor.Literal(" turns)")) {
      // Capped before the cast, since a number of up to 18 digits would not fit an int. A header
      // whose figures can't be read still opens the plot, without a hop count.
      plot_.Hops = static_cast<int>(std::min<std::int64_t>(*hops, kMaxPlotSteps));
      plot_.Turns = static_cast<int>(std::min<std::int64_t>(*turns, 1'000'000));
    }
  }
  plot_wants_step_ = true;
  plot_blank_lines_ = 0;
  plot_invalid_ = false;
  open_ = Open::Plot;
  return true;
}

// One line of steps: `1 > 3 > (1929) >`. A line goes on with the plot when the one before
// ended with ">" and it begins with a step, or when it begins with ">" itself.
bool LaterGameReader::PlotLine(std::string_view line) {
  Cursor cursor(line);
  cursor.SkipSpaces();
  if (cursor.AtEnd()) {
    // Between the header and the first step a blank line or two; anywhere else the end.
    if (plot_.Steps.empty() && ++plot_blank_lines_ <= 2) return true;
    EndPlot();
    return false;
  }
  const char first = cursor.Peek();
  // After "1 > 3 >" the next line must begin with a step; after "1 > 3" it must begin with an
  // arrow. A line that does neither closes the plot and is read afresh.
  const bool goes_on = plot_wants_step_ ? (IsDigit(first) || first == '(') : first == '>';
  if (!goes_on) {
    EndPlot();
    return false;
  }
  // Steps and arrows must alternate; plot_wants_step_ says which is due and keeps its value from
  // one line to the next.
  while (!cursor.AtEnd()) {
    if (!plot_wants_step_) {
      if (!cursor.Char('>')) break;
      plot_wants_step_ = true;
    } else if (const auto step = cursor.BracketedSector()) {
      if (plot_.Steps.size() < kMaxPlotSteps) {
        plot_.Steps.push_back(*step);
      } else {
        // A course longer than the cap is given up whole, not cut, though its lines are still read
        // as part of it.
        plot_invalid_ = true;
      }
      plot_wants_step_ = false;
    } else {
      break;
    }
    cursor.SkipSpaces();
  }
  // Anything but steps and arrows makes the whole plot doubtful: no step of it is taken.
  const bool all_read = cursor.AtEnd();
  if (!all_read) plot_invalid_ = true;
  // A course of 12 hops has 13 steps, so it ends on the line that brings the thirteenth. Without a
  // hop count it stays open until a line that doesn't go on with it, or Finish.
  const bool whole = plot_.Hops >= 0 && !plot_wants_step_ &&
                     plot_.Steps.size() == static_cast<std::size_t>(plot_.Hops) + 1;
  if (!all_read || whole) EndPlot();
  // True even when the plot was just given up: the line counts as used and is not read a second
  // time.
  return true;
}

void LaterGameReader::EndPlot() {
  open_ = Open::Nothing;
  // Steps that stop short of the header's hops are still passed on; only an invalid or empty plot
  // is dropped.
  if (!plot_invalid_ && !plot_.Steps.empty()) events_.emplace_back(std::move(plot_));
  plot_ = CoursePlot{};
}

// The interrogation mode's rows are told apart by what they hold: a ">" makes a plot, a
// "%" a port row, numbers alone a warp row. Anything else is read as in the normal mode (a
// prompt ends the mode).
void LaterGameReader::InterrogationLine(std::string_view line, std::uint64_t number) {
  if (line.empty()) return;
  // Inside the mode other colon lines are ignored, so a repeated start mark changes nothing.
  if (line[0] == ':') {
    if (Trim(line.substr(1)) == "ENDINTERROG") interrogation_ = false;
    return;
  }
  if (std::memchr(line.data(), '>', line.size()) != nullptr) {
    plot_ = CoursePlot{};
    plot_.Interrogation = true;
    plot_.Line = number;
    plot_wants_step_ = true;
    plot_blank_lines_ = 0;
    plot_invalid_ = false;
    open_ = Open::Plot;
    PlotLine(line);  // it ends the plot itself when the line is none
    return;
  }
  if (std::memchr(line.data(), '%', line.size()) != nullptr) {
    // A row with a percent sign that doesn't parse is not tried as warps but goes on to StartLine.
    if (auto dump = ReadPortDump(line)) {
      dump->Line = number;
      events_.emplace_back(std::move(*dump));
      return;
    }
  } else if (auto dump = ReadWarpDump(line)) {
    dump->Line = number;
    events_.emplace_back(std::move(*dump));
    return;
  }
  // This is the way a prompt is noticed within the mode: StartLine hands it to PromptLine, which
  // ends the mode.
  StartLine(line, number);
}

}  // namespace quarnel::later_game
