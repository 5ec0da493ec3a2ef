#include "platform/file_lock.h"

#include <time.h>

#include <cerrno>

namespace quarnel {

void RealPause(int milliseconds) {
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool LockWithin(RecordFile& file, LockKind kind, const LockPause& pause, int wait_ms) {
  for (int waited = 0;; waited += kLockPollMs) {
    if (file.TryLock(kind)) return true;
    if (waited >= wait_ms) return false;
    pause(kLockPollMs);
  }
}

bool OpenLocked(RecordFile& file, const std::string& name, LockKind kind, const LockPause& pause,
                int wait_ms) {
  file.Open(name);
  if (LockWithin(file, kind, pause, wait_ms)) return true;
  file.Close();
  return false;
}

FileLock::FileLock(RecordFile& file, LockKind kind, const LockPause& pause, int wait_ms) {
  if (LockWithin(file, kind, pause, wait_ms)) file_ = &file;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

void FileLock::Release() noexcept {
  if (file_ != nullptr) file_->Unlock();
  file_ = nullptr;
}

}  // namespace quarnel
