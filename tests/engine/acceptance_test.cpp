// The acceptance test: the flag hand-shake, the bias, the counters and the
// copy of an accepted candidate.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

#include "qox.h"
#include "steps/acceptance.h"
#include "test_support.h"

namespace {

// Drives accept_new_state through a fixture that owns the counters, states and options the step
// works on, one call per judge(). A test sets the two flags in options_, and the bias where it
// matters, calls judge(), and compares the results with values worked out from the fixture's
// starting numbers. RecordingHook plays the user's acceptance test; its data are static and
// outlive a test, so calls has to be cleared before judge() wherever it is counted. Verdict runs
// one table row per test, while the Acceptance tests cover the hook's arguments, a null hook,
// repeated calls and the generation indices.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Records its calls and answers with the verdict it was given.
struct RecordingHook {
  // The hook is handed over as the address of a static function, which has no object of its own,
  // so what it sees has to land in static members.
  static int calls;
  static int verdict;
  static double cost;
  static const double* minimum;
  static const double* maximum;
  static const long* number_parameters;
  static const void* options;
  static void test(double c, double* parameter_minimum, double* parameter_maximum, long* n, const void* o) {
    ++calls;
    cost = c;
    minimum = parameter_minimum;
    maximum = parameter_maximum;
    number_parameters = n;
    options = o;
    // The verdict goes back through the options record, not through a return value. Casting const
    // away is legal here because options_ itself is not a const object.
    static_cast<USER_DEFINES*>(const_cast<void*>(o))->User_Acceptance_Flag = verdict;
  }
};
int RecordingHook::calls = 0;
int RecordingHook::verdict = FALSE;
double RecordingHook::cost = 0.0;
const double* RecordingHook::minimum = nullptr;
const double* RecordingHook::maximum = nullptr;
const long* RecordingHook::number_parameters = nullptr;
const void* RecordingHook::options = nullptr;

// Three parameters, parameter 1 fixed; counters start at distinct non-zero
// values so that an assignment cannot pass for an increment.
class AcceptanceFixture : public testing::Test {
 protected:
  // The body runs after the member initialisers, so these two settings replace whatever
  // default_options put there. The cursor -1 selects all-parameter mode.
  AcceptanceFixture() {
    options_.Acceptance_Test = RecordingHook::test;
    options_.Sequential_Parameters = -1;
  }

  void judge() {
    accept_new_state(nullptr, nullptr, minimum_.data(), maximum_.data(), &temperature_, &n_,
                     &recent_number_acceptances_, &number_accepted_, &index_cost_acceptances_,
                     &number_acceptances_saved_, &recent_number_generated_, &number_generated_,
                     index_parameter_generations_.data(), &candidate_, &last_, &options_);
  }

  // Valid for exactly one judge() call on a fresh fixture, since the numbers are the starting
  // values plus one step. The saved count tells the two outcomes apart: an acceptance sets it to
  // the new accepted count (10 + 1 = 11), a rejection adds one to its own value (12 + 1 = 13).
  void expect_accepted(bool accepted, const char* label) {
    const long accepted_delta = accepted ? 1 : 0;
    EXPECT_EQ(recent_number_acceptances_, 3 + accepted_delta) << label;
    EXPECT_EQ(number_accepted_, 10 + accepted_delta) << label;
    EXPECT_EQ(index_cost_acceptances_, 7 + accepted_delta) << label;
    EXPECT_EQ(number_acceptances_saved_, accepted ? 11 : 13) << label;
    EXPECT_EQ(recent_number_generated_, 5) << label;
    EXPECT_EQ(number_generated_, 21) << label;
    EXPECT_EQ(options_.N_Generated, 21) << label;
    if (accepted) {
      EXPECT_EQ(options_.N_Accepted, 11) << label;
      EXPECT_EQ(last_.cost, 2.5) << label;
      EXPECT_EQ(last_values_, (std::vector<double>{0.25, 4.0, 0.75})) << label << ": fixed slot 1 is not copied";
    } else {
      // N_Accepted is written on acceptance only, so after a rejection the -99 from the fixture
      // must still be there.
      EXPECT_EQ(options_.N_Accepted, -99) << label;
      EXPECT_EQ(last_.cost, 9.0) << label;
      EXPECT_EQ(last_values_, (std::vector<double>{0.5, 4.0, 0.5})) << label;
    }
  }

  // Has to stay above options_: members are initialised in declaration order, and the initialiser
  // of options_ passes this buffer on.
  char file_name_[8] = "qox.log";
  USER_DEFINES options_ = [this] {
    USER_DEFINES o = test_support::default_options(file_name_);
    o.N_Accepted = -99;
    return o;
  }();
  long n_ = 3;
  std::vector<double> minimum_{0.0, 4.0, 0.0};
  std::vector<double> maximum_{1.0, 4.0, 1.0};
  double temperature_ = 1.0;
  // Slot 1 differs from the 4.0 in last_values_ although the parameter is fixed, so copying the
  // whole vector instead of the free slots would show.
  std::vector<double> candidate_values_{0.25, 3.0, 0.75};
  std::vector<double> last_values_{0.5, 4.0, 0.5};
  // Both states hold raw pointers into the vectors above, so those vectors must be declared first
  // and must not be resized.
  STATE candidate_{2.5, candidate_values_.data()};
  STATE last_{9.0, last_values_.data()};
  // The acceptance counters, then the generation counters.
  long recent_number_acceptances_ = 3, number_accepted_ = 10, index_cost_acceptances_ = 7;
  long number_acceptances_saved_ = 12;
  long recent_number_generated_ = 4, number_generated_ = 20;
  // Two guard slots past the three indices catch a write beyond the array.
  std::vector<long> index_parameter_generations_{100, 200, 300, 0, 0};
};

struct VerdictCase {
  const char* name;
  // Flags as they stand before the call; user_flag_out and cost_flag_out are the values expected
  // after it. hook_verdict counts only where the hook is asked, so rows that expect no hook call
  // mostly give it the opposite answer.
  int cost_flag_in, user_flag_in;
  int hook_verdict;
  double prob_bias;
  bool accepted;
  int hook_calls;
  int user_flag_out, cost_flag_out;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name instead of
// the raw bytes of the struct.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class Verdict : public AcceptanceFixture, public testing::WithParamInterface<VerdictCase> {};

TEST_P(Verdict, DecidesAndCounts) {
  const VerdictCase& c = GetParam();
  options_.Cost_Acceptance_Flag = c.cost_flag_in;
  options_.User_Acceptance_Flag = c.user_flag_in;
  options_.Prob_Bias = c.prob_bias;
  RecordingHook::calls = 0;
  RecordingHook::verdict = c.hook_verdict;
  judge();
  expect_accepted(c.accepted, c.name);
  EXPECT_EQ(RecordingHook::calls, c.hook_calls);
  EXPECT_EQ(options_.User_Acceptance_Flag, c.user_flag_out);
  EXPECT_EQ(options_.Cost_Acceptance_Flag, c.cost_flag_out);
}

// A TRUE cost flag means the verdict is already in the user flag, and both are put back to FALSE
// once used. A bias of 1.0 turns a rejection into an acceptance, 0.5 changes nothing, and a
// negative or NaN bias rejects even a TRUE verdict. The names become test name suffixes, so they
// must be unique and hold letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Acceptance, Verdict,
    testing::Values(
        VerdictCase{"CostFunctionAccepts", TRUE, TRUE, FALSE, 0.0, true, 0, FALSE, FALSE},
        VerdictCase{"CostFunctionRejects", TRUE, FALSE, TRUE, 0.0, false, 0, FALSE, FALSE},
        VerdictCase{"OtherVerdictValueRejectsAndStays", TRUE, 2, TRUE, 0.0, false, 0, 2, FALSE},
        VerdictCase{"HookAccepts", FALSE, FALSE, TRUE, 0.0, true, 1, FALSE, FALSE},
        VerdictCase{"HookRejects", FALSE, TRUE, FALSE, 0.0, false, 1, FALSE, FALSE},
        // Only TRUE means the cost function decided: the hook is asked and
        // the flag is left as it was.
        VerdictCase{"CostFlagOtherThanTrueCallsTheHook", 2, FALSE, TRUE, 0.0, true, 1, FALSE, 2},
        VerdictCase{"BiasOfOneAcceptsARejection", TRUE, FALSE, FALSE, 1.0, true, 0, FALSE, FALSE},
        VerdictCase{"BiasBetweenKeepsTheVerdict", TRUE, FALSE, FALSE, 0.5, false, 0, FALSE, FALSE},
        VerdictCase{"NegativeBiasRejectsAnAcceptance", TRUE, TRUE, FALSE, -0.5, false, 0, FALSE, FALSE},
        VerdictCase{"NaNBiasRejectsAnAcceptance", TRUE, TRUE, FALSE, kNaN, false, 0, FALSE, FALSE}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

using Acceptance = AcceptanceFixture;

// The cost must be the candidate's 2.5, not the 9.0 of the last state. The rest is compared by
// address: the hook gets the caller's own arrays and record, so it can change them.
TEST_F(Acceptance, HookIsAskedAboutTheCandidate) {
  options_.Cost_Acceptance_Flag = FALSE;
  RecordingHook::calls = 0;
  RecordingHook::verdict = FALSE;
  judge();
  ASSERT_EQ(RecordingHook::calls, 1);
  EXPECT_EQ(RecordingHook::cost, 2.5);
  EXPECT_EQ(RecordingHook::minimum, minimum_.data());
  EXPECT_EQ(RecordingHook::maximum, maximum_.data());
  EXPECT_EQ(RecordingHook::number_parameters, &n_);
  EXPECT_EQ(RecordingHook::options, &options_);
}

// With no hook to ask, the user flag is used as it was left; FALSE therefore means a rejection,
// with the same counting as any other.
TEST_F(Acceptance, MissingHookTakesTheVerdictAsItStands) {
  options_.Acceptance_Test = nullptr;
  options_.Cost_Acceptance_Flag = FALSE;
  options_.User_Acceptance_Flag = FALSE;
  judge();
  expect_accepted(false, "null hook");
}

TEST_F(Acceptance, SavedCountMatchesAcceptedOnlyAfterAnAcceptingCall) {
  options_.Cost_Acceptance_Flag = TRUE;
  // Starts both counts at 10: three rejections raise the saved one to 13, then the acceptance
  // makes both 11. The four calls take number_generated_ from 20 to 24.
  number_acceptances_saved_ = number_accepted_;
  for (int k = 0; k < 3; ++k) {
    // Both flags are set again on each pass because the step clears the cost flag; left at FALSE,
    // the next call would ask the hook instead.
    options_.Cost_Acceptance_Flag = TRUE;
    options_.User_Acceptance_Flag = FALSE;
    judge();
  }
  EXPECT_EQ(number_acceptances_saved_, number_accepted_ + 3);
  options_.Cost_Acceptance_Flag = TRUE;
  options_.User_Acceptance_Flag = TRUE;
  judge();
  EXPECT_EQ(number_acceptances_saved_, number_accepted_);
  EXPECT_EQ(number_accepted_, 11);
  EXPECT_EQ(number_generated_, 24);
}

// Indices rise for the parameters drawn, accepted or not; a cursor that a cost
// function moved past the last parameter names none, and nothing past the
// array is written.
TEST_F(Acceptance, GenerationIndicesRiseForTheParametersDrawn) {
  struct Case {
    // A negative cursor stands for all parameters, 0 to 2 name one, and 3 or more name none.
    // Cursor 3 would hit the first guard slot, and LONG_MAX would show an index computed before
    // the range check.
    long cursor;
    std::vector<long> expected;
  };
  const Case cases[] = {
      {-1, {101, 200, 301, 0, 0}},       // all-parameter mode; parameter 1 is fixed
      {LONG_MIN, {101, 200, 301, 0, 0}},
      {2, {100, 200, 301, 0, 0}},
      {0, {101, 200, 300, 0, 0}},
      {1, {100, 200, 300, 0, 0}},  // the fixed parameter is not counted
      {3, {100, 200, 300, 0, 0}},
      {LONG_MAX, {100, 200, 300, 0, 0}},
  };
  for (const Case& c : cases) {
    // The indices are reset for each case, but the other counters run on through the loop, so
    // expect_accepted cannot be used here.
    index_parameter_generations_ = {100, 200, 300, 0, 0};
    options_.Sequential_Parameters = c.cursor;
    options_.Cost_Acceptance_Flag = TRUE;
    options_.User_Acceptance_Flag = FALSE;
    judge();
    EXPECT_EQ(index_parameter_generations_, c.expected) << "cursor " << c.cursor;
    EXPECT_EQ(options_.Sequential_Parameters, c.cursor) << "the cursor is only read";
  }
}

}  // namespace
