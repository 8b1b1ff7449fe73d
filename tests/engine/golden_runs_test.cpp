// Every golden run, rerun and compared byte for byte with its stored trace
// and outputs (tests/golden/runs/). The files guard against any change in
// what a run writes or returns; scripts/regenerate_golden_runs.sh rewrites
// them after a deliberate change.
//
// two_parameter_run.log was read line by line against the format of every
// block before it was taken as the reference; its numbers were checked
// where they can be worked out by hand: the scale
// c = -ln(1e-5) * exp(-ln(100) / 2) = 1.151293, the parameter temperatures
// exp(-c * sqrt(205)) = 6.935687e-08 at the reannealing point and
// exp(-c * sqrt(301)) = 2.115067e-09 at the end for the integer parameter
// (which reannealing leaves alone), the cost temperature
// 25.41809 * exp(-c * sqrt(99)) = 0.000269281, the cost index restarting
// at 0 and reaching 39 by the 139th acceptance, the forward-difference
// tangents 2 * (x - 1) + 0.001 * x and the curvature 2 of the real parameter.
// The other runs were spot-checked against the formats of their blocks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "golden_runs.h"
#include "test_support.h"

namespace golden {
void PrintTo(const GoldenRun& run, std::ostream* out) { *out << run.name << ": " << run.description; }
}  // namespace golden

namespace {

std::string stored(const std::string& name) { return test_support::read_file(golden::golden_directory() + name); }

class GoldenRunTest : public ::testing::TestWithParam<golden::GoldenRun> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlin_golden_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    directory_ = made;
  }
  void TearDown() override { rmdir(directory_.c_str()); }
  std::string directory_;
};

TEST_P(GoldenRunTest, TraceAndOutputsAreByteIdentical) {
  const golden::GoldenRun& run = GetParam();
  const std::string expected_trace = stored(std::string(run.name) + ".log");
  const std::string expected_outputs = stored(std::string(run.name) + ".outputs");
  ASSERT_FALSE(expected_trace.empty()) << "missing " << run.name << ".log";
  ASSERT_FALSE(expected_outputs.empty()) << "missing " << run.name << ".outputs";

  const golden::GoldenOutcome outcome = golden::perform_golden_run(run, directory_);
  EXPECT_EQ(outcome.outputs, expected_outputs);
  EXPECT_EQ(outcome.trace, expected_trace);
}

INSTANTIATE_TEST_SUITE_P(GoldenRuns, GoldenRunTest, ::testing::ValuesIn(golden::golden_runs()),
                         [](const ::testing::TestParamInfo<golden::GoldenRun>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
