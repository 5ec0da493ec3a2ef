/*
 * Turns the map's answers into JSON text, one function for each kind of answer. Each builds an
 * ordered_json value, whose keys are written in the order they were added, and hands it to Text,
 * which does the escaping for the whole document at once. The helpers before them build the nested
 * parts and write a fact that is not known as null. Nothing here keeps state between calls.
 */
#include "serve/map_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace quarnel {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::pair<char, std::string_view> kMarkupEscapes[] = {
    {'<', "\\u003c"}, {'>', "\\u003e"}, {'&', "\\u0026"}};

// JSON's own escapes (quotes, backslashes, control bytes), then the markup characters,
// which outside a string a JSON text never holds.
std::string Text(const Json& json) {
  // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
  // handler would throw, and one bad text would cost the whole answer.
  const std::string dumped = json.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string text;
  text.reserve(dumped.size());
  for (char c : dumped) {
    auto escape = std::find_if(std::begin(kMarkupEscapes), std::end(kMarkupEscapes),
                               [c](const auto& entry) { return entry.first == c; });
    // Going byte by byte is enough: every byte of a multibyte UTF-8 character is 0x80 or above, so
    // none can match an entry.
    if (escape == std::end(kMarkupEscapes)) {
      text += c;
    } else {
      text += escape->second;
    }
  }
  return text;
}

// Positions to a hundredth of a point: enough for any zoom, and a large map's answer
// stays small.
double Rounded(double value) {
  // -144.503 becomes -14450.3, rounds to -14450 and gives -144.5.
  return std::round(value * 100) / 100;
}

Json ClassOf(const SectorView& view) {
  return view.PortClass ? Json(*view.PortClass) : Json(nullptr);
}

// A sector without a position gets neither key, rather than a null or a false 0, 0.
void AddPosition(Json& object, const Positions& positions, int sector) {
  auto found = positions.find(sector);
  if (found == positions.end()) return;
  object["x"] = Rounded(found->second.X);
  object["y"] = Rounded(found->second.Y);
}

Json ReportJson(const std::optional<ProductReport>& report) {
  if (!report) return nullptr;
  return {{"buying", report->Buying}, {"quantity", report->Quantity}, {"percent", report->Percent}};
}

Json LaterJson(const LaterSectorFacts& later) {
  Json json = Json::object();
  json["beacon"] = later.Beacon;
  json["pattern"] = later.PortPattern;
  json["stardock"] = later.StarDock;
  static constexpr const char* kProducts[] = {"fuelOre", "organics", "equipment"};
  Json report = Json::object();
  // The report's order must be that of kProducts, and it may hold no more entries than there are
  // names.
  for (std::size_t i = 0; i < later.Report.size(); ++i)
    report[kProducts[i]] = ReportJson(later.Report[i]);
  json["report"] = report;
  json["plottedWarps"] = later.PlottedWarps;
  Json lines = Json::array();
  for (const DisplayLine& line : later.Lines)
    lines.push_back({{"key", line.Key}, {"text", line.Text}});
  json["lines"] = lines;
  // Set to null first, so the key is present and keeps its place whether or not a density is
  // known.
  json["density"] = nullptr;
  if (later.Density) {
    json["density"] = {{"density", later.Density->Density},
                       {"warps", later.Density->WarpCount},
                       {"navHaz", later.Density->NavHaz},
                       {"anomaly", later.Density->Anomaly}};
  }
  json["seen"] = nullptr;
  if (later.Seen) {
    json["seen"] = {
        {"log", later.Seen->Log}, {"line", later.Seen->Line}, {"gameTime", later.Seen->GameTime}};
  }
  return json;
}

}  // namespace

std::string MapJson(const MapAnswers& map, const Positions& positions, long version) {
  Json json = Json::object();
  json["sectorCount"] = map.SectorCount();
  json["version"] = version;
  json["current"] = map.Current() ? Json(*map.Current()) : Json(nullptr);
  Json sectors = Json::array();
  for (int number : map.KnownSectors()) {
    const SectorView& view = map.Sector(number);
    Json sector = {{"sector", number},
                   {"state", KnownStateName(view.State)},
                   {"class", ClassOf(view)},
                   {"name", view.PortName},
                   {"warps", map.WarpsOut(number)}};
    AddPosition(sector, positions, number);
    sectors.push_back(std::move(sector));
  }
  json["sectors"] = std::move(sectors);
  Json frontier = Json::array();
  for (int number : map.Frontier()) {
    Json sector = {{"sector", number}};
    AddPosition(sector, positions, number);
    frontier.push_back(std::move(sector));
  }
  json["frontier"] = std::move(frontier);
  return Text(json);
}

// The sector must be in range, which the caller checks first with InRange.
std::string SectorJson(const MapAnswers& map, int sector) {
  const SectorView& view = map.Sector(sector);
  Json json = {{"sector", sector},
               {"state", KnownStateName(view.State)},
               {"class", ClassOf(view)},
               {"name", view.PortName},
               {"warpsOut", map.WarpsOut(sector)},
               {"warpsIn", map.WarpsIn(sector)}};
  // Unlike the facts within it, "later" is left out altogether when absent.
  if (view.Later) json["later"] = LaterJson(*view.Later);
  return Text(json);
}

std::string RouteJson(const RouteQuestion& question, const RouteAnswer& answer) {
  Json json = {{"from", question.From}, {"to", question.To}, {"avoid", question.Avoid}};
  // The path counts both ends: 1, 2, 5, 6 is four sectors and 3 hops. A path that is present must
  // not be empty, since the unsigned size would wrap around.
  json["hops"] = answer.Path ? Json(answer.Path->size() - 1) : Json(nullptr);
  json["paths"] = Json::array();
  // The path goes in as one element, giving [[1, 2, 5, 6]]; with no path the list stays [].
  if (answer.Path) json["paths"].push_back(*answer.Path);
  json["text"] = answer.Text;
  return Text(json);
}

std::string ErrorJson(const std::string& message) {
  return Text(Json{{"error", message}});
}

}  // namespace quarnel
