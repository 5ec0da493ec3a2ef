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

extern "C" {

double quarnel_sqlite_acos(double x);
double quarnel_sqlite_acosh(double x);
double quarnel_sqlite_asin(double x);
double quarnel_sqlite_asinh(double x);
double quarnel_sqlite_atan(double x);
double quarnel_sqlite_atan2(double x, double y);
double quarnel_sqlite_atanh(double x);
double quarnel_sqlite_cos(double x);
double quarnel_sqlite_cosh(double x);
double quarnel_sqlite_exp(double x);
double quarnel_sqlite_fmod(double x, double y);
double quarnel_sqlite_log(double x);
double quarnel_sqlite_pow(double x, double y);
double quarnel_sqlite_sin(double x);
double quarnel_sqlite_sinh(double x);
double quarnel_sqlite_sqrt(double x);
double quarnel_sqlite_tan(double x);
double quarnel_sqlite_tanh(double x);
double quarnel_sqlite_trunc(double x);

double quarnel_sqlite_acos(double x) {
  static const auto call = quarnel::MathCall<double(double)>("acos");
  return call(x);
}

double quarnel_sqlite_acosh(double x) {
  static const auto call = quarnel::MathCall<double(double)>("acosh");
  return call(x);
}

double quarnel_sqlite_asin(double x) {
  static const auto call = quarnel::MathCall<double(double)>("asin");
  return call(x);
}

double quarnel_sqlite_asinh(double x) {
  static const auto call = quarnel::MathCall<double(double)>("asinh");
  return call(x);
}

double quarnel_sqlite_atan(double x) {
  static const auto call = quarnel::MathCall<double(double)>("atan");
  return call(x);
}

double quarnel_sqlite_atan2(double x, double y) {
  static const auto call = quarnel::MathCall<double(double, double)>("atan2");
  return call(x, y);
}

double quarnel_sqlite_atanh(double x) {
  static const auto call = quarnel::MathCall<double(double)>("atanh");
  return call(x);
}

double quarnel_sqlite_cos(double x) {
  static const auto call = quarnel::MathCall<double(double)>("cos");
  return call(x);
}

double quarnel_sqlite_cosh(double x) {
  static const auto call = quarnel::MathCall<double(double)>("cosh");
  return call(x);
}

double quarnel_sqlite_exp(double x) {
  static const auto call = quarnel::MathCall<double(double)>("exp");
  return call(x);
}

double quarnel_sqlite_fmod(double x, double y) {
  static const auto call = quarnel::MathCall<double(double, double)>("fmod");
  return call(x, y);
}

double quarnel_sqlite_log(double x) {
  static const auto call = quarnel::MathCall<double(double)>("log");
  return call(x);
}

double quarnel_sqlite_pow(double x, double y) {
  static const auto call = quarnel::MathCall<double(double, double)>("pow");
  return call(x, y);
}

double quarnel_sqlite_sin(double x) {
  static const auto call = quarnel::MathCall<double(double)>("sin");
  return call(x);
}

double quarnel_sqlite_sinh(double x) {
  static const auto call = quarnel::MathCall<double(double)>("sinh");
  return call(x);
}

double quarnel_sqlite_sqrt(double x) {
  static const auto call = quarnel::MathCall<double(double)>("sqrt");
  return call(x);
}

double quarnel_sqlite_tan(double x) {
  static const auto call = quarnel::MathCall<double(double)>("tan");
  return call(x);
}

double quarnel_sqlite_tanh(double x) {
  static const auto call = quarnel::MathCall<double(double)>("tanh");
  return call(x);
}

double quarnel_sqlite_trunc(double x) {
  static const auto call = quarnel::MathCall<double(double)>("trunc");
  return call(x);
}

}  // extern "C"
