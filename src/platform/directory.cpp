#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <optional>

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

constexpr int kNoMoreFiles = 18;
constexpr std::uint8_t kMaskBits = kAttrHidden | kAttrSystem | kAttrDirectory;

// "." first, ".." second, then plain byte order (char_traits compares as unsigned char).
int SortRank(const std::string& name) {
  if (name == ".") return 0;
  if (name == "..") return 1;
  return 2;
}

bool SortsBefore(const std::string& a, const std::string& b) {
  const int ra = SortRank(a), rb = SortRank(b);
  return ra != rb ? ra < rb : a < b;
}

char Fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Wildcard match: '*' any run (also empty), '?' exactly one character. Greedy with one
// backtrack point, so it runs in time proportional to name x pattern at worst.
bool WildcardMatch(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t star = std::string_view::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

struct EntryFacts {
  std::uint8_t attr = 0;
  std::int32_t size = 0;
  std::uint32_t stamp = 0;
};

std::int32_t CappedSize(off_t size) {
  if (size <= 0) return 0;
  return size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size);
}

// The attribute, size and stamp of one entry, looked up relative to its directory. A link
// is followed; a dangling one is described by the link itself and counts as system.
// Nothing when the entry cannot be looked up at all (it vanished meanwhile, say).
std::optional<EntryFacts> Describe(int dir_fd, const std::string& name) {
  struct stat st {};
  bool dangling = false;
  if (fstatat(dir_fd, name.c_str(), &st, 0) != 0) {
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    dangling = true;
  }
  EntryFacts facts;
  facts.stamp = StampFromTime(static_cast<long long>(st.st_mtime));
  if (!dangling && S_ISDIR(st.st_mode)) {
    facts.attr = kAttrDirectory;
  } else if (!dangling && S_ISREG(st.st_mode)) {
    facts.attr = kAttrArchive;
    facts.size = CappedSize(st.st_size);
    if (faccessat(dir_fd, name.c_str(), W_OK, AT_EACCESS) != 0) facts.attr |= kAttrReadOnly;
  } else {
    facts.attr = kAttrSystem;
  }
  if (name.size() > 1 && name[0] == '.' && name != "..") facts.attr |= kAttrHidden;
  return facts;
}

}  // namespace

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  if (WildcardMatch(name, pattern)) return true;
  // As on DOS, "NAME.*" also finds NAME itself: a name without a point has an empty
  // extension, and ".*" matches that.
  const std::string_view p(pattern);
  if (p.size() >= 2 && p.ends_with(".*") && name.find('.') == std::string::npos) {
    return WildcardMatch(name, p.substr(0, p.size() - 2));
  }
  return false;
}

void DirSearch::First(const std::string& directory, const std::string& pattern, std::uint8_t mask) {
  results_.clear();
  index_ = 0;
  error_ = kNoMoreFiles;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    error_ = (errno == ENOENT || errno == ENOTDIR) ? kPathNotFound : RuntimeErrorCodeFor(errno);
    return;
  }
  std::vector<std::string> names;
  // A read error part-way ends the listing with what was read so far.
  while (const dirent* entry = readdir(dir)) {
    std::string name(entry->d_name);
    if (MatchesPattern(name, pattern)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), SortsBefore);
  const int dir_fd = dirfd(dir);
  for (std::string& name : names) {
    const std::optional<EntryFacts> facts = Describe(dir_fd, name);
    if (!facts) continue;
    if ((facts->attr & kMaskBits & ~mask) != 0) continue;
    results_.push_back(DirSearchResult{std::move(name), facts->attr, facts->size, facts->stamp});
  }
  closedir(dir);
  if (!results_.empty()) error_ = 0;
}

void DirSearch::Next() {
  if (error_ == 0 && index_ + 1 < results_.size()) {
    ++index_;
  } else {
    error_ = kNoMoreFiles;
  }
}

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;

}  // namespace

std::uint32_t PackStamp(const UnpackedStamp& s) {
  const auto year =
      static_cast<std::uint32_t>(std::clamp(s.year, kFirstYear, kLastYear) - kFirstYear);
  const auto field = [](int value, int max) {
    return static_cast<std::uint32_t>(std::clamp(value, 0, max));
  };
  return year << 25 | field(s.month, 15) << 21 | field(s.day, 31) << 16 | field(s.hour, 31) << 11 |
         field(s.minute, 63) << 5 | field(s.second, 59) / 2;
}

UnpackedStamp UnpackStamp(std::uint32_t stamp) {
  UnpackedStamp s;
  s.year = kFirstYear + static_cast<int>(stamp >> 25);
  s.month = static_cast<int>((stamp >> 21) & 15);
  s.day = static_cast<int>((stamp >> 16) & 31);
  s.hour = static_cast<int>((stamp >> 11) & 31);
  s.minute = static_cast<int>((stamp >> 5) & 63);
  s.second = static_cast<int>(stamp & 31) * 2;
  return s;
}

std::uint32_t StampFromTime(long long seconds_since_epoch) {
  // Times a stamp cannot hold become its first or last moment, so stamps keep the order
  // of the times they stand for.
  const UnpackedStamp earliest{};
  const UnpackedStamp latest{kLastYear, 12, 31, 23, 59, 58};
  const auto t = static_cast<std::time_t>(seconds_since_epoch);
  std::tm local{};
  if (static_cast<long long>(t) != seconds_since_epoch || localtime_r(&t, &local) == nullptr) {
    return PackStamp(seconds_since_epoch < 0 ? earliest : latest);
  }
  const int year = local.tm_year + 1900;
  if (year < kFirstYear) return PackStamp(earliest);
  if (year > kLastYear) return PackStamp(latest);
  return PackStamp(UnpackedStamp{year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                 local.tm_sec});
}

bool CurrentDirectory(int drive, std::string& path) {
  if (drive != 0) return false;
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) break;
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  // Linux may name an unreachable directory "(unreachable)/..."; that is no path.
  if (buffer.empty() || buffer[0] != '/') return false;
  path = std::move(buffer);
  return true;
}

}  // namespace quarnel
