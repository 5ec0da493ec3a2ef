// Shared libraries opened while the program runs rather than at its start: a library that
// only one command needs then costs the other commands nothing. A library, once open, stays
// open for the life of the process (what it loads in turn may keep pointers into it).
#pragma once

#include <optional>
#include <string>

namespace quarnel {

class SharedLibrary {
 public:
  // Opens the library by its file name as the dynamic loader looks it up ("libz.so.1"),
  // binding all its symbols now; nullopt with the loader's reason in `error` when it cannot.
  static std::optional<SharedLibrary> Open(const std::string& file_name, std::string& error);

  // The address of the symbol, or nullptr with the loader's reason in `error`.
  void* Symbol(const std::string& name, std::string& error) const;

  // The symbol as a pointer of the caller's type (a function's or a variable's).
  template <typename Pointer>
  Pointer Find(const std::string& name, std::string& error) const {
    return reinterpret_cast<Pointer>(Symbol(name, error));
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace quarnel
