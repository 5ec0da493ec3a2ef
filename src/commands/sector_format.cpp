#include "commands/sector_format.h"

#include <algorithm>
#include <charconv>
#include <iterator>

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

// A number as the serializer writes one: its decimal digits, a minus sign before them.
void AppendNumber(std::string& out, long value) {
  char digits[24];
  const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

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
  out_ += R"({"sector":)";
  AppendNumber(out_, sector.Sector);
  out_ += R"(,"state":")";
  out_ += KnownStateName(sector.State);
  out_ += R"(","port":)";
  if (sector.HasPort()) {
    out_ += R"({"name":)";
    JsonString& name = name_.get_ref<JsonString&>();
    name.clear();
    AppendCp437AsUtf8(name, sector.PortName);
    serializer_.dump(name_, false, false, 0);
    out_ += R"(,"class":)";
    AppendNumber(out_, *sector.PortClass);
    out_ += '}';
  } else {
    out_ += "null";
  }
  out_ += R"(,"warps":[)";
  bool first = true;
  for (const int warp : sector.Warps) {
    if (!first) out_ += ',';
    first = false;
    AppendNumber(out_, warp);
  }
  out_ += "]}";
}

}  // namespace quarnel
