// Checked calls on a plain file descriptor, shared by the record files and the whole-file
// writers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quarnel {

// Writes every byte from the descriptor's current position; a failure throws RuntimeError
// naming `name` (a write of nothing at all is a full disk, error 101).
void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::string& name);

// close(2) with its error: 0, or the errno of a failed close. After EINTR the descriptor is
// gone on Linux, so that is no failure and must not be retried.
int CloseChecked(int fd);

}  // namespace quarnel
