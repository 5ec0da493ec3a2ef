#include "platform/shared_library.h"

#include <dlfcn.h>

namespace quarnel {

namespace {

std::string LoaderError(const std::string& fallback) {
  const char* text = dlerror();
  return text != nullptr ? std::string(text) : fallback;
}

}  // namespace

std::optional<SharedLibrary> SharedLibrary::Open(const std::string& file_name, std::string& error) {
  void* handle = dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = LoaderError(file_name + ": cannot be opened");
    return std::nullopt;
  }
  return SharedLibrary(handle);
}

void* SharedLibrary::Symbol(const std::string& name, std::string& error) const {
  dlerror();  // a symbol's value may be null, so only dlerror tells a missing one apart
  void* address = dlsym(handle_, name.c_str());
  const char* text = dlerror();
  if (text != nullptr) {
    error = text;
    return nullptr;
  }
  if (address == nullptr) error = name + ": null symbol";
  return address;
}

}  // namespace quarnel
