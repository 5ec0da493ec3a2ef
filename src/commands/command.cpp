#include "commands/command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

bool IsDigits(const std::string& value) {
  return !value.empty() && value.size() <= 9 &&
         std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string RangeText(int least, int most) {
  return std::to_string(least) + " to " + std::to_string(most);
}

std::string RangeName(int least, int most) {
  return "[" + std::to_string(least) + " - " + std::to_string(most) + "]";
}

}  // namespace

CLI::App* AddCommandTo(CLI::App& app, const CommandInfo& info) {
  CLI::App* command = app.add_subcommand(info.Name, info.Description);
  command->footer(info.Footer);
  return command;
}

void SetCommandRun(CLI::App& command, std::function<void()> chosen) {
  command.callback(std::move(chosen));
}

void AddJsonFlag(CLI::App* command, bool& json, const char* help) {
  command->add_flag("--json", json, help);
}

CLI::Validator NumberIn(int least, int most) {
  const std::string range = RangeText(least, most);
  return CLI::Validator(
      [least, most, range](std::string& value) -> std::string {
        if (!IsDigits(value)) return "'" + value + "' is not a number";
        const int number = std::atoi(value.c_str());
        if (number < least || number > most) return "'" + value + "' is not from " + range;
        return "";
      },
      RangeName(least, most));
}

CLI::Validator SectorNumber() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        return IsDigits(value) ? "" : "'" + value + "' is not a number";
      },
      RangeName(1, kSectorCount));
}

void CheckInRange(const char* what, int value, int least, int most) {
  if (value < least || value > most)
    throw UsageError(std::string(what) + ": '" + std::to_string(value) + "' is not from " +
                     RangeText(least, most));
}

std::unique_ptr<MapDatabase> OpenChosenMap(const CommandContext& context, DatabaseAccess access) {
  return OpenMapDatabaseOrThrow(ChooseMapDatabase(context.Database), access);
}

}  // namespace quarnel
