// Learning that another program wrote a database file: a wait that ends when the file at a
// path was written, replaced by a rename, created or removed, or when its timeout passes.
// For a database that keeps a write-ahead log beside it (SQLite's "-wal" file), a write of
// that file counts too, since a reader sees a committed batch there before it reaches the
// database itself; its coming and going empty does not, since a reader's connection makes
// it and the last one to close removes it.
//
// Opening the file and closing it again is no change: a classic database is opened for
// reading and writing by readers too, the watching program among them.
//
// The kernel's notifications (inotify on the file's directory) tell of a change at once;
// where there are none, the file's size, times and identity are looked at every
// kWatchPollInterval. A write in the same tick of the file system's clock as a look keeps
// the times that look saw, so a look made in the tick of the file's last write is not
// trusted: the first look after that tick counts as a change even when all looks the same,
// and a reader reads once more than it needed to rather than miss a batch.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <string>
#include <utility>

#include "platform/notify_queue.h"
#include "platform/wake_event.h"

namespace quarnel {

class FileChangeWatch {
 public:
  // Watches `path` (and `path` + "-wal") from now on; the file need not exist yet. A
  // symbolic link is followed to the file it leads to now.
  explicit FileChangeWatch(const std::string& path, WatchMethod method = WatchMethod::kNotify);
  FileChangeWatch(const FileChangeWatch&) = delete;
  FileChangeWatch& operator=(const FileChangeWatch&) = delete;

  // kReady when the file changed since the watch began or the last Wait that said kReady
  // (all the changes until then are taken together), kTimeout when `timeout` passed
  // without one, kWoken when `wake` was set.
  WaitResult Wait(std::chrono::milliseconds timeout, const WakeEvent* wake = nullptr);

  bool UsesNotifications() const { return directory_wd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  // What the timer compares: whether the file is there, which file, its size and times.
  struct Look {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const Look& other) const;
  };
  struct Looks {
    Look file, wal;
    // The same, or different only by an empty write-ahead log made or removed.
    bool operator==(const Looks& other) const;
    // Written in the tick of the clock that `now` was read in (or later).
    bool WrittenSince(const timespec& now) const;
  };

  bool TakeNotifications();  // true when one of them was about the file
  // The files as they are now, and whether the look was made in the tick of a write.
  std::pair<Looks, bool> LookNow() const;
  bool LookedChanged();  // compares with the last look, and keeps the new one

  std::string path_;
  std::string directory_;
  std::string name_;
  std::string wal_name_;
  NotifyQueue queue_;
  int directory_wd_ = -1;
  Looks last_;
  bool last_untrusted_ = false;  // the last look was made in the tick of a write
};

}  // namespace quarnel
