// The state report: exact text on small hand-built states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "qox.h"
#include "steps/state_report.h"
#include "test_support.h"

namespace {

using test_support::curvature_block;
using test_support::field12;
using test_support::read_file;
using test_support::report_row;

// Everything print_state reads, with small distinct values so that a field
// printed in the wrong place shows.
class StateReportTest : public ::testing::Test {
 protected:
  void use_parameters(long n) {
    number_parameters = n;
    parameter_minimum.assign(n, -10.0);
    parameter_maximum.assign(n, 10.0);
    tangents.assign(n, 0.0);
    temperatures.assign(n, 1.0);
    best_parameters.assign(n, 0.0);
    last_parameters.assign(n, 0.0);
    // Element k holds k, so a read from the wrong position shows its index.
    curvature.resize(n * n);
    for (long k = 0; k < n * n; ++k) curvature[k] = static_cast<double>(k);
    best_state = STATE{1.5, best_parameters.data()};
    last_state = STATE{2.0, last_parameters.data()};
  }

  void report(FILE* stream) { report(stream, curvature.data()); }

  void report(FILE* stream, double* curvature_matrix) {
    print_state(parameter_minimum.data(), parameter_maximum.data(), tangents.data(), curvature_matrix,
                &current_cost_temperature, temperatures.data(), &accepted_to_generated_ratio, &number_parameters,
                &curvature_flag, &number_accepted, &index_cost_acceptances, &number_generated,
                &number_invalid_generated_states, &last_state, &best_state, stream, &options);
  }

  std::string report() {
    test_support::TraceCapture trace;
    report(trace.stream());
    return trace.text();
  }

  // The four counter and cost lines and the column header that every report
  // starts with, for the values of this fixture.
  static std::string expected_head() { return test_support::report_head({7, "0.5", "0.25", 3, 40, 9, "1.5", "2"}); }

  char name[8] = "qox.log";
  USER_DEFINES options = test_support::default_options(name);
  long number_parameters = 0;
  std::vector<double> parameter_minimum, parameter_maximum, tangents, temperatures, curvature;
  std::vector<double> best_parameters, last_parameters;
  STATE best_state{}, last_state{};
  double current_cost_temperature = 0.5;
  double accepted_to_generated_ratio = 0.25;
  int curvature_flag = TRUE;
  long number_accepted = 9;
  long index_cost_acceptances = 7;
  long number_generated = 40;
  long number_invalid_generated_states = 3;
};

TEST_F(StateReportTest, TwoParametersWithCurvatureBlock) {
  use_parameters(2);
  best_parameters = {1.0, -2.0};
  temperatures = {0.125, 1.0e-18};
  tangents = {3.0, std::nan("")};
  EXPECT_EQ(report(), expected_head() + report_row(0, "1", "0.125", "3") + report_row(1, "-2", "1e-18", "nan") +
                          curvature_block(0, 1, "0", "1", "3") + "\n");
}

TEST_F(StateReportTest, FixedParameterHasItsRowButNoCurvature) {
  use_parameters(3);
  parameter_minimum[1] = 4.0;
  parameter_maximum[1] = 4.0;
  best_parameters = {0.5, 4.0, -0.5};
  // Row 2 reads positions 2 + 0*3 = 2 and 2 + 2*3 = 8; the fixed row and
  // column (positions 1, 3, 4, 5, 7) never appear.
  EXPECT_EQ(report(), expected_head() + report_row(0, "0.5", "1", "0") + report_row(1, "4", "1", "0") +
                          report_row(2, "-0.5", "1", "0") + curvature_block(0, 2, "0", "2", "8") + "\n");
}

TEST_F(StateReportTest, BoundsCloserThanTheThresholdMakeAParameterFixed) {
  use_parameters(2);
  // 1e-19 apart is fixed; exactly 1e-18 apart is not (the test is strict).
  parameter_minimum = {0.0, 0.0};
  parameter_maximum = {1.0e-19, 1.0e-18};
  const std::string text = report();
  EXPECT_EQ(text.find("curvature[0]"), std::string::npos);
  EXPECT_EQ(text.find("curvature[1][0]"), std::string::npos);
  EXPECT_NE(text.find("curvature[1][1] = " + field12("3") + "\n"), std::string::npos);
}

TEST_F(StateReportTest, NoParametersWritesHeadOnlyAndFlushes) {
  use_parameters(0);
  // A real file read back through a second handle shows the flush.
  const std::string path = ::testing::TempDir() + "state_report_flush.txt";
  FILE* stream = std::fopen(path.c_str(), "w");
  ASSERT_NE(stream, nullptr);
  report(stream);
  const std::string text = read_file(path);
  std::fclose(stream);
  std::remove(path.c_str());
  EXPECT_EQ(text, expected_head() + "\n");
}

// A caller that asks for no curvature may pass no matrix. Curvature_0 -1,
// set in the record during the run, still asks for the block: with no
// matrix the report has none, and the flag is settled as usual.
TEST_F(StateReportTest, NoCurvatureMatrixNoBlockWhateverTheRecordAsks) {
  use_parameters(1);
  options.Curvature_0 = -1;
  curvature_flag = FALSE;
  test_support::TraceCapture trace;
  report(trace.stream(), nullptr);
  EXPECT_EQ(trace.text(), expected_head() + report_row(0, "0", "1", "0") + "\n");
  EXPECT_EQ(curvature_flag, TRUE);
}

TEST_F(StateReportTest, ReportWithLineEndIsTheReportAndOneMoreLineEndFlushed) {
  use_parameters(3);
  parameter_minimum[1] = parameter_maximum[1];
  const std::string plain = report();
  const int flag_after_plain = curvature_flag;
  curvature_flag = TRUE;
  const std::string path = ::testing::TempDir() + "state_report_line_end.txt";
  FILE* stream = std::fopen(path.c_str(), "w");
  ASSERT_NE(stream, nullptr);
  const StateReport inputs{parameter_minimum.data(),
                           parameter_maximum.data(),
                           tangents.data(),
                           curvature.data(),
                           &current_cost_temperature,
                           temperatures.data(),
                           &accepted_to_generated_ratio,
                           &number_parameters,
                           &number_accepted,
                           &index_cost_acceptances,
                           &number_generated,
                           &number_invalid_generated_states,
                           &last_state,
                           &best_state};
  report_state(inputs, &curvature_flag, stream, &options, true);
  const std::string text = read_file(path);
  std::fclose(stream);
  std::remove(path.c_str());
  EXPECT_EQ(text, plain + "\n");
  EXPECT_EQ(curvature_flag, flag_after_plain);
}

// How Curvature_0 and the caller's flag decide the curvature block, and what
// the caller's flag holds afterwards.
struct CurvatureFlagCase {
  int curvature_0;
  int flag_in;
  bool block_written;
  int flag_out;
};

std::ostream& operator<<(std::ostream& out, const CurvatureFlagCase& c) {
  return out << "Curvature_0 " << c.curvature_0 << ", flag " << c.flag_in;
}

class CurvatureFlagTest : public StateReportTest, public ::testing::WithParamInterface<CurvatureFlagCase> {};

TEST_P(CurvatureFlagTest, DecidesTheBlock) {
  const CurvatureFlagCase& c = GetParam();
  use_parameters(1);
  options.Curvature_0 = c.curvature_0;
  curvature_flag = c.flag_in;
  const std::string text = report();
  EXPECT_EQ(text.find("curvature[0][0] = ") != std::string::npos, c.block_written);
  EXPECT_EQ(curvature_flag, c.flag_out);
}

INSTANTIATE_TEST_SUITE_P(StateReport, CurvatureFlagTest,
                         ::testing::Values(CurvatureFlagCase{TRUE, TRUE, false, FALSE},
                                           CurvatureFlagCase{TRUE, FALSE, false, FALSE},
                                           CurvatureFlagCase{-1, FALSE, true, TRUE},
                                           CurvatureFlagCase{-1, TRUE, true, TRUE},
                                           CurvatureFlagCase{FALSE, TRUE, true, TRUE},
                                           CurvatureFlagCase{FALSE, FALSE, false, FALSE},
                                           // only exactly TRUE asks for the block
                                           CurvatureFlagCase{FALSE, -1, false, -1},
                                           CurvatureFlagCase{FALSE, 2, false, 2},
                                           // other Curvature_0 values leave the caller's choice
                                           CurvatureFlagCase{7, TRUE, true, TRUE},
                                           CurvatureFlagCase{7, FALSE, false, FALSE}),
                         [](const ::testing::TestParamInfo<CurvatureFlagCase>& info) {
                           return "Curvature0_" + test_support::signed_name(info.param.curvature_0) + "_Flag_" +
                                  test_support::signed_name(info.param.flag_in);
                         });

}  // namespace
