// The calls of SQLite's SQL math functions (acos() to trunc(), and fts5's ranking) into
// libm. They are the only calls into libm the program makes, and no query of the maps
// uses them; linked as they stand, they would make every process load libm at its start,
// about a tenth of a millisecond, as much as some commands' whole work. So the build
// renames them in its copy of SQLite's archive (sqlite_math.syms) to these, which open
// libm at the first call.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/shared_library.h"

namespace quarnel {
namespace {

// libm, opened at the first math call. glibc always has it; without it no answer can be
// right, and a call from inside SQLite cannot throw, so the process ends with the reason.
const SharedLibrary& Libm() {
  static const SharedLibrary libm = [] {
    std::string error;
    std::optional<SharedLibrary> opened = SharedLibrary::Open("libm.so.6", error);
    if (!opened) {
      std::fprintf(stderr, "quarnel: %s\n", error.c_str());
      std::abort();
    }
    return *opened;
  }();
  return libm;
}

template <typename Function>
Function* MathCall(const char* name) {
  std::string error;
  Function* call = Libm().Find<Function*>(name, error);
  if (call == nullptr) {
    std::fprintf(stderr, "quarnel: %s\n", error.c_str());
    std::abort();
  }
  return call;
}

}  // namespace
}  // namespace quarnel

// One forwarding call per function, each finding its libm function at its first call.
#define QUARNEL_MATH_CALL_1(name)                                      \
  double quarnel_sqlite_##name(double x);                              \
  double quarnel_sqlite_##name(double x) {                             \
    static const auto call = quarnel::MathCall<double(double)>(#name); \
    return call(x);                                                    \
  }
#define QUARNEL_MATH_CALL_2(name)                                              \
  double quarnel_sqlite_##name(double x, double y);                            \
  double quarnel_sqlite_##name(double x, double y) {                           \
    static const auto call = quarnel::MathCall<double(double, double)>(#name); \
    return call(x, y);                                                         \
  }

extern "C" {
QUARNEL_MATH_CALL_1(acos)
QUARNEL_MATH_CALL_1(acosh)
QUARNEL_MATH_CALL_1(asin)
QUARNEL_MATH_CALL_1(asinh)
QUARNEL_MATH_CALL_1(atan)
QUARNEL_MATH_CALL_2(atan2)
QUARNEL_MATH_CALL_1(atanh)
QUARNEL_MATH_CALL_1(cos)
QUARNEL_MATH_CALL_1(cosh)
QUARNEL_MATH_CALL_1(exp)
QUARNEL_MATH_CALL_2(fmod)
QUARNEL_MATH_CALL_1(log)
QUARNEL_MATH_CALL_2(pow)
QUARNEL_MATH_CALL_1(sin)
QUARNEL_MATH_CALL_1(sinh)
QUARNEL_MATH_CALL_1(sqrt)
QUARNEL_MATH_CALL_1(tan)
QUARNEL_MATH_CALL_1(tanh)
QUARNEL_MATH_CALL_1(trunc)
}  // extern "C"

#undef QUARNEL_MATH_CALL_1
#undef QUARNEL_MATH_CALL_2
