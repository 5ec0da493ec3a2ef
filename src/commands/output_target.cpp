#include "commands/output_target.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <span>
#include <vector>

#include "commands/command.h"
#include "database/map_database.h"
#include "database/map_ref_entry.h"
#include "database/sector_record.h"
#include "platform/output_file.h"
#include "platform/runtime_error.h"
#include "platform/text.h"

namespace quarnel {

namespace {

std::string BaseName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The catalogue's databases in this directory, as far as the catalogue can be read now: a
// missing or busy catalogue names none (its databases are still known by their size).
std::vector<std::string> CatalogueFiles() {
  std::vector<std::string> files;
  try {
    if (const auto catalogue = ReadCatalogue(LockWait{RealPause, 0}))
      for (const CatalogueDatabase& database : *catalogue)
        files.push_back(DatabaseFileName(database.Entry));
  } catch (const RuntimeError&) {
  }
  return files;
}

bool IsFile(const std::optional<FileIdentity>& target, const std::string& name) {
  const std::optional<FileIdentity> other = IdentityOf(name);
  return target && other && *target == *other;
}

}  // namespace

void AddOutputOptions(CLI::App& command, OutputChoice& choice, const std::string& what) {
  command
      .add_option("-o,--output", choice.File,
                  "Write " + what +
                      " to FILE; - or none is "
                      "standard output")
      ->option_text("FILE");
  command.add_flag("--force", choice.Force,
                   "Replace FILE even when it is a Quarnel database or catalogue");
}

bool IsStandardOutput(const OutputChoice& choice) {
  return !choice.File || *choice.File == "-";
}

std::optional<std::string> ProtectedFileReason(const std::string& file,
                                               const std::string& database) {
  const OutputFileState state = InspectOutputFile(file);
  if (UpperText(BaseName(file)) == UpperText(kCatalogueFileName))
    return std::string("it is a catalogue");
  if (state.Kind == OutputKind::Missing) return std::nullopt;
  const std::optional<FileIdentity> target = state.Identity;
  if (IsFile(target, database)) return std::string("it is the database being read");
  if (IsFile(target, kCatalogueFileName)) return std::string("it is the catalogue");
  for (const std::string& listed : CatalogueFiles())
    if (IsFile(target, listed)) return "it is the database " + listed + " of the catalogue";
  if (state.Kind == OutputKind::Regular && state.Size == kDatabaseFileSize)
    return std::string("it has the size of a database (128,000 bytes)");
  return std::nullopt;
}

void WriteAnswer(CommandOutput& out, const OutputChoice& choice, const std::string& database,
                 std::string_view bytes) {
  if (IsStandardOutput(choice)) return out.Write(bytes);
  const std::string& file = *choice.File;
  if (!choice.Force) {
    if (const std::optional<std::string> reason = ProtectedFileReason(file, database))
      throw NoAnswer(file + " is not replaced: " + *reason + " (--force replaces it)");
  }
  WriteOutputFile(file,
                  std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace quarnel
