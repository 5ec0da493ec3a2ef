// Following a capture log while the terminal writes it, the way `tail -F` follows a file:
// the bytes as they arrive, in chunks of at most one buffer (memory stays the same however
// large the log grows), and what happened to the file under its name, so that the caller
// can start its reading over. A chunk ends wherever the writer's last write ended, in the
// middle of a line as often as not: the caller keeps an unfinished line (or display) until
// the rest arrives.
//
// The name may lead to a regular file or to a FIFO. A FIFO is read until its writer
// closes it, then the next writer is waited for (without spinning); its bytes follow on.
//
// Nothing here waits unless asked: Poll says what is new now, and the waits (Next for one
// log, WaitForLogs for several) block until the kernel tells of a change (inotify), or
// look again every kWatchPollInterval where it cannot, always bounded by a timeout and
// ended early by a WakeEvent. Failures other than a missing file are RuntimeErrors that
// carry the log's name.
//
// A truncation is known by the file being shorter than what was read; one that the
// writer has already written past again by the next look reads on as growth, as it does
// for tail.
//
// A program that follows several logs and writes what it learned in batches goes round:
// Poll each log for its events (a few chunks at a time, so that one busy log holds up
// neither the others nor the batch), write the batch when it is due, and once every log
// said kIdle, WaitForLogs until the next batch is due. kWoken (a signal's handler called
// Wake) ends the round after a last batch.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/notify_queue.h"
#include "platform/wake_event.h"

namespace quarnel {

enum class LogEvent {
  kIdle,          // nothing new now (Poll only)
  kData,          // new bytes, in Data()
  kTruncated,     // the file became shorter than what was read: it is read again from its start
  kReplaced,      // another file has the name now (rotated; removed and made again): read
                  // from its start
  kMissing,       // no file has the name (not yet, or no more): it is waited for
  kWriterClosed,  // a FIFO's writer closed it: the next writer's bytes follow on
  kTimeout,       // Next only: the time passed with nothing new
  kWoken,         // Next only: the wake-up was set
};

class LogFollower {
 public:
  static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

  struct Options {
    WatchMethod method = WatchMethod::kNotify;
    std::size_t buffer_size = kDefaultBufferSize;  // the largest chunk; at least 1
  };

  // Nothing is opened yet: the first Poll opens the log, or reports it missing.
  explicit LogFollower(std::string path);
  LogFollower(std::string path, Options options);
  ~LogFollower();
  LogFollower(const LogFollower&) = delete;
  LogFollower& operator=(const LogFollower&) = delete;

  // What is new now, without waiting. Call it until it says kIdle before waiting: the
  // waits look only for what happens after it. kMissing comes once each time the name is
  // found empty; kReplaced comes only after a file was read under the name, so a log that
  // appears late starts with its kData. The bytes a file had before it was rotated or
  // removed come first, as kData, before kReplaced or kMissing.
  LogEvent Poll();

  // Poll, and while it says kIdle, wait for up to `timeout` in all.
  LogEvent Next(std::chrono::milliseconds timeout, const WakeEvent* wake = nullptr);

  // The bytes of the last kData, valid until the next Poll or Next.
  std::span<const std::uint8_t> Data() const { return {buffer_.get(), data_size_}; }
  // The bytes of the open file handed out so far (of a FIFO, since the follower opened it).
  std::uint64_t Offset() const { return offset_; }
  bool IsOpen() const { return fd_ >= 0; }
  bool IsFifo() const { return fifo_; }
  // False when looking every kWatchPollInterval: asked for, or no notifications to be had.
  bool UsesNotifications() const { return queue_.IsOpen(); }
  const std::string& path() const { return path_; }

 private:
  friend WaitResult WaitForLogs(std::span<LogFollower* const> logs,
                                std::chrono::milliseconds timeout, const WakeEvent* wake);

  LogEvent OpenOrMissing();
  LogEvent ReadMore();
  LogEvent CheckName();
  LogEvent WriterGone();
  void CloseFile() noexcept;
  void WatchDirectory();
  void WatchFile();
  // Whether a wait must look again on the timer: no notifications, or none for the
  // directory or the open file.
  bool NeedsTimer() const;

  std::string path_;
  std::string directory_;
  std::size_t capacity_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t data_size_ = 0;
  NotifyQueue queue_;
  int directory_wd_ = -1;
  int file_wd_ = -1;
  int fd_ = -1;
  bool fifo_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::uint64_t offset_ = 0;
  bool read_a_file_ = false;  // a file was opened under the name before
  bool missing_reported_ = false;
};

// Waits until one of the logs may have something new, for up to `timeout`: kReady then
// (also when the timer of a log without notifications came round), and the caller Polls
// every log until it says kIdle.
WaitResult WaitForLogs(std::span<LogFollower* const> logs, std::chrono::milliseconds timeout,
                       const WakeEvent* wake = nullptr);

}  // namespace quarnel
