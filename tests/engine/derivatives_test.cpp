// Cost derivatives: evaluation points, counts, values, parameter types, the
// failure check, the restores at the end and the count of invalid points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qox.h"
#include "steps/derivatives.h"
#include "test_support.h"

namespace {

// What the cost function saw at one evaluation.
struct Evaluation {
  // A copy of the point, since the step goes on changing the same scratch buffer between
  // evaluations.
  std::vector<double> point;
  // The three flags are taken before the hook runs, so they show what the step had set up for this
  // call.
  int flag_on_entry;
  int user_acceptance_flag;
  int cost_acceptance_flag;
};

double sum_of_squares(const std::vector<double>& x) {
  double sum = 0.0;
  for (const double value : x) sum += value * value;
  return sum;
}

// The counting cost function's script and its record of evaluations.
struct CostRecorder {
  std::vector<Evaluation> evaluations;
  // The default has slope 2x and second derivative 2 for each parameter, which keeps hand-worked
  // values short.
  std::function<double(const std::vector<double>&)> cost = sum_of_squares;
  // Runs after the cost is computed: may change the flag, the record, the
  // tangents and the cost returned. call is the zero-based evaluation number.
  std::function<void(std::size_t call, int* flag, USER_DEFINES* options, double* tangents, double* cost)> hook;
};

// One shared instance, because recording_cost is passed as a plain function and has no other way
// to reach its script.
CostRecorder& recorder() {
  static CostRecorder instance;
  return instance;
}

// The order matters: the entry is recorded first, then the cost is computed from the recorded
// copy, and the hook comes last so that it can overrule both the flag and the cost. The entry is
// already in the list by then, hence the size minus one as the zero-based call number.
double recording_cost(double* x, double*, double*, double* tangents, double*, long* parameter_dimension, int*,
                      int* cost_flag, int*, USER_DEFINES* options) {
  CostRecorder& r = recorder();
  r.evaluations.push_back(Evaluation{std::vector<double>(x, x + *parameter_dimension), *cost_flag,
                                     options->User_Acceptance_Flag, options->Cost_Acceptance_Flag});
  double cost = r.cost(r.evaluations.back().point);
  if (r.hook) r.hook(r.evaluations.size() - 1, cost_flag, options, tangents, &cost);
  return cost;
}

constexpr double kSentinel = 99.0;

// One call of cost_derivatives with its buffers. Outputs start at sentinels
// so that untouched and zeroed entries can be told apart.
struct DerivativeProblem {
  // Members are initialised in declaration order, not in the order of this list. The sizes are
  // read from best, not from the moved-from argument, and file_name has to precede options, whose
  // initialiser uses it.
  DerivativeProblem(std::vector<double> best_point, std::vector<double> lower, std::vector<double> upper,
                    std::vector<int> parameter_types)
      : minimum(std::move(lower)),
        maximum(std::move(upper)),
        best(std::move(best_point)),
        types(std::move(parameter_types)),
        n(static_cast<long>(best.size())),
        scratch(best.size(), -55.0),
        tangents(best.size(), kSentinel),
        curvature(best.size() * best.size(), kSentinel),
        options(test_support::default_options(file_name)) {}

  // The best cost is computed by calling the script directly, so it is not recorded and the hook
  // cannot change it. Set the cost script before this call. The current cost starts at -1234 so
  // that a value written by the step can be recognised.
  void run() {
    best_state.cost = recorder().cost(best);
    best_state.parameter = best.data();
    current_state.cost = -1234.0;
    current_state.parameter = scratch.data();
    cost_derivatives(recording_cost, minimum.data(), maximum.data(), tangents.data(),
                     without_curvature_matrix ? nullptr : curvature.data(),
                     &maximum_tangent, &n, types.data(), &exit_status, &curvature_flag, &valid_flag,
                     &number_invalid, &current_state, &best_state, trace.stream(), &options);
  }
  // The matrix is stored by columns: with n = 3, entry(2, 0) is element 2 and entry(0, 2) is
  // element 6.
  double entry(long i, long j) const { return curvature[i + j * n]; }

  std::vector<double> minimum, maximum, best;
  std::vector<int> types;
  long n;
  std::vector<double> scratch, tangents, curvature;
  // Starting values the step would not produce by itself: a largest absolute tangent cannot be
  // negative, and 42 stays in exit_status unless a failure is reported.
  double maximum_tangent = -1.0;
  int exit_status = 42;
  int curvature_flag = FALSE;
  int valid_flag = -7;
  // Not zero, so that a count put back to its old value differs from one that is cleared.
  long number_invalid = 7;
  bool without_curvature_matrix = false;
  STATE best_state{};
  STATE current_state{};
  char file_name[8] = "STDOUT";
  USER_DEFINES options;
  test_support::TraceCapture trace;
};

class CostDerivativesTest : public ::testing::Test {
 protected:
  // Clears script and record before each test; tests that loop over cases have to repeat this at
  // the top of every pass.
  void SetUp() override { recorder() = CostRecorder{}; }
};

// 3 x0^2 + 2 x0 x1 - x1^2 + x0 x2 + 5 x2: gradient (6x0 + 2x1 + x2, 2x0 - 2x1,
// x0 + 5), Hessian rows (6 2 1), (2 -2 0), (1 0 0).
double mixed_quadratic(const std::vector<double>& x) {
  return 3.0 * x[0] * x[0] + 2.0 * x[0] * x[1] - x[1] * x[1] + x[0] * x[2] + 5.0 * x[2];
}

// At (1, 2, -1.5) the gradient is 6 + 4 - 1.5 = 8.5, 2 - 4 = -2 and 1 + 5 = 6. The object is built
// in place on the heap, so it is not moved after its constructor has handed out the address of
// file_name.
std::unique_ptr<DerivativeProblem> three_active_parameters() {
  return std::make_unique<DerivativeProblem>(std::vector<double>{1.0, 2.0, -1.5},
                                             std::vector<double>{-10.0, -10.0, -10.0},
                                             std::vector<double>{10.0, 10.0, 10.0}, std::vector<int>{-1, -1, -1});
}

// For three active parameters the count is 1 at the best point, 3 tangent points, 2 for each of 3
// diagonal entries and 3 for each of 3 pairs: 1 + 3 + 6 + 9 = 19. User tangents replace the 3
// tangent points by one call, giving 2 + 6 + 9 = 17.
TEST_F(CostDerivativesTest, EvaluationCountAndCurvatureFlagFollowTheModes) {
  struct Case {
    const char* name;
    double delta_x;
    int user_tangents;
    int curvature_0;
    int flag_in;
    std::size_t evaluations;
    int flag_out;
  };
  const Case cases[] = {
      {"tangents only", 0.001, FALSE, FALSE, FALSE, 4, FALSE},
      {"curvature asked by the caller", 0.001, FALSE, FALSE, TRUE, 19, TRUE},
      {"curvature asked with -1", 0.001, FALSE, FALSE, -1, 19, -1},
      {"Curvature_0 -1 forces curvature", 0.001, FALSE, -1, FALSE, 19, TRUE},
      {"Curvature_0 TRUE forbids curvature", 0.001, FALSE, TRUE, TRUE, 4, FALSE},
      {"user tangents", 0.001, TRUE, FALSE, FALSE, 2, FALSE},
      {"user tangents with curvature", 0.001, TRUE, FALSE, TRUE, 17, TRUE},
      {"Delta_X 0", 0.0, FALSE, FALSE, TRUE, 1, TRUE},
      {"Delta_X 0 with user tangents", 0.0, TRUE, FALSE, FALSE, 2, FALSE},
      {"Delta_X just below EPS_DOUBLE", 1e-19, FALSE, FALSE, TRUE, 1, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder() = CostRecorder{};
    recorder().cost = mixed_quadratic;
    const std::unique_ptr<DerivativeProblem> p = three_active_parameters();
    p->options.Delta_X = c.delta_x;
    p->options.User_Tangents = c.user_tangents;
    p->options.Curvature_0 = c.curvature_0;
    p->curvature_flag = c.flag_in;
    p->run();
    EXPECT_EQ(recorder().evaluations.size(), c.evaluations);
    EXPECT_EQ(p->curvature_flag, c.flag_out);
    EXPECT_EQ(p->exit_status, 42);
    // Any value but FALSE asks for curvature, and the caller's -1 comes back as -1, so the test is
    // against FALSE and not for TRUE.
    const bool curvature_computed = c.flag_out != FALSE;
    if (!curvature_computed) {
      for (const double value : p->curvature) EXPECT_EQ(value, kSentinel);
    }
    // A step below EPS_DOUBLE gives no differences to divide by: the tangents, and the curvature
    // if asked for, are set to zero, not left at the sentinel. User tangents are still fetched,
    // since they need no step.
    if (c.delta_x < EPS_DOUBLE && c.user_tangents == FALSE) {
      for (const double value : p->tangents) EXPECT_EQ(value, 0.0);
      EXPECT_EQ(p->maximum_tangent, 0.0);
    }
    if (c.delta_x < EPS_DOUBLE && curvature_computed) {
      for (const double value : p->curvature) EXPECT_EQ(value, 0.0);
    }
  }
}

// A caller that declined the curvature may pass no matrix; Curvature_0 set
// to -1 during the run must not make the step write through it.
TEST_F(CostDerivativesTest, WithoutACurvatureMatrixNoCurvatureIsComputed) {
  recorder().cost = mixed_quadratic;
  const std::unique_ptr<DerivativeProblem> p = three_active_parameters();
  p->without_curvature_matrix = true;
  p->options.Curvature_0 = -1;
  p->run();
  // Four evaluations are the best point and three tangent points, and the flag tells the caller
  // that no matrix was filled.
  EXPECT_EQ(recorder().evaluations.size(), 4u);
  EXPECT_EQ(p->curvature_flag, FALSE);
  EXPECT_EQ(p->exit_status, 42);
}

// The step is Delta_X times the value. At the maximum 2.0, 1.01 * 2 = 2.02 is outside, so the
// point becomes 0.99 * 2 = 1.98 and the tangent (3.9204 - 4) / -0.02 = 3.98. In the narrow range
// 1.01 is outside and 0.99 is used although it is below the minimum 0.999: the reversed point is
// not checked.
TEST_F(CostDerivativesTest, NearBoundsTheStepIsReversedAndNotTestedAgain) {
  struct Case {
    const char* name;
    double best, minimum, maximum;
    double points[4];  // best point, tangent point, the two diagonal points
    double tangent;    // of x * x, worked out by hand from those points
  };
  const Case cases[] = {
      {"at the maximum: backward", 2.0, -5.0, 2.0, {2.0, 1.98, 1.96, 1.98}, 3.98},
      {"at the minimum: forward", -2.0, -2.0, 5.0, {-2.0, -1.98, -1.96, -1.98}, -3.98},
      {"inside: central", 1.0, -5.0, 5.0, {1.0, 1.01, 1.01, 0.99}, 2.01},
      {"range narrower than the step", 1.0, 0.999, 1.001, {1.0, 0.99, 0.98, 0.99}, 1.99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder() = CostRecorder{};
    DerivativeProblem p({c.best}, {c.minimum}, {c.maximum}, {-1});
    p.options.Delta_X = 0.01;
    p.curvature_flag = TRUE;
    p.run();
    ASSERT_EQ(recorder().evaluations.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(recorder().evaluations[k].point[0], c.points[k]) << k;
    EXPECT_NEAR(p.tangents[0], c.tangent, 1e-9);
    // Holds for one-sided and central points alike. At the maximum, (1.96^2 - 2 * 1.98^2 + 2^2) /
    // 0.02^2 = 0.0008 / 0.0004 = 2.
    EXPECT_NEAR(p.entry(0, 0), 2.0, 1e-6);
    EXPECT_EQ(p.maximum_tangent, std::fabs(p.tangents[0]));
  }
}

TEST_F(CostDerivativesTest, QuadraticGivesItsGradientAndHessian) {
  recorder().cost = mixed_quadratic;
  const std::unique_ptr<DerivativeProblem> p = three_active_parameters();
  // The tangents are one-sided, so their error grows with the step: for parameter 0 it is 3 *
  // 0.0001 = 0.0003, within the 1e-3 allowed. For a quadratic the second differences have rounding
  // error only, hence their tighter tolerance.
  p->options.Delta_X = 1e-4;
  p->curvature_flag = TRUE;
  p->run();
  EXPECT_NEAR(p->tangents[0], 8.5, 1e-3);
  EXPECT_NEAR(p->tangents[1], -2.0, 1e-3);
  EXPECT_NEAR(p->tangents[2], 6.0, 1e-3);
  EXPECT_EQ(p->maximum_tangent, p->tangents[0]);
  const double hessian[3][3] = {{6.0, 2.0, 1.0}, {2.0, -2.0, 0.0}, {1.0, 0.0, 0.0}};
  for (long i = 0; i < 3; ++i) {
    for (long j = 0; j < 3; ++j) {
      EXPECT_NEAR(p->entry(i, j), hessian[i][j], 1e-4) << i << "," << j;
      // Exact equality on purpose: the two mirrored entries must hold the same value, not two
      // separately rounded ones.
      EXPECT_EQ(p->entry(i, j), p->entry(j, i));
    }
  }
}

// The step is a fraction of the value, so a best value of 0 leaves no step at all. The slope along
// parameter 0 is 2 * 0 + 1 = 1 here, yet the step reports exact zeros for that parameter's
// tangent, its diagonal entry and its pairs, not a division by zero.
TEST_F(CostDerivativesTest, BestValueZeroGivesExactZeros) {
  recorder().cost = [](const std::vector<double>& x) { return x[0] * x[0] + x[0] * x[1] + x[1] * x[1]; };
  DerivativeProblem p({0.0, 1.0}, {-5.0, -5.0}, {5.0, 5.0}, {-1, -1});
  p.curvature_flag = TRUE;
  p.run();
  EXPECT_EQ(p.tangents[0], 0.0);
  EXPECT_EQ(p.entry(0, 0), 0.0);
  EXPECT_EQ(p.entry(0, 1), 0.0);
  EXPECT_EQ(p.entry(1, 0), 0.0);
}

// Parameter 2 pairs first with 0, then with 1; its step may be reversed at
// the first pair, and the second pair starts from the reversed step.
TEST_F(CostDerivativesTest, OffDiagonalStepReversalPersistsForTheRestOfTheParameter) {
  struct Case {
    const char* name;
    double minimum_2, maximum_2;
    double second_pair_point;  // slot 2 at the pair (2, 1)
  };
  const Case cases[] = {
      // 3.03 is above the maximum: 2.97 for (2, 0); (2, 1) starts from 2.97, inside, and keeps it.
      {"reversed point inside the bounds", -10.0, 3.0, 2.97},
      // 2.97 is below the minimum too: (2, 1) starts from the reversed step, reverses it back: 3.03.
      {"reversed point outside the bounds", 2.99, 3.001, 3.03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder() = CostRecorder{};
    recorder().cost = [](const std::vector<double>& x) { return x[0] * x[2] + x[1] * x[2]; };
    // With Delta_X 0.01 the steps are 0.01, 0.02 and 0.03, so the plain stepped point of parameter
    // 2 is 3.03, above the maximum in both cases.
    DerivativeProblem p({1.0, 2.0, 3.0}, {-10.0, -10.0, c.minimum_2}, {10.0, 10.0, c.maximum_2}, {-1, -1, -1});
    p.options.Delta_X = 0.01;
    p.curvature_flag = TRUE;
    p.run();
    const std::vector<Evaluation>& e = recorder().evaluations;
    ASSERT_EQ(e.size(), 19u);
    // Evaluations 10-12: pair (1, 0); 13-15: pair (2, 0); 16-18: pair (2, 1).
    const std::vector<std::vector<double>> expected = {
        {1.01, 2.0, 2.97}, {1.01, 2.0, 3.0}, {1.0, 2.0, 2.97},
        {1.0, 2.02, c.second_pair_point}, {1.0, 2.02, 3.0}, {1.0, 2.0, c.second_pair_point}};
    // Each pair is evaluated with both parameters stepped, then with the lower one alone, then
    // with the higher one alone. Index 13 is the first evaluation after the pair (1, 0).
    for (std::size_t k = 0; k < expected.size(); ++k) {
      for (std::size_t slot = 0; slot < 3; ++slot)
        EXPECT_DOUBLE_EQ(e[13 + k].point[slot], expected[k][slot]) << "evaluation " << 13 + k << " slot " << slot;
    }
    // The signed steps enter the denominators, so the mixed derivatives keep their sign.
    EXPECT_NEAR(p.entry(2, 0), 1.0, 1e-9);
    // For the reversed step 2.97 the costs are 3.02 * 2.97 = 8.9694, 3.02 * 3 = 9.06, 3 * 2.97 =
    // 8.91 and 9 at the best point. The difference 8.9694 - 9.06 - 8.91 + 9 = -0.0006, divided by
    // 0.02 * -0.03, gives 1.
    EXPECT_NEAR(p.entry(2, 1), 1.0, 1e-9);
    EXPECT_NEAR(p.entry(1, 0), 0.0, 1e-9);
    EXPECT_EQ(p.entry(0, 2), p.entry(2, 0));
    EXPECT_EQ(p.entry(1, 2), p.entry(2, 1));
  }
}

// Types 2 and -2 are left out whatever the integer option says, type 1 takes part only with that
// option on, and equal bounds exclude a parameter of any otherwise active type. The gradient at
// (1.5, 2) is 3 + 2 = 5 and 1.5 + 4 = 5.5.
TEST_F(CostDerivativesTest, ParameterTypesDecideWhichParametersAreDifferenced) {
  struct Case {
    const char* name;
    int type;
    int include_integers;
    double minimum, maximum;
    bool active;
  };
  const Case cases[] = {
      {"type 2", 2, FALSE, -10.0, 10.0, false},
      {"type 2 with integers included", 2, TRUE, -10.0, 10.0, false},
      {"type -2", -2, FALSE, -10.0, 10.0, false},
      {"type -2 with integers included", -2, TRUE, -10.0, 10.0, false},
      {"integer left out", 1, FALSE, -10.0, 10.0, false},
      {"integer included", 1, TRUE, -10.0, 10.0, true},
      {"real", -1, FALSE, -10.0, 10.0, true},
      {"fixed real", -1, TRUE, 2.0, 2.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder() = CostRecorder{};
    recorder().cost = [](const std::vector<double>& x) { return x[0] * x[0] + x[0] * x[1] + x[1] * x[1]; };
    DerivativeProblem p({1.5, 2.0}, {-10.0, c.minimum}, {10.0, c.maximum}, {-1, c.type});
    // Without this the sentinel -55 would stay in the slot and enter every cost of the fixed case.
    p.scratch[1] = 2.0;  // a fixed slot is not copied from the best state
    p.options.Include_Integer_Parameters = c.include_integers;
    p.curvature_flag = TRUE;
    p.run();
    EXPECT_NEAR(p.tangents[0], 5.0, 1e-2);
    EXPECT_NEAR(p.entry(0, 0), 2.0, 1e-4);
    if (c.active) {
      // Two active parameters take 1 + 2 + 4 + 3 = 10 evaluations, one takes 1 + 1 + 2 = 4. The
      // excluded parameter has its tangent and curvature entries set to zero, not left at the
      // sentinel.
      EXPECT_EQ(recorder().evaluations.size(), 10u);
      EXPECT_NEAR(p.tangents[1], 5.5, 1e-2);
      EXPECT_NEAR(p.entry(0, 1), 1.0, 1e-4);
      EXPECT_NEAR(p.entry(1, 1), 2.0, 1e-4);
      EXPECT_EQ(p.maximum_tangent, p.tangents[1]);
    } else {
      EXPECT_EQ(recorder().evaluations.size(), 4u);
      for (const Evaluation& e : recorder().evaluations) EXPECT_EQ(e.point[1], 2.0);
      EXPECT_EQ(p.tangents[1], 0.0);
      EXPECT_EQ(p.entry(0, 1), 0.0);
      EXPECT_EQ(p.entry(1, 0), 0.0);
      EXPECT_EQ(p.entry(1, 1), 0.0);
      EXPECT_EQ(p.maximum_tangent, p.tangents[0]);
    }
  }
}

// The largest absolute value is taken over active, non-NaN entries and stays 0 if there are none.
// In the first case 100 belongs to type -2 and NaN is passed over, so -4 gives 4.
TEST_F(CostDerivativesTest, UserTangentsMaximumSkipsNaNAndInactiveParameters) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> written;
    std::vector<int> types;
    int include_integers;
    double maximum;
  };
  const std::vector<Case> cases = {
      {"NaN first, excluded largest", {nan, -4.0, 100.0}, {-1, -1, -2}, FALSE, 4.0},
      {"NaN between", {-4.0, nan, 3.0}, {-1, -1, -1}, FALSE, 4.0},
      {"only NaN", {nan, nan, nan}, {-1, -1, -1}, FALSE, 0.0},
      {"integer left out", {-4.0, 9.0, 0.0}, {-1, 1, -1}, FALSE, 4.0},
      {"integer included", {-4.0, 9.0, 0.0}, {-1, 1, -1}, TRUE, 9.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder() = CostRecorder{};
    // The hook refers to the case by reference while the recorder outlives it, so each pass must
    // start with a new recorder.
    recorder().hook = [&c](std::size_t call, int* flag, USER_DEFINES*, double* tangents, double*) {
      // Call 0 is the ordinary evaluation at the best point. Call 1 is the request for tangents,
      // which the cost function can recognise by the FALSE flag on entry.
      if (call != 1) return;
      for (std::size_t i = 0; i < c.written.size(); ++i) tangents[i] = c.written[i];
      *flag = TRUE;
    };
    DerivativeProblem p({1.0, 2.0, 3.0}, {-10.0, -10.0, -10.0}, {10.0, 10.0, 10.0}, c.types);
    p.options.User_Tangents = TRUE;
    p.options.Include_Integer_Parameters = c.include_integers;
    p.run();
    ASSERT_EQ(recorder().evaluations.size(), 2u);
    EXPECT_EQ(recorder().evaluations[0].flag_on_entry, TRUE);
    EXPECT_EQ(recorder().evaluations[1].flag_on_entry, FALSE);
    EXPECT_EQ(recorder().evaluations[1].point, p.best);
    EXPECT_EQ(p.maximum_tangent, c.maximum);
    // What the user wrote stays as it is, including the entries the maximum passed over. NaN needs
    // its own check because it does not compare equal to itself.
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      if (std::isnan(c.written[i])) {
        EXPECT_TRUE(std::isnan(p.tangents[i]));
      } else {
        EXPECT_EQ(p.tangents[i], c.written[i]);
      }
    }
  }
}

TEST_F(CostDerivativesTest, NaNAtATangentPointStopsAtOnceAndRestoresNothing) {
  recorder().cost = mixed_quadratic;
  recorder().hook = [](std::size_t call, int*, USER_DEFINES* options, double*, double* cost) {
    if (call != 3) return;  // the tangent point of parameter 2
    *cost = std::numeric_limits<double>::quiet_NaN();
    options->Immediate_Exit = TRUE;
    options->User_Acceptance_Flag = 5;
    options->Cost_Acceptance_Flag = 6;
  };
  const std::unique_ptr<DerivativeProblem> p = three_active_parameters();
  p->curvature_flag = TRUE;
  p->run();
  EXPECT_EQ(p->exit_status, INVALID_COST_FUNCTION_DERIV);
  EXPECT_EQ(recorder().evaluations.size(), 4u);
  EXPECT_NEAR(p->tangents[0], 8.5, 1e-2);
  EXPECT_NEAR(p->tangents[1], -2.0, 1e-2);
  // The failure is found before the tangent is stored, so the third entry is untouched while the
  // first two are complete. The maximum and the curvature are not reached either.
  EXPECT_EQ(p->tangents[2], kSentinel);
  EXPECT_EQ(p->maximum_tangent, -1.0);
  EXPECT_EQ(p->scratch[0], 1.0);
  EXPECT_EQ(p->scratch[1], 2.0);
  // Written in the same form as the step's own arithmetic because the comparison is exact; the
  // literal -1.5015 could differ in the last bit.
  EXPECT_EQ(p->scratch[2], (1.0 + 0.001) * -1.5);
  EXPECT_TRUE(std::isnan(p->current_state.cost));
  EXPECT_EQ(p->options.Immediate_Exit, TRUE);
  EXPECT_EQ(p->options.User_Acceptance_Flag, 5);
  EXPECT_EQ(p->options.Cost_Acceptance_Flag, 6);
  for (const double value : p->curvature) EXPECT_EQ(value, kSentinel);
}

TEST_F(CostDerivativesTest, CostsBeyondMaxDoubleFailAndMaxDoubleItselfPasses) {
  // The next double above the limit, so the pair of cases shows that the limit itself still
  // passes.
  const double above = std::nextafter(MAX_DOUBLE, HUGE_VAL);
  struct Case {
    double cost;
    bool fails;
  };
  const Case cases[] = {{MAX_DOUBLE, false}, {-MAX_DOUBLE, false}, {above, true}, {-above, true},
                        {HUGE_VAL, true},    {-HUGE_VAL, true},    {std::numeric_limits<double>::quiet_NaN(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cost);
    recorder() = CostRecorder{};
    recorder().hook = [&c](std::size_t call, int*, USER_DEFINES*, double*, double* cost) {
      if (call == 0) *cost = c.cost;  // the evaluation at the best point
    };
    DerivativeProblem p({1.0}, {-10.0}, {10.0}, {-1});
    p.run();
    EXPECT_EQ(p.exit_status, c.fails ? INVALID_COST_FUNCTION_DERIV : 42);
    // One evaluation means the step stopped at the best point; two means it went on to the single
    // tangent point.
    EXPECT_EQ(recorder().evaluations.size(), c.fails ? 1u : 2u);
  }
}

TEST_F(CostDerivativesTest, NormalEndRestoresTheRecordAndTheScratchState) {
  // The hook sets the opposite of the entry value at each evaluation, so both directions of the
  // restore are tested and a fixed FALSE or TRUE would fail one of them.
  for (const int immediate_at_entry : {FALSE, TRUE}) {
    SCOPED_TRACE(immediate_at_entry);
    recorder() = CostRecorder{};
    recorder().hook = [immediate_at_entry](std::size_t, int*, USER_DEFINES* options, double*, double*) {
      options->Immediate_Exit = !immediate_at_entry;
      options->User_Acceptance_Flag = FALSE;
      options->Cost_Acceptance_Flag = TRUE;
    };
    DerivativeProblem p({1.0, 4.0, -3.0}, {-10.0, 4.0, -10.0}, {10.0, 4.0, 10.0}, {-1, -1, -1});
    p.scratch[1] = 77.0;  // fixed slot: keeps its contents
    p.options.Immediate_Exit = immediate_at_entry;
    p.curvature_flag = TRUE;
    p.run();
    // Two of the three parameters are free: one best point, two tangent points, two for each
    // diagonal entry and three for the one pair. The flags checked for each evaluation show that
    // they are set afresh before each call, after the hook has reversed them.
    EXPECT_EQ(recorder().evaluations.size(), 1u + 2u + 4u + 3u);
    for (const Evaluation& e : recorder().evaluations) {
      EXPECT_EQ(e.flag_on_entry, TRUE);
      EXPECT_EQ(e.user_acceptance_flag, TRUE);
      EXPECT_EQ(e.cost_acceptance_flag, FALSE);
      EXPECT_EQ(e.point[1], 77.0);
    }
    EXPECT_EQ(p.options.Immediate_Exit, immediate_at_entry);
    EXPECT_EQ(p.options.User_Acceptance_Flag, TRUE);
    EXPECT_EQ(p.options.Cost_Acceptance_Flag, FALSE);
    EXPECT_EQ(p.exit_status, 42);
    // The cost comes from the best state: 1 + 16 + 9 = 26. The evaluation at the best point saw 77
    // in the fixed slot and gave 1 + 5929 + 9 = 5939, so keeping that cost would fail here.
    EXPECT_EQ(p.current_state.cost, p.best_state.cost);
    EXPECT_EQ(p.scratch, (std::vector<double>{1.0, 77.0, -3.0}));
    EXPECT_EQ(p.trace.text(), "");
  }
}

TEST_F(CostDerivativesTest, InvalidDifferencePointsAreCountedReportedAndForgiven) {
  struct Case {
    const char* name;
    int user_tangents;
    // Evaluations not listed keep the flag they had on entry: TRUE for ordinary points, FALSE for
    // the user tangents call. That is why an empty list still yields one invalid state in the
    // third case.
    std::vector<std::pair<std::size_t, int>> flags_left;  // (evaluation, flag the cost function leaves)
    std::string trace;
  };
  const std::vector<Case> cases = {
      {"two invalid points", FALSE, {{1, 0}, {3, 0}},
       "Generated 2 invalid states when calculating the derivatives\n"},
      {"non-zero flags are valid", FALSE, {{1, 2}, {2, -1}, {3, 0}},
       "Generated 1 invalid states when calculating the derivatives\n"},
      {"user tangents call left FALSE", TRUE, {}, "Generated 1 invalid states when calculating the derivatives\n"},
      {"user tangents call set TRUE", TRUE, {{1, TRUE}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder() = CostRecorder{};
    recorder().cost = mixed_quadratic;
    recorder().hook = [&c](std::size_t call, int* flag, USER_DEFINES*, double*, double*) {
      for (const auto& [evaluation, value] : c.flags_left)
        if (evaluation == call) *flag = value;
    };
    const std::unique_ptr<DerivativeProblem> p = three_active_parameters();
    p->options.User_Tangents = c.user_tangents;
    p->run();
    EXPECT_EQ(p->exit_status, 42);
    // The invalid points are added to the caller's count, reported in the trace and taken off
    // again, so 7 comes back.
    EXPECT_EQ(p->number_invalid, 7);
    EXPECT_EQ(p->trace.text(), c.trace);
    if (c.user_tangents == FALSE) {
      // The step went on with the costs of the invalid points.
      EXPECT_NEAR(p->tangents[0], 8.5, 1e-2);
      EXPECT_NEAR(p->tangents[2], 6.0, 1e-2);
    }
  }
}

// Stopping on a failure skips both the report and the correction of the count: 7 plus the one
// invalid point remains 8, and the trace stays empty.
TEST_F(CostDerivativesTest, FailureAfterAnInvalidPointLeavesTheCountRaised) {
  recorder().hook = [](std::size_t call, int* flag, USER_DEFINES*, double*, double* cost) {
    if (call == 1) *flag = FALSE;
    if (call == 2) *cost = HUGE_VAL;
  };
  DerivativeProblem p({1.0, 2.0}, {-10.0, -10.0}, {10.0, 10.0}, {-1, -1});
  p.run();
  EXPECT_EQ(p.exit_status, INVALID_COST_FUNCTION_DERIV);
  EXPECT_EQ(p.number_invalid, 8);
  EXPECT_EQ(p.trace.text(), "");
}

}  // namespace
