// Exit processing: which steps each exit status takes, the exact exit
// report, and what the caller finds in its vectors and options afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "qox.h"
#include "steps/exit_processing.h"
#include "test_support.h"

namespace {

using test_support::curvature_block;
using test_support::field12;
using test_support::report_row;
using test_support::signed_name;

// The cost the final derivatives evaluate: x0^2 + x1^2, counting its calls.
// In failing mode it returns NaN away from x0 = 1, so the first difference
// point along parameter 0 fails.
struct QuadraticCost {
  // The cost is handed over as a plain function pointer with no context, so the count and the
  // failure switch have to be static. They outlive a single test; the fixture's constructor resets
  // both.
  static inline long evaluations = 0;
  static inline bool fail_off_best = false;

  static double cost(double* x, double*, double*, double*, double*, long*, int*, int*, int*, USER_DEFINES*) {
    // Counted before the NaN branch, so a failing call counts too. The failed-derivatives test
    // relies on this when it expects 2: one good call at the best point and one failing call.
    ++evaluations;
    // The exact comparison works because the best point stores the literal 1.0. A step along
    // parameter 1 leaves x[0] at 1.0 and would still pass; only a move along parameter 0 gives
    // NaN.
    if (fail_off_best && x[0] != 1.0) return std::nan("");
    return x[0] * x[0] + x[1] * x[1];
  }
};

// Two parameters in [-10, 10], the best state at (1, 0) with its true cost 1,
// and a run's counters with distinct values so that each printed number
// shows where it came from.
class ExitProcessingTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so this is where the static counter and
  // switch lose what an earlier test left in them.
  ExitProcessingTest() {
    QuadraticCost::evaluations = 0;
    QuadraticCost::fail_off_best = false;
    options.Locate_Cost = LOCATE_NEW_GENERATED_STATE;
    options.Sequential_Parameters = 1;  // where the generator left it
    // These are the run's totals, 20 and 50. They differ from the counts saved with the best
    // state, 12 and 30, so a test can tell whether the exit replaced them.
    options.N_Accepted = 20;
    options.N_Generated = 50;
  }

  // Runs qox_exit into the given stream and returns its result.
  int run_exit(FILE* stream) {
    // Each data() pointer is taken at the time of the call, so a test may resize the vectors
    // beforehand. The outputs land directly in the fixture's fields, where the tests then check
    // them.
    return qox_exit(QuadraticCost::cost, &final_cost, parameter_initial_final.data(), parameter_minimum.data(),
                    parameter_maximum.data(), tangents.data(), curvature.data(), &maximum_tangent,
                    &current_cost_temperature, initial_temperatures.data(), current_temperatures.data(),
                    &accepted_to_generated_ratio, &number_parameters, parameter_type.data(), &valid_flag,
                    &exit_status, &index_exit_v, &start_sequence, &number_accepted, &best_number_accepted_saved,
                    &index_cost_acceptances, &number_generated, &number_invalid_generated_states,
                    index_parameter_generations.data(), &best_number_generated_saved, &current_state, &last_state,
                    &best_state, stream, &options);
  }

  // Runs qox_exit with the given exit status and returns the trace.
  std::string run_exit_with(int status) {
    exit_status = status;
    test_support::TraceCapture trace;
    // EXPECT rather than ASSERT: the ASSERT macros return without a value, which does not compile
    // in a function returning a string.
    EXPECT_EQ(run_exit(trace.stream()), 0);
    return trace.text();
  }

  // The state report's head for this fixture, before the parameter rows.
  static std::string report_head(const std::string& best_cost) {
    // The literals repeat the fixture's defaults: 5 cost acceptances, cost temperature 0.0625,
    // ratio 0.5, 2 invalid, 50 generated, 20 accepted and the last state's cost 4. Changing one of
    // those fields means changing it here too; only the best cost can vary by test.
    return test_support::report_head({5, "0.0625", "0.5", 2, 50, 20, best_cost, "4"});
  }

  // Seven characters and the terminator fill the array exactly. It must stay declared before
  // options, whose initializer uses it, because members are initialized in declaration order.
  char name[8] = "qox.log";
  USER_DEFINES options = test_support::default_options(name);
  long number_parameters = 2;
  // Neither -7 appears in the best state (1, 0), so a test that finds the best parameters here
  // knows that the exit wrote them. final_cost starts at -7 for the same check.
  std::vector<double> parameter_initial_final{-7.0, -7.0};
  std::vector<double> parameter_minimum{-10.0, -10.0};
  std::vector<double> parameter_maximum{10.0, 10.0};
  // What the run left in the outputs: tangents and a curvature from an
  // earlier point.
  std::vector<double> tangents{0.25, 0.75};
  // Four different values reveal which entries are printed. A forced curvature block is expected
  // to show 9, 8 and 6, so of the two off-diagonal entries only the 8 appears.
  std::vector<double> curvature{9.0, 8.0, 7.0, 6.0};
  std::vector<double> initial_temperatures{1.0, 1.0};
  // Powers of two are exact in binary and print as short decimals, which keeps the expected text
  // free of rounding. The P_TEMP_TOO_SMALL line shows the second one, 0.5, because index_exit_v is
  // 1.
  std::vector<double> current_temperatures{0.125, 0.5};
  std::vector<int> parameter_type{-1, -1};
  std::vector<long> index_parameter_generations{3, 3};
  std::vector<double> best_parameters{1.0, 0.0};
  std::vector<double> last_parameters{2.0, 0.0};
  std::vector<double> scratch_parameters{0.0, 0.0};
  // The states hold raw pointers into the vectors above and own nothing. The vectors must
  // therefore be declared first, and a test that makes one reallocate has to set the state's
  // pointer again.
  STATE best_state{1.0, best_parameters.data()};
  // The cost agrees with the stored point: 2^2 + 0^2 = 4. It is the "4" at the end of the expected
  // report head.
  STATE last_state{4.0, last_parameters.data()};
  STATE current_state{0.0, scratch_parameters.data()};
  double final_cost = -7.0;
  double maximum_tangent = 0.0;
  double current_cost_temperature = 0.0625;
  double accepted_to_generated_ratio = 0.5;
  int valid_flag = TRUE;
  int exit_status = NORMAL_EXIT;
  long index_exit_v = 1;
  // The tests expect options.Sequential_Parameters to go from 1 to this same value, -1, during the
  // exit.
  long start_sequence = -1;
  long number_accepted = 20;
  // Paired with best_number_generated_saved: 12 and 30 are the counts expected in the closing
  // lines of the report and in options.N_Accepted and options.N_Generated, while the report head
  // shows the totals 20 and 50.
  long best_number_accepted_saved = 12;
  long index_cost_acceptances = 5;
  long number_generated = 50;
  long number_invalid_generated_states = 2;
  long best_number_generated_saved = 30;
};

// Matches anywhere in the text. Where position matters, the callers join neighbouring lines into
// one part, so that anything written between them makes the search fail.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What each exit status writes and whether it takes the final derivatives.
struct ExitStatusCase {
  int status;
  // The text expected directly before the location line, including the value line that the two
  // temperature exits add.
  const char* status_lines;
  bool derivatives;
  // Whether the state report and the closing cost and count lines are written. It is separate from
  // derivatives: exits 4 and 5 write the report but evaluate nothing.
  bool report;
};

// GoogleTest uses this operator to describe a failing case; without it the struct would be shown
// as raw bytes. It has to stay in the struct's namespace to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const ExitStatusCase& c) { return out << "exit status " << c.status; }

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ExitStatusTest : public ExitProcessingTest, public ::testing::WithParamInterface<ExitStatusCase> {};

TEST_P(ExitStatusTest, TakesItsStepsAndHandsBackTheBestState) {
  const ExitStatusCase& c = GetParam();
  // 12 is neither the fixture's default 2 nor the 5 set for the final derivatives, so the result
  // shows whether the exit kept the caller's location or replaced it.
  options.Locate_Cost = LOCATE_STATE_AFTER_BEST;
  const std::string text = run_exit_with(c.status);

  // Two parameters with curvature: 1 + 2 + 2 * 2 + 3 evaluations.
  EXPECT_EQ(QuadraticCost::evaluations, c.derivatives ? 10 : 0);
  EXPECT_EQ(contains(text, "*index_cost_acceptances = "), c.report);
  EXPECT_EQ(contains(text, "\nfinal_cost = best_generated_state->cost = "), c.report);
  EXPECT_EQ(contains(text, "\n*number_accepted at best_generated_state->cost = 12\n"
                           "*number_generated at best_generated_state->cost = 30\n\n\n\n"),
            c.report);
  const std::string location = c.derivatives ? " Locate_Cost = 5, calculating curvatures while exiting qox ()\n"
                                             : " Locate_Cost = 12, new generated state just after a new best state\n";
  // Joining the two strings also proves that the location line follows the status lines with
  // nothing in between.
  EXPECT_TRUE(contains(text, std::string(c.status_lines) + location)) << text;
  EXPECT_EQ(options.Locate_Cost, c.derivatives ? LOCATE_EXIT_CURVATURES : LOCATE_STATE_AFTER_BEST);

  // Every path hands back the best state and restores the record.
  EXPECT_EQ(final_cost, 1.0);
  EXPECT_EQ(parameter_initial_final, best_parameters);
  EXPECT_EQ(options.N_Accepted, 12);
  EXPECT_EQ(options.N_Generated, 30);
  EXPECT_EQ(options.Sequential_Parameters, -1);
  EXPECT_EQ(exit_status, c.status);
  // Must be an ASSERT: with fewer than four characters the unsigned subtraction below would wrap
  // round and substr would throw.
  ASSERT_GE(text.size(), 4u);
  EXPECT_EQ(text.substr(text.size() - 4), "\n\n\n\n");
}

// Temperatures are right-aligned in 12 columns after "= ": 0.5 gets nine spaces of padding and
// 0.0625 gets six. The names go through signed_name because GoogleTest does not accept a minus
// sign in a test name, and one case has status -3.
INSTANTIATE_TEST_SUITE_P(
    ExitProcessing, ExitStatusTest,
    ::testing::Values(
        ExitStatusCase{NORMAL_EXIT, "\n\n NORMAL_EXIT exit_status = 0\n", true, true},
        ExitStatusCase{P_TEMP_TOO_SMALL,
                       "\n\n P_TEMP_TOO_SMALL exit_status = 1\ncurrent_user_parameter_temp[1] too small =          0.5\n",
                       true, true},
        ExitStatusCase{C_TEMP_TOO_SMALL,
                       "\n\n C_TEMP_TOO_SMALL exit_status = 2\n*current_cost_temperature too small =       0.0625\n",
                       true, true},
        ExitStatusCase{COST_REPEATING, "\n\n COST_REPEATING exit_status = 3\n", true, true},
        ExitStatusCase{TOO_MANY_INVALID_STATES, "\n\n  TOO_MANY_INVALID_STATES exit_status = 4\n", false, true},
        ExitStatusCase{IMMEDIATE_EXIT, "\n\n  IMMEDIATE_EXIT exit_status = 5\n", false, true},
        ExitStatusCase{INVALID_USER_INPUT, "\n\n  INVALID_USER_INPUT exit_status = 7\n", false, false},
        ExitStatusCase{INVALID_COST_FUNCTION, "\n\n  INVALID_COST_FUNCTION exit_status = 8\n", false, false},
        ExitStatusCase{INVALID_COST_FUNCTION_DERIV, "\n\n  INVALID_COST_FUNCTION_DERIV exit_status = 9\n", false,
                       false},
        // Codes outside the table are reported and otherwise treated as normal.
        ExitStatusCase{6, "\n\n ERR: no exit code available = 6\n", true, true},
        ExitStatusCase{10, "\n\n ERR: no exit code available = 10\n", true, true},
        ExitStatusCase{-3, "\n\n ERR: no exit code available = -3\n", true, true}),
    [](const ::testing::TestParamInfo<ExitStatusCase>& info) { return "Status_" + signed_name(info.param.status); });

// Comparing the whole text, not just parts of it, shows that neither the report head nor the
// closing cost and count lines slip in. The location is the fixture's default, 2.
TEST_F(ExitProcessingTest, InvalidUserInputWritesOnlyTheStatusAndLocation) {
  EXPECT_EQ(run_exit_with(INVALID_USER_INPUT),
            "\n\n  INVALID_USER_INPUT exit_status = 7\n"
            " Locate_Cost = 2, new generated state\n"
            "\n\n\n");
}

TEST_F(ExitProcessingTest, NormalExitWholeReport) {
  // At (1, 0) with a step of 0.001: tangent 0 is (1.001^2 - 1) / 0.001 =
  // 2.001, the diagonal along 0 is 2; every difference point along
  // parameter 1 coincides with the best point, so its entries are exactly 0.
  const std::string expected = report_head("1") + report_row(0, "1", "0.125", "2.001") +
                               report_row(1, "0", "0.5", "0") + curvature_block(0, 1, "2", "0", "0") +
                               "\n"
                               "\n\n NORMAL_EXIT exit_status = 0\n"
                               " Locate_Cost = 5, calculating curvatures while exiting qox ()\n"
                               "final_cost = best_generated_state->cost = 1           \n"
                               "*number_accepted at best_generated_state->cost = 12\n"
                               "*number_generated at best_generated_state->cost = 30\n"
                               "\n\n\n";
  EXPECT_EQ(run_exit_with(NORMAL_EXIT), expected);
}

TEST_F(ExitProcessingTest, ImmediateExitWholeReport) {
  // No derivatives: the report shows the tangents the run left and, with
  // Curvature_0 FALSE, no curvature block. The final cost pads on the right.
  best_state.cost = 3.5;
  // The stored cost 3.5 is not the function's value at (1, 0), which is 1. Finding 3.5 in both the
  // report and final_cost shows that this exit uses the stored cost and does not evaluate it
  // again.
  options.Locate_Cost = LOCATE_NEW_BEST_STATE;
  const std::string expected = report_head("3.5") + report_row(0, "1", "0.125", "0.25") +
                               report_row(1, "0", "0.5", "0.75") +
                               "\n"
                               "\n\n  IMMEDIATE_EXIT exit_status = 5\n"
                               " Locate_Cost = -1, exited main qox () loop by user-defined OPTIONS\n"
                               "final_cost = best_generated_state->cost = 3.5         \n"
                               "*number_accepted at best_generated_state->cost = 12\n"
                               "*number_generated at best_generated_state->cost = 30\n"
                               "\n\n\n";
  EXPECT_EQ(run_exit_with(IMMEDIATE_EXIT), expected);
  EXPECT_EQ(final_cost, 3.5);
  EXPECT_EQ(options.Locate_Cost, LOCATE_NEW_BEST_STATE);
}

// The curvature block on the exits that take no derivatives follows
// Curvature_0 only: -1 forces it (showing what the matrix held), FALSE and
// TRUE leave it out.
struct NoDerivativeCurvatureCase {
  int status;
  int curvature_0;
  bool block;
};

std::ostream& operator<<(std::ostream& out, const NoDerivativeCurvatureCase& c) {
  return out << "exit status " << c.status << ", Curvature_0 " << c.curvature_0;
}

class NoDerivativeCurvatureTest : public ExitProcessingTest,
                                  public ::testing::WithParamInterface<NoDerivativeCurvatureCase> {};

TEST_P(NoDerivativeCurvatureTest, FollowsCurvature0) {
  const NoDerivativeCurvatureCase& c = GetParam();
  options.Curvature_0 = c.curvature_0;
  const std::string text = run_exit_with(c.status);
  // These are the fixture's starting values, so a match means the matrix was printed as it stood
  // and not recomputed.
  const std::string block = curvature_block(0, 1, "9", "8", "6") + "\n";
  EXPECT_EQ(contains(text, block), c.block);
  // Catches a block with other values or a partial one, which the exact search above would miss
  // when no block is expected.
  EXPECT_EQ(contains(text, "curvature["), c.block);
  EXPECT_EQ(QuadraticCost::evaluations, 0);
}

// Exits 4 and 5 are the ones in the status table that write the report without taking derivatives,
// so only there does Curvature_0 alone decide on the block.
INSTANTIATE_TEST_SUITE_P(ExitProcessing, NoDerivativeCurvatureTest,
                         ::testing::Values(NoDerivativeCurvatureCase{TOO_MANY_INVALID_STATES, FALSE, false},
                                           NoDerivativeCurvatureCase{TOO_MANY_INVALID_STATES, TRUE, false},
                                           NoDerivativeCurvatureCase{TOO_MANY_INVALID_STATES, -1, true},
                                           NoDerivativeCurvatureCase{IMMEDIATE_EXIT, FALSE, false},
                                           NoDerivativeCurvatureCase{IMMEDIATE_EXIT, TRUE, false},
                                           NoDerivativeCurvatureCase{IMMEDIATE_EXIT, -1, true}),
                         [](const ::testing::TestParamInfo<NoDerivativeCurvatureCase>& info) {
                           return "Status_" + signed_name(info.param.status) + "_Curvature0_" +
                                  signed_name(info.param.curvature_0);
                         });

// Curvature_0 decides the location code and the work of the final
// derivatives on a normal exit.
struct NormalExitCurvatureCase {
  int curvature_0;
  // The location set before the exit. The final derivatives replace it with 5 when they include
  // curvature and leave it as it was otherwise.
  int locate_in;
  int locate_out;
  long evaluations;
  bool block;
};

std::ostream& operator<<(std::ostream& out, const NormalExitCurvatureCase& c) {
  return out << "Curvature_0 " << c.curvature_0 << ", Locate_Cost " << c.locate_in;
}

class NormalExitCurvatureTest : public ExitProcessingTest,
                                public ::testing::WithParamInterface<NormalExitCurvatureCase> {};

TEST_P(NormalExitCurvatureTest, SetsLocationAndCurvature) {
  const NormalExitCurvatureCase& c = GetParam();
  options.Curvature_0 = c.curvature_0;
  options.Locate_Cost = c.locate_in;
  const std::string text = run_exit_with(NORMAL_EXIT);
  EXPECT_EQ(options.Locate_Cost, c.locate_out);
  // The expected text stops at the number, so this checks the line's place and code; the wording
  // after it is covered by LocationLines.
  EXPECT_TRUE(contains(text, "\n\n NORMAL_EXIT exit_status = 0\n Locate_Cost = " + std::to_string(c.locate_out)));
  EXPECT_EQ(QuadraticCost::evaluations, c.evaluations);
  EXPECT_EQ(contains(text, "curvature[0][0] = " + field12("2") + "\n"), c.block);
}

// FALSE and -1 behave alike here, with 10 evaluations. TRUE saves the 7 that belong to the
// curvature, two for each diagonal entry and three for the mixed one, leaving 10 - 7 = 3.
INSTANTIATE_TEST_SUITE_P(ExitProcessing, NormalExitCurvatureTest,
                         ::testing::Values(NormalExitCurvatureCase{FALSE, 2, 5, 10, true},
                                           NormalExitCurvatureCase{-1, 12, 5, 10, true},
                                           // no curvature: the best point and two tangent points only
                                           NormalExitCurvatureCase{TRUE, 2, 2, 3, false},
                                           NormalExitCurvatureCase{TRUE, 12, 12, 3, false}),
                         [](const ::testing::TestParamInfo<NormalExitCurvatureCase>& info) {
                           return "Curvature0_" + signed_name(info.param.curvature_0) + "_Locate_" +
                                  signed_name(info.param.locate_in);
                         });

// Besides the known codes, the table tries values next to them, such as 6, 11, 13 and -2, which
// must fall through to the "no index available" line.
TEST_F(ExitProcessingTest, LocationLines) {
  const struct {
    int locate_cost;
    const char* line;
  } cases[] = {
      {-1, " Locate_Cost = -1, exited main qox () loop by user-defined OPTIONS\n"},
      {0, " Locate_Cost = 0, initial cost temperature\n"},
      {1, " Locate_Cost = 1, initial cost value\n"},
      {2, " Locate_Cost = 2, new generated state\n"},
      {3, " Locate_Cost = 3, cost derivatives, reannealing parameters\n"},
      {4, " Locate_Cost = 4, reannealing cost temperature\n"},
      {5, " Locate_Cost = 5, calculating curvatures while exiting qox ()\n"},
      {12, " Locate_Cost = 12, new generated state just after a new best state\n"},
      {6, " Locate_Cost = 6, no index available for Locate_Cost\n"},
      {7, " Locate_Cost = 7, no index available for Locate_Cost\n"},
      {11, " Locate_Cost = 11, no index available for Locate_Cost\n"},
      {13, " Locate_Cost = 13, no index available for Locate_Cost\n"},
      {-2, " Locate_Cost = -2, no index available for Locate_Cost\n"},
  };
  // One fixture serves all passes. The first exit already changes the counters and the parameters,
  // but the text for status 8 contains neither, so earlier passes cannot affect later ones.
  for (const auto& c : cases) {
    options.Locate_Cost = c.locate_cost;
    // Exit 8 takes no derivatives, so the location stays as set.
    EXPECT_EQ(run_exit_with(INVALID_COST_FUNCTION),
              std::string("\n\n  INVALID_COST_FUNCTION exit_status = 8\n") + c.line + "\n\n\n")
        << "Locate_Cost " << c.locate_cost;
  }
}

TEST_F(ExitProcessingTest, PTempLineNamesTheParameterByIndex) {
  number_parameters = 4;
  parameter_initial_final.assign(4, 0.0);
  parameter_minimum.assign(4, -10.0);
  parameter_maximum.assign(4, 10.0);
  tangents.assign(4, 0.0);
  // The matrix needs n * n entries, so four parameters take 16.
  curvature.assign(16, 0.0);
  // Four different temperatures, so the printed value identifies the element that was read. Index
  // 3 must give 1e-19, padded to 12 columns.
  current_temperatures = {0.5, 0.25, 0.125, 1.0e-19};
  parameter_type.assign(4, -1);
  best_parameters = {1.0, 0.0, 0.0, 0.0};
  last_parameters.assign(4, 0.0);
  scratch_parameters.assign(4, 0.0);
  // Growing the vectors from two to four elements may have moved their storage, which would leave
  // the states pointing at freed memory. All three pointers are therefore taken again before the
  // exit runs.
  best_state.parameter = best_parameters.data();
  last_state.parameter = last_parameters.data();
  current_state.parameter = scratch_parameters.data();
  index_exit_v = 3;
  const std::string text = run_exit_with(P_TEMP_TOO_SMALL);
  EXPECT_TRUE(contains(text, "\n\n P_TEMP_TOO_SMALL exit_status = 1\n"
                             "current_user_parameter_temp[3] too small =        1e-19\n"
                             " Locate_Cost = 5,"))
      << text;
}

TEST_F(ExitProcessingTest, PTempIndexOutsideTheParametersIsNotReadThrough) {
  // With two parameters the valid indices are 0 and 1, so this tries one below, one just past the
  // end and one far beyond.
  for (const long index : {-1L, 2L, 1000000L}) {
    index_exit_v = index;
    const std::string text = run_exit_with(P_TEMP_TOO_SMALL);
    // The location follows the status directly: the value line is dropped as a whole, not printed
    // with a substitute.
    EXPECT_TRUE(contains(text, "\n\n P_TEMP_TOO_SMALL exit_status = 1\n Locate_Cost = 5,")) << index;
    EXPECT_FALSE(contains(text, "too small =")) << index;
  }
}

TEST_F(ExitProcessingTest, FailedFinalDerivativesAreReportedOnceAndKeepTheRunsStatus) {
  QuadraticCost::fail_off_best = true;
  const std::string text = run_exit_with(NORMAL_EXIT);
  // The best point passes, the first tangent point fails and ends the step.
  EXPECT_EQ(QuadraticCost::evaluations, 2);
  EXPECT_TRUE(contains(text, "\n\n  in qox_exit: INVALID_COST_FUNCTION_DERIV\n*index_cost_acceptances = 5,"))
      << text;
  // find returns the first match, so 0 means the failure message opens the trace, ahead of the
  // state report.
  EXPECT_EQ(text.find("\n\n  in qox_exit: INVALID_COST_FUNCTION_DERIV"), 0u);
  EXPECT_TRUE(contains(text, "\n\n NORMAL_EXIT exit_status = 0\n Locate_Cost = 5,"));
  EXPECT_TRUE(contains(text, "\nfinal_cost = best_generated_state->cost = 1           \n"));
  // The failure appears only in the text. The caller still gets status 0, not
  // INVALID_COST_FUNCTION_DERIV.
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  EXPECT_EQ(final_cost, 1.0);
}

TEST_F(ExitProcessingTest, LeavesTheDestinationFlushedAndOpen) {
  const std::string path = ::testing::TempDir() + "exit_processing_open.txt";
  FILE* stream = std::fopen(path.c_str(), "w");
  // Stops the test here, since the later fprintf and fclose need a real stream.
  ASSERT_NE(stream, nullptr);
  exit_status = INVALID_USER_INPUT;
  EXPECT_EQ(run_exit(stream), 0);
  // Read through a second handle: the whole report is already in the file.
  const std::string expected = "\n\n  INVALID_USER_INPUT exit_status = 7\n Locate_Cost = 2, new generated state\n\n\n\n";
  // stdio buffers what is written to a file, so this handle sees the complete text only if the
  // exit flushed the stream before returning.
  EXPECT_EQ(test_support::read_file(path), expected);
  // The owner can still write to the stream and close it itself.
  EXPECT_GT(std::fprintf(stream, "after\n"), 0);
  EXPECT_EQ(std::fclose(stream), 0);
  EXPECT_EQ(test_support::read_file(path), expected + "after\n");
  std::remove(path.c_str());
}

TEST_F(ExitProcessingTest, WithoutADestinationStillHandsBackTheBestState) {
  exit_status = NORMAL_EXIT;
  EXPECT_EQ(run_exit(nullptr), 0);
  // The same 10 evaluations as with a stream: a null destination suppresses the text but not the
  // final derivatives, which also still set the location to 5.
  EXPECT_EQ(QuadraticCost::evaluations, 10);
  EXPECT_EQ(final_cost, 1.0);
  EXPECT_EQ(parameter_initial_final, best_parameters);
  EXPECT_EQ(options.Sequential_Parameters, -1);
  EXPECT_EQ(options.Locate_Cost, LOCATE_EXIT_CURVATURES);
}

TEST(ExitQox, WritesTheAllocationFailureToStandardOutput) {
  ::testing::internal::CaptureStdout();
  // The call has to return for the test to go on; if it ended the process, the captured text would
  // never be compared. The argument is expected back at the end of the message.
  Exit_QOX("current_generated_state");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n\n*** EXIT calloc failed in QOX *** current_generated_state\n\n");
}

}  // namespace
