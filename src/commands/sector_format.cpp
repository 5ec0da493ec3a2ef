#include "commands/sector_format.h"

#include <algorithm>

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

// The members of a sector's object in their order, and of its port's.
enum SectorMember : std::size_t { kSector, kState, kPort, kWarps, kSectorMembers };
enum PortMember : std::size_t { kName, kClass, kPortMembers };

CommandJson::object_t& Members(CommandJson& object, std::initializer_list<const char*> keys) {
  if (!object.is_object() || object.size() != keys.size()) {
    object = JsonObject(keys.size());
    for (const char* key : keys) object[key];
  }
  return object.get_ref<CommandJson::object_t&>();
}

// The value of the member at `place` (ordered_map's [] looks a key up).
CommandJson& At(CommandJson::object_t& members, std::size_t place) {
  return (members.begin() + static_cast<std::ptrdiff_t>(place))->second;
}

// The value as a string, its room kept from the last time.
JsonString& Text(CommandJson& value) {
  if (!value.is_string()) value = JsonString();
  JsonString& text = value.get_ref<JsonString&>();
  text.clear();
  return text;
}

}  // namespace

// The members are reached by their place, not looked up by key: a listing fills 4000.
void FillSectorJson(CommandJson& json, const SectorView& sector) {
  CommandJson::object_t& members = Members(json, {"sector", "state", "port", "warps"});
  static_assert(kSectorMembers == 4 && kPortMembers == 2);
  At(members, kSector) = sector.Sector;
  const std::string_view state = KnownStateName(sector.State);
  Text(At(members, kState)).assign(state.data(), state.size());
  CommandJson& port = At(members, kPort);
  if (sector.HasPort()) {
    CommandJson::object_t& port_members = Members(port, {"name", "class"});
    AppendCp437AsUtf8(Text(At(port_members, kName)), sector.PortName);
    At(port_members, kClass) = *sector.PortClass;
  } else {
    port = nullptr;
  }
  CommandJson& warps = At(members, kWarps);
  // Room for a classic record's seven: the object is filled again for every sector.
  if (!warps.is_array()) warps = JsonArray(std::max<std::size_t>(sector.Warps.size(), 7));
  CommandJson::array_t& list = warps.get_ref<CommandJson::array_t&>();
  list.clear();
  for (const int warp : sector.Warps) list.emplace_back(warp);
}

CommandJson SectorJson(const SectorView& sector) {
  // Built member by member: a listing holds 4000 of these, and the library's
  // initializer-list form costs several times as much.
  CommandJson json = JsonObject(4);
  FillSectorJson(json, sector);
  return json;
}

}  // namespace quarnel
