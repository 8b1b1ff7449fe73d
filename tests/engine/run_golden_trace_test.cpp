// The whole trace of one short run, byte for byte: configuration report,
// seed line, parameter table, scales, the first state report, the new best
// lines, a state report after a reannealing point and the exit report.
//
// The expected text in golden/two_parameter_run.log was read line by line
// against the format of every block (format strings, blank lines, the order
// of the blocks) before it was taken as the reference; its numbers were
// checked where they can be worked out by hand: the scale
// c = -ln(1e-5) * exp(-ln(100) / 2) = 1.151293, the parameter temperatures
// exp(-c * sqrt(205)) = 6.935687e-08 at the reannealing point and
// exp(-c * sqrt(301)) = 2.115067e-09 at the end for the integer parameter
// (which reannealing leaves alone), the cost temperature
// 25.41809 * exp(-c * sqrt(99)) = 0.000269281, the cost index restarting
// at 0 and reaching 39 by the 139th acceptance, the forward-difference
// tangents 2 * (x - 1) + 0.001 * x and the curvature 2 of the real parameter.
// It guards against any change in what a run writes.
#include <string>

#include "run_test_harness.h"

namespace {

using run_harness::read_file;
using run_harness::RunFixture;

// The directory of this source file, where the expected traces live.
std::string golden_path(const std::string& name) {
  const std::string source = __FILE__;
  return source.substr(0, source.find_last_of('/') + 1) + "golden/" + name;
}

std::string replaced(std::string text, const std::string& placeholder, const std::string& value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

using GoldenTraceTest = RunFixture;

// Two parameters, one of them integer, the default options but for 300
// generated states, randflt from seed 696969.
TEST_F(GoldenTraceTest, ShortRunWritesTheReferenceTrace) {
  options.Limit_Acceptances = 1000;
  options.Limit_Generated = 300;
  use_parameters({-1, 1}, {-5.0, -5.0}, {5.0, 5.0}, {0.0, 0.0});
  const bool first_run_of_module = number_qox_open == 0 && qox_open == FALSE;

  run(run_harness::quadratic_cost);

  EXPECT_EQ(exit_status, NORMAL_EXIT);
  const std::string golden = read_file(golden_path("two_parameter_run.log"));
  ASSERT_FALSE(golden.empty()) << "missing " << golden_path("two_parameter_run.log");
  const std::string expected = replaced(golden, "@TRACE_PATH@", trace_path);
  const std::string text = trace();
  if (first_run_of_module) {
    EXPECT_EQ(text, expected);
  } else {
    // A module that has run before begins the trace with its count line.
    EXPECT_EQ(text.substr(text.find("\t\tMERIDOX")), expected);
  }
}

}  // namespace
