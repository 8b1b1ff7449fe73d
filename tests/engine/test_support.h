// Small fixtures shared by the engine's tests.
#ifndef VORLIN_TEST_SUPPORT_H
#define VORLIN_TEST_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>

#include "option_rows.h"
#include "qox.h"

namespace test_support {

// A number as "%*.*g" with G_FIELD 12 shows it: right-justified in 12 columns.
inline std::string field12(const std::string& digits) { return std::string(12 - digits.size(), ' ') + digits; }

// A FILE* whose text can be read back: the trace of a test.
class TraceCapture {
 public:
  TraceCapture() { stream_ = open_memstream(&buffer_, &size_); }
  ~TraceCapture() {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(buffer_);
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  FILE* stream() const { return stream_; }
  std::string text() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  FILE* stream_ = nullptr;
};

// A random generator that returns chosen uniforms, one per call, so that a
// test controls every draw. Running out of values is a test failure.
class ScriptedRandom {
 public:
  static void script(std::deque<double> values) {
    values_() = std::move(values);
    calls_() = 0;
  }
  static double next(long* seed) {
    ++calls_();
    if (seed != nullptr) ++*seed;
    if (values_().empty()) throw std::runtime_error("ScriptedRandom: no values left");
    const double value = values_().front();
    values_().pop_front();
    return value;
  }
  static long calls() { return calls_(); }
  static std::size_t remaining() { return values_().size(); }

 private:
  static std::deque<double>& values_() {
    static std::deque<double> values;
    return values;
  }
  static long& calls_() {
    static long calls = 0;
    return calls;
  }
};

// The options record as the gateway's defaults leave it (from its option
// table), with the trace destination name given.
inline USER_DEFINES default_options(char* qox_out_file) {
  USER_DEFINES options{};
  gateway::GatewaySettings settings;
  gateway::write_option_defaults(settings, options);  // no name buffer: none is written
  options.Qox_Out_File = qox_out_file;
  return options;
}

}  // namespace test_support

#endif
