// Tells when a file may have changed: inotify on the file and on its folder (so a file
// written in place, replaced by a rename, removed or created again is all seen at once),
// and where inotify cannot be had, a look at the file's size, time and inode every 100 ms.
// An SQLite file's commits go to its write-ahead log beside it ("-wal") until a checkpoint
// copies them in, so a change of that file is a change of the map too.
// Kept apart from the server so that a watcher of the platform's can take its place.
#pragma once

#include <sys/types.h>

#include <string>

namespace quarnel {

inline constexpr int kWatchPollMs = 100;

class FileWatch {
 public:
  // Watches `path` (it need not exist yet); `use_inotify` false forces the polling.
  explicit FileWatch(std::string path, bool use_inotify = true);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Returns true as soon as the file may have changed since the last call (every event
  // then pending taken with it), false after timeout_ms without a change or when woken.
  bool WaitForChange(int timeout_ms);
  // Ends a wait of another thread at once; thread-safe.
  void Wake();
  bool UsesInotify() const { return inotify_ >= 0; }

 private:
  struct Stamp {
    bool exists = false;
    off_t size = 0;
    long long modified_ns = 0;
    ino_t inode = 0;
    off_t log_size = 0;  // of the write-ahead log
    long long log_modified_ns = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  Stamp Look() const;
  bool WaitInotify(int timeout_ms);
  bool WaitPolling(int timeout_ms);
  bool TakeEvents();
  void WatchFile();

  static constexpr const char* kLogSuffix = "-wal";

  std::string path_, folder_, name_, log_name_;
  int inotify_ = -1;
  int file_watch_ = -1;
  int wake_[2] = {-1, -1};
  Stamp last_;
};

}  // namespace quarnel
