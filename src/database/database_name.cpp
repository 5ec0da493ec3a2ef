#include "database/database_name.h"

#include "platform/text.h"

namespace quarnel {

NameProblem CheckDatabaseName(std::string_view name) {
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return NameProblem::LeavesDirectory;
  if (TrimTrailing(name).empty()) return NameProblem::Blank;
  return NameProblem::None;
}

bool IsUsableDatabaseName(std::string_view name) {
  return CheckDatabaseName(name) == NameProblem::None;
}

std::string CatalogueName(std::string_view name) {
  return UpperText(TrimTrailing(name));
}

}  // namespace quarnel
