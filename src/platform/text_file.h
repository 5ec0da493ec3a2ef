// Text files read line by line, read-only, through a large buffer. A line ends at a
// carriage return, a carriage return and line feed together, or a line feed alone;
// character 26 ends the file; a line keeps at most its first 255 characters. Reading after
// the end is no error: every further read yields an empty line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

class TextFile {
 public:
  static constexpr std::size_t kMaxLine = 255;

  static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

  TextFile();
  // A buffer of another size (at least 1 byte): tests use small ones to reach the buffer's
  // edges with small files.
  explicit TextFile(std::size_t buffer_size);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Throws RuntimeError when the file cannot be opened.
  void Open(const std::string& name);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // Back to the first line.
  void Rewind();
  // True when no character is left before the end of the file (or a character 26).
  bool Eof();
  // The next line, valid until the next call. Past the end: the empty line.
  std::string_view ReadLine();

 private:
  bool Fill();           // reads more into the buffer; false at the end of the file
  bool Available();      // fills the buffer when it is used up; false at the end
  void SkipPendingLf();  // drops the line feed that follows a line's carriage return
  std::size_t FindLineEnd();
  void Reset();

  int fd_ = -1;
  std::string name_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool at_end_ = false;      // the file has no more bytes, or a character 26 was met
  std::string line_;         // a line that crossed the buffer's end
  bool pending_lf_ = false;  // the last line ended with a carriage return
  // Where the next carriage return and line feed lie in the buffer (end_ when there is
  // none), so that each byte is scanned once however the file ends its lines.
  std::size_t next_cr_ = 0, next_lf_ = 0;
};

}  // namespace quarnel
