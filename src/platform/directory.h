// Directories, the current directory and file stamps, the way the program's file picker
// sees them: a search yields "." and ".." first, then the other names in ascending byte
// order, each with a DOS attribute byte, a 32-bit size and a DOS-packed change stamp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {

enum FileAttr : std::uint8_t {
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSystem = 4,
  kAttrDirectory = 16,
  kAttrArchive = 32,
};

struct DirSearchResult {
  std::string name;  // the real, full name as the system has it (bytes, usually UTF-8)
  std::uint8_t attr = 0;
  std::int32_t size = 0;    // larger files read as the largest 32-bit size
  std::uint32_t stamp = 0;  // DOS packed: date in the high word, time in the low word
};

// DirSearchFirst / DirSearchNext / DirSearchError over one directory.
// Attributes: directory 16; hidden 2 for a name beginning with a point (not "." or "..");
// read-only 1 for a file the user may not write; archive 32 for every regular file;
// system 4 for what is neither a regular file nor a directory. Links are followed.
// As on DOS, entries with the hidden, system or directory bit are found only when the
// mask has that bit; read-only and archive in the mask do not matter. Patterns match as
// on DOS, letters in either case; "*.*" matches every name.
class DirSearch {
 public:
  // Starts a search of `directory` (with or without a trailing "/") for `pattern`.
  // A directory that cannot be opened yields nothing (Error() != 0), never an exception.
  void First(const std::string& directory, const std::string& pattern, std::uint8_t mask);
  void Next();
  // 0 while Current() holds a result; non-zero when no (further) entry was found.
  int Error() const { return error_; }
  const DirSearchResult& Current() const { return results_[index_]; }

 private:
  std::vector<DirSearchResult> results_;
  std::size_t index_ = 0;
  int error_ = 18;  // "no more files"
};

bool MatchesPattern(const std::string& name, const std::string& pattern);

struct UnpackedStamp {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
std::uint32_t PackStamp(const UnpackedStamp& s);
UnpackedStamp UnpackStamp(std::uint32_t stamp);
// A change time (seconds since the epoch) in local time as a DOS stamp; years before 1980
// are taken as 1980.
std::uint32_t StampFromTime(long long seconds_since_epoch);

// The current directory of a drive: drive 0 is the current one; POSIX has no others, so
// any other drive fails. The path has no trailing "/" except for the root. False when
// the current directory cannot be read (it was removed, for example).
bool CurrentDirectory(int drive, std::string& path);

}  // namespace quarnel
