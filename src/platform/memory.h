// Free dynamic memory. There is no DOS ceiling on POSIX: the system gauge reports plenty.
// Tests hand the widgets a gauge set low to reach the out-of-memory paths.
#pragma once

#include <cstddef>

namespace quarnel {

// What a program of ours says on standard error, after "quarnel: ", when memory runs out.
inline constexpr const char* kOutOfMemoryText = "memory ran out";

class MemoryGauge {
 public:
  virtual ~MemoryGauge() = default;
  // The size of the largest free block of dynamic memory, in bytes.
  virtual std::size_t LargestFreeBlock() const { return std::size_t{1} << 30; }
};

class FixedMemoryGauge : public MemoryGauge {
 public:
  explicit FixedMemoryGauge(std::size_t bytes) : bytes_(bytes) {}
  std::size_t LargestFreeBlock() const override { return bytes_; }
  void Set(std::size_t bytes) { bytes_ = bytes; }

 private:
  std::size_t bytes_;
};

}  // namespace quarnel
