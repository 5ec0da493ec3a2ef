#include "commands/sector_format.h"

#include "platform/cp437.h"
#include "platform/text.h"

namespace quarnel {

SectorState StateOf(const SectorRecord& record) {
  if (IsComplete(record)) return SectorState::Complete;
  if (IsSeen(record)) return SectorState::Seen;
  return SectorState::Unknown;
}

std::string_view StateName(SectorState state) {
  switch (state) {
    case SectorState::Complete:
      return "complete";
    case SectorState::Seen:
      return "seen";
    case SectorState::Unknown:
      break;
  }
  return "unknown";
}

bool HasPort(const SectorRecord& record) {
  return record.PortClass < kNoPortClass && !StoredPortName(record).empty();
}

std::optional<PortInfo> PortOf(const SectorRecord& record) {
  if (!HasPort(record)) return std::nullopt;
  return PortInfo{NameUtf8(StoredPortName(record)), record.PortClass};
}

std::string NameUtf8(std::string_view cp437) {
  return Cp437ToUtf8(cp437);
}

void AppendNameUtf8(std::string& out, std::string_view cp437) {
  AppendCp437AsUtf8(out, cp437);
}

std::string_view StoredPortName(const SectorRecord& record) {
  const std::string_view name = record.PortName;
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

std::vector<int> StoredWarps(const SectorRecord& record) {
  std::vector<int> warps;
  for (const std::int16_t warp : record.Warps) {
    if (warp > 0) warps.push_back(warp);
  }
  return warps;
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
void FillSectorJson(CommandJson& json, int sector, const SectorRecord& record) {
  CommandJson::object_t& members = Members(json, {"sector", "state", "port", "warps"});
  static_assert(kSectorMembers == 4 && kPortMembers == 2);
  At(members, kSector) = sector;
  const std::string_view state = StateName(StateOf(record));
  Text(At(members, kState)).assign(state.data(), state.size());
  CommandJson& port = At(members, kPort);
  if (HasPort(record)) {
    CommandJson::object_t& port_members = Members(port, {"name", "class"});
    AppendCp437AsUtf8(Text(At(port_members, kName)), StoredPortName(record));
    At(port_members, kClass) = record.PortClass;
  } else {
    port = nullptr;
  }
  CommandJson& warps = At(members, kWarps);
  if (!warps.is_array()) warps = JsonArray(record.Warps.size());
  CommandJson::array_t& list = warps.get_ref<CommandJson::array_t&>();
  list.clear();
  for (const std::int16_t warp : record.Warps)
    if (warp > 0) list.emplace_back(warp);
}

CommandJson SectorJson(int sector, const SectorRecord& record) {
  // Built member by member: a listing holds 4000 of these, and the library's
  // initializer-list form costs several times as much.
  CommandJson json = JsonObject(4);
  FillSectorJson(json, sector, record);
  return json;
}

}  // namespace quarnel
