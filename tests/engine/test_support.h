// Small fixtures shared by the engine's tests.
#ifndef VORLIN_TEST_SUPPORT_H
#define VORLIN_TEST_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "option_rows.h"
#include "qox.h"

namespace test_support {

// A number as "%*.*g" with G_FIELD 12 shows it: right-justified in 12 columns.
inline std::string field12(const std::string& digits) { return std::string(12 - digits.size(), ' ') + digits; }

// A value for a test name, which may hold letters, digits and underscores
// only: -3 is "minus3".
inline std::string signed_name(long value) {
  return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value);
}

// The whole content of a file, read through a handle of its own.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of a state report, with its numbers given as printed.
struct ReportHead {
  long index_cost_acceptances;
  std::string cost_temperature, accepted_to_generated_ratio;
  long invalid, generated, accepted;
  std::string best_cost, last_cost;
};

// The counter and cost lines and the column header that start every report.
inline std::string report_head(const ReportHead& h) {
  return "\n"
         "*index_cost_acceptances = " + std::to_string(h.index_cost_acceptances) +
         ", *current_cost_temperature = " + field12(h.cost_temperature) + "\n"
         "*accepted_to_generated_ratio = " + field12(h.accepted_to_generated_ratio) +
         ", *number_invalid... = " + std::to_string(h.invalid) + "\n"
         "*number_generated = " + std::to_string(h.generated) + ", *number_accepted = " + std::to_string(h.accepted) +
         "\n"
         "best...->cost = " + field12(h.best_cost) + ", last...->cost = " + field12(h.last_cost) + "\n"
         "index_v  best...->parameter current_parameter_temp\ttangent\n";
}

// One row of the parameter table: index, best value, temperature, tangent.
inline std::string report_row(int index, const std::string& best, const std::string& temperature,
                              const std::string& tangent) {
  return std::to_string(index) + "\t" + field12(best) + "\t\t" + field12(temperature) + "\t" + field12(tangent) +
         "\n";
}

// One entry of the curvature block; an entry below the diagonal names its
// mirror image too.
inline std::string curvature_entry(int i, int j, const std::string& value) {
  const std::string entry = "curvature[" + std::to_string(i) + "][" + std::to_string(j) + "] = " + field12(value);
  if (i == j) return entry + "\n";
  return entry + " \t = curvature[" + std::to_string(j) + "][" + std::to_string(i) + "]\n";
}

// The curvature block of two parameters i < j (every other one fixed): each
// row after a blank line, the lower triangle only.
inline std::string curvature_block(int i, int j, const std::string& ii, const std::string& ji, const std::string& jj) {
  return "\n" + curvature_entry(i, i, ii) + "\n" + curvature_entry(j, i, ji) + curvature_entry(j, j, jj);
}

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
