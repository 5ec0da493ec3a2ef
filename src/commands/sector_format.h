// One sector as the commands show it: its state, its port, its stored warps, and its
// JSON object, shared by the listing, the sector report and the JSON export. Every kind of
// map database gives its sectors as views (database/map_database.h), so the commands show
// them all the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/command_json.h"
#include "database/map_database.h"

namespace quarnel {

struct PortInfo {
  std::string Name;  // UTF-8, trailing spaces removed
  int Class = 0;     // 0..9
};
// The view's port: none for a blank name or no class.
std::optional<PortInfo> PortOf(const SectorView& sector);

// A CP437 name as UTF-8 through the screen's table, so that control codes come out as the
// glyphs the screen shows and never reach a terminal raw.
std::string NameUtf8(std::string_view cp437);
// The same, appended to `out`.
void AppendNameUtf8(std::string& out, std::string_view cp437);

// The width of a listing's sector numbers in a universe of `sectors`: its largest number's
// digits, and never less than the classic listing's 4.
int SectorNumberWidth(int sectors);

// Sector, state, port class, stored warps and port name in fixed columns ("-" for none),
// and the line end: the listing's line. The sector's column is `number_width` wide, and the
// warps' is as wide as seven such numbers with commas between them.
void AppendSectorLine(std::string& out, const SectorView& sector, int number_width = 4);

// {"sector","state","port":{"name","class"}|null,"warps":[...]}
CommandJson SectorJson(const SectorView& sector);

// Sectors' objects as SectorJson(sector) dumps them compact, appended to `out` one after
// another without making the objects: a listing of the whole map writes 4000, and filling
// and walking a document for each costs several times the writing. The port's name goes
// through the library's serializer as a JSON string, escaped as every document escapes.
class SectorJsonWriter {
 public:
  explicit SectorJsonWriter(std::string& out);
  void Append(const SectorView& sector);

 private:
  std::string& out_;
  nlohmann::detail::serializer<CommandJson> serializer_;
  CommandJson name_;  // the port's name as UTF-8, its room kept from one sector to the next
};

}  // namespace quarnel
