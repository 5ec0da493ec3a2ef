// Waiting for the advisory lock of a record file that another program holds: a try now and
// again after each short pause, about two seconds in all. The pause is the caller's (the
// screen's, so that tests run in virtual time; RealPause for the command-line tools), and
// FileLock lets go of the lock when it goes out of scope.
#pragma once

#include <functional>
#include <string>

#include "platform/record_file.h"

namespace quarnel {

using LockPause = std::function<void(int milliseconds)>;

inline constexpr int kLockWaitMs = 2000;
inline constexpr int kLockPollMs = 100;

// Sleeps for real.
void RealPause(int milliseconds);

// The lock, tried at once and then after each pause of kLockPollMs until wait_ms have
// passed; false when another program held it all that time.
bool LockWithin(RecordFile& file, LockKind kind, const LockPause& pause, int wait_ms = kLockWaitMs);

// Opens `name` and takes its lock within the wait. False when another program holds it:
// the file is closed again then. A file that cannot be opened is a RuntimeError.
bool OpenLocked(RecordFile& file, const std::string& name, LockKind kind,
                const LockPause& pause = RealPause, int wait_ms = kLockWaitMs);

// A lock held on an open record file until the guard goes (or Release). The file must
// outlive the guard; a file closed meanwhile has let go of its lock already.
class FileLock {
 public:
  FileLock() = default;
  // Takes the lock within the wait; held() tells whether it was had.
  FileLock(RecordFile& file, LockKind kind, const LockPause& pause, int wait_ms = kLockWaitMs);
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return file_ != nullptr; }
  void Release() noexcept;

 private:
  RecordFile* file_ = nullptr;
};

}  // namespace quarnel
