#include "capture/log_follow_loop.h"

#include <algorithm>
#include <stdexcept>

namespace quarnel {

FollowedLog::FollowedLog(const std::string& log_path, const FollowOptions& options)
    : path(log_path),
      follower(log_path, LogFollower::Options{options.method, options.buffer_size}) {
  contents.emplace_back();
}

void FollowedLog::EndContent() {
  if (contents.back().BytesFed() == 0 && !contents.back().Finished()) return;
  contents.back().Finish();
  contents.emplace_back();
  held_back = 0;
}

bool FollowedLog::HasNewLines() const {
  return contents.size() > 1 || contents.back().Waiting() > held_back ||
         (contents.back().Finished() && contents.back().Waiting() > 0);
}

LogFollowLoop::LogFollowLoop(const std::vector<std::string>& logs, FollowMerger& merger,
                             FollowOptions options)
    : merger_(merger), options_(std::move(options)) {
  if (logs.empty()) throw std::invalid_argument("follow: no log to follow");
  for (const std::string& path : logs)
    logs_.push_back(std::make_unique<FollowedLog>(path, options_));
  last_batch_ = Now() - options_.batch_interval;
}

LogFollowLoop::~LogFollowLoop() = default;

FollowOptions::Clock::time_point LogFollowLoop::Now() const {
  return options_.clock ? options_.clock() : FollowOptions::Clock::now();
}

bool LogFollowLoop::ReadLog(FollowedLog& log) {
  bool happened = false;
  for (std::size_t chunk = 0; chunk < options_.chunks_per_step; ++chunk) {
    if (log.waiting_bytes >= options_.most_waiting_bytes) break;
    switch (log.follower.Poll()) {
      case LogEvent::kIdle:
        return happened;
      case LogEvent::kData: {
        const auto data = log.follower.Data();
        log.contents.back().Feed(data);
        log.waiting_bytes += data.size();
        break;
      }
      case LogEvent::kTruncated:
      case LogEvent::kReplaced:
      case LogEvent::kMissing:
        log.EndContent();
        break;
      case LogEvent::kWriterClosed:  // the next writer's bytes follow on
      case LogEvent::kTimeout:
      case LogEvent::kWoken:
        break;
    }
    happened = true;
  }
  return happened;
}

bool LogFollowLoop::HasNewLines() const {
  return std::any_of(logs_.begin(), logs_.end(),
                     [](const std::unique_ptr<FollowedLog>& log) { return log->HasNewLines(); });
}

bool LogFollowLoop::DisplayArrived() const {
  return std::any_of(logs_.begin(), logs_.end(),
                     [](const std::unique_ptr<FollowedLog>& log) { return log->display_ready; });
}

bool LogFollowLoop::IntervalPassed(FollowOptions::Clock::time_point now) const {
  return now - last_batch_ >= options_.batch_interval;
}

// A display that has all its lines is merged at once, but only once between two batches
// that the interval brought: a log that grows fast is merged in batches of the interval.
bool LogFollowLoop::BatchDue(FollowOptions::Clock::time_point now) const {
  return HasNewLines() && (IntervalPassed(now) || (!early_batch_ && DisplayArrived()));
}

std::chrono::milliseconds LogFollowLoop::UntilDue(std::chrono::milliseconds timeout) const {
  if (!HasNewLines()) return timeout;
  if (!early_batch_ && DisplayArrived()) return std::chrono::milliseconds{0};
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(last_batch_ + options_.batch_interval - Now());
  return std::clamp(left, std::chrono::milliseconds{0}, timeout);
}

FollowBatch LogFollowLoop::Batch(bool wait) {
  const FollowOptions::Clock::time_point now = Now();
  early_batch_ = !IntervalPassed(now);
  last_batch_ = now;
  const FollowBatch batch = merger_.Merge(logs_, wait);
  lock_busy_ = !batch.Written;
  if (!batch.Written) return batch;
  for (const std::unique_ptr<FollowedLog>& log : logs_) {
    log->held_back = log->contents.back().Waiting();
    log->waiting_bytes = 0;
    log->looked = 0;
    log->display_ready = false;
  }
  ++batches_;
  return batch;
}

FollowStep LogFollowLoop::Stop() {
  if (stopped_) return FollowStep::kStopped;
  for (const std::unique_ptr<FollowedLog>& log : logs_) {
    // Read to the current end, merged in batches as they fill.
    for (;;) {
      if (log->waiting_bytes >= options_.most_waiting_bytes) Batch(true);
      if (!ReadLog(*log)) break;
    }
    log->contents.back().Finish();
  }
  Batch(true);
  stopped_ = true;
  return FollowStep::kStopped;
}

FollowStep LogFollowLoop::Step(std::chrono::milliseconds timeout, const WakeEvent* wake) {
  if (stopped_ || (wake != nullptr && wake->IsSet())) return Stop();
  bool worked = false;
  for (const std::unique_ptr<FollowedLog>& log : logs_) {
    worked = ReadLog(*log) || worked;
    log->display_ready =
        merger_.DisplayArrived(log->contents.back(), log->looked) || log->display_ready;
  }
  if (BatchDue(Now())) {
    worked = Batch(false).Written || worked;
  }
  if (worked) return FollowStep::kWorked;
  // A log whose lines wait for the database is not read, so its changes are no reason to
  // wake: then only the batch's time is waited for.
  const bool full =
      std::any_of(logs_.begin(), logs_.end(), [&](const std::unique_ptr<FollowedLog>& log) {
        return log->waiting_bytes >= options_.most_waiting_bytes;
      });
  std::vector<LogFollower*> followers;
  followers.reserve(logs_.size());
  for (const std::unique_ptr<FollowedLog>& log : logs_) followers.push_back(&log->follower);
  const WaitResult result = full ? WaitReadable({}, UntilDue(timeout), wake)
                                 : WaitForLogs(followers, UntilDue(timeout), wake);
  if (result == WaitResult::kWoken) return Stop();
  return FollowStep::kIdle;
}

}  // namespace quarnel
