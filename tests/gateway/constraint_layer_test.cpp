// The constraint layer of a constrained record: the rule that turns fun's
// cost and nonlcon's c and ceq into a search cost and a feasibility flag,
// its sums formed from 0 in element order, the best feasible and least
// infeasible points, the ring of the latest points and its take; through
// the substitute host, nonlcon called after fun at every point, its outputs
// checked with messages that name the point, its errors taken as fun's, and
// the operands of the record's constraint commands.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "constraint_layer.h"
#include "gateway_test_support.h"
#include "search_call.h"

namespace gateway_test {
namespace {

using gateway::ConstrainedPoint;
using gateway::ConstraintLayer;
using gateway::ConstraintValues;
using substitute_host::field_of;
using substitute_host::make_double;
using substitute_host::make_function_handle;
using substitute_host::make_logical;
using substitute_host::make_scalar;
using substitute_host::make_string;
using substitute_host::make_struct;
using substitute_host::values_of;

// ------------------------------------------------------------- the rule

TEST(ConstraintRule, EachPointGetsItsSearchCostFeasibilityAndViolation) {
  // One layer, points in order: the weight of the penalty comes from the
  // first infeasible point with a usable cost (point 5) and stays.
  struct Case {
    const char* what;
    double f;
    bool valid;
    std::vector<double> c;
    std::vector<double> ceq;
    // The plain f at a feasible point; at an infeasible one f plus the weight times the summed
    // positive c and |ceq|.
    double cost;  // NaN: invalid
    bool feasible;
    // The largest single excess over 0 among c and |ceq|, not their sum: c = {0.5, -2} with ceq =
    // {-0.25} gives 0.5, while the penalty uses 0.75.
    double violation;
  };
  // The order of the rows matters, since the weight and the kept points carry over from row to
  // row. Point 2 is infeasible too, but its NaN cost must not set the weight. Point 5 sets it to 1
  // + 4 = 5 and costs -4 + 5 * 0.75 = -0.25. Point 6 reuses it for 10 + 5 * 0.02 = 10.1; a weight
  // of its own, 11, would give 10.22.
  const Case cases[] = {
      {"feasible", 2.0, true, {-1.0, 0.005}, {0.0}, 2.0, true, 0.005},
      {"a NaN cost", NAN, true, {5.0, -1.0}, {0.0}, NAN, false, 5.0},
      {"a cost of 1e18", 1e18, true, {-1.0, -1.0}, {0.0}, NAN, false, 0.0},
      {"valid false", 3.0, false, {-1.0, -1.0}, {0.0}, NAN, false, 0.0},
      {"infeasible: the weight is 1 + |f| = 5", -4.0, true, {0.5, -2.0}, {-0.25}, -4.0 + 5.0 * 0.75, false, 0.5},
      {"infeasible, the same weight", 10.0, true, {0.02, -1.0}, {0.0}, 10.0 + 5.0 * 0.02, false, 0.02},
      {"at the tolerance: feasible", 1.0, true, {0.01, -1.0}, {0.0}, 1.0, true, 0.01},
      {"an infinite c", 0.0, true, {INFINITY, -1.0}, {0.0}, INFINITY, false, INFINITY},
      {"|ceq| is the violation", 1.5, true, {-3.0, -1.0}, {0.005}, 1.5, true, 0.005},
      {"the same violation at a higher cost", 5.0, true, {0.005, -1.0}, {0.0}, 5.0, true, 0.005},
  };
  // Tolerance 0.01, one variable. The layer is shared by all rows, so a new row placed before
  // point 5 can change the costs expected after it.
  ConstraintLayer layer(0.01, 1);
  double x = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The coordinate is the 1-based number of the row, so the best_x and least_x checks below name
    // a row directly.
    x += 1.0;
    const ConstrainedPoint point = layer.judge(&x, c.f, c.valid, ConstraintValues{c.c, c.ceq});
    // NaN compares unequal to itself, so an invalid point needs this branch; EXPECT_EQ would fail
    // on it.
    if (std::isnan(c.cost)) {
      EXPECT_TRUE(std::isnan(point.search_cost));
    } else {
      EXPECT_EQ(point.search_cost, c.cost);
    }
    EXPECT_EQ(point.feasible, c.feasible);
    EXPECT_EQ(point.violation, c.violation);
  }
  // The best feasible point: the lowest cost among feasible ones (7).
  EXPECT_TRUE(layer.has_best());
  // The feasible costs are 2, 1, 1.5 and 5 at points 1, 7, 9 and 10. Points 5 and 6 have to stay
  // out by their flag: the search cost of point 5, -0.25, is lower than all four.
  EXPECT_EQ(layer.best_x(), std::vector<double>{7.0});
  EXPECT_EQ(layer.best_f(), 1.0);
  // The violation belongs to the point chosen by cost. Other feasible points have 0.005, so this
  // is not a minimum over violations.
  EXPECT_EQ(layer.best_violation(), 0.01);
  // The least infeasible one: the smallest violation among usable costs,
  // the lower cost between equal ones (9 over 1 and 10); an invalid point
  // never.
  EXPECT_TRUE(layer.has_least());
  // Points 3 and 4 have violation 0 but no usable cost; ranking by violation alone would pick one
  // of them instead of point 9.
  EXPECT_EQ(layer.least_x(), std::vector<double>{9.0});
  EXPECT_EQ(layer.least_f(), 1.5);
  EXPECT_EQ(layer.least_violation(), 0.005);
}

TEST(ConstraintRule, TheViolationSumsRunFromZeroInElementOrderOneForCAndOneForCeq) {
  // 1e16 + 1 rounds back to 1e16, so the order of the additions shows.
  struct Case {
    std::vector<double> c;
    std::vector<double> ceq;
    double total;
  };
  // Doubles near 1e16 are 2 apart. Adding 1 + 1 first and then 1e16 keeps the 2, while 1e16 + 1 +
  // 1 loses each 1 in turn. In the third row the two sums are 1e16 and 2, and joining them gives
  // 1e16 + 2; one running sum would stay at 1e16. In the last row -1 adds nothing: 3 + 0.5 = 3.5.
  const Case cases[] = {
      {{1.0, 1.0, 1e16}, {}, 1e16 + 2.0},
      {{1e16, 1.0, 1.0}, {}, 1e16},
      {{1e16}, {1.0, -1.0}, 1e16 + 2.0},  // not one sum over c and |ceq|
      {{-1.0, 3.0}, {-0.5}, 3.5},
  };
  for (const Case& c : cases) {
    // A fresh layer for each row, because a weight kept from an earlier row would hide whether
    // this row's own f sets it. With tolerance 0 every total here is infeasible and so reaches the
    // search cost.
    ConstraintLayer layer(0.0, 1);
    const double x = 0.0;
    // f = 0: the weight is 1, the search cost is the total itself
    const ConstrainedPoint point = layer.judge(&x, 0.0, true, ConstraintValues{c.c, c.ceq});
    EXPECT_EQ(point.search_cost, c.total);
  }
}

TEST(ConstraintRule, TakeGivesThePointsSinceTheLastTakeOldestFirstAtMostTheRing) {
  ConstraintLayer layer(0.5, 1);  // n = 1: the latest 24 points are kept
  ASSERT_EQ(layer.kept(), 24u);
  const double nothing = 0.0;
  // Taking from a layer that has judged nothing is allowed and gives an empty result.
  EXPECT_EQ(layer.take().count, 0u);
  for (int k = 1; k <= 30; ++k) {
    const double x = k;
    // c falls by 1 per point: 28.5 at k = 1, 0.5 at k = 29 (just at the tolerance) and -0.5 at k =
    // 30. The values are exact in binary, so the checks below can compare with EXPECT_EQ.
    layer.judge(&x, 10.0 * k, true, ConstraintValues{{29.5 - k}, {}});
  }
  // Six more points were judged than the ring holds, so points 1 to 6 are overwritten and the
  // oldest one left is k = 7.
  gateway::RecentPoints points = layer.take();
  ASSERT_EQ(points.count, 24u);
  EXPECT_EQ(points.x.front(), 7.0);
  EXPECT_EQ(points.x.back(), 30.0);
  // The ring keeps f as it was passed in. The search cost of this point would be 70 + 11 * 22.5 =
  // 317.5, with the weight 1 + 10 from k = 1.
  EXPECT_EQ(points.f.front(), 70.0);
  EXPECT_EQ(points.c.back(), -0.5);
  // 29.5 - 7 = 22.5, the c of the oldest kept point; the newest has c = -0.5, which counts as
  // violation 0.
  EXPECT_EQ(points.violation.front(), 22.5);
  EXPECT_EQ(points.violation.back(), 0.0);
  EXPECT_TRUE(points.feasible.back());
  EXPECT_FALSE(points.feasible.front());
  EXPECT_EQ(layer.take().count, 0u) << "taken once";
  // One point after the ring has wrapped and been taken: the next take must give this one alone,
  // not the older entries again.
  layer.judge(&nothing, 1.0, true, ConstraintValues{{-1.0}, {}});
  points = layer.take();
  ASSERT_EQ(points.count, 1u);
  EXPECT_EQ(points.x, std::vector<double>{0.0});
}

TEST(ConstraintRule, APointIsShownAsARowOfFiveDigitsCutAtSixtyCharacters) {
  // as mat2str(x(:)', 5) writes it
  const std::vector<double> mixed = {1.0 / 3.0, 2e-7, 123456.0, -0.5};
  // Five significant digits, not five decimals: 123456 becomes 1.2346e+05, and trailing zeros are
  // dropped.
  EXPECT_EQ(gateway::shown_point(mixed.data(), mixed.size()), "[0.33333 2e-07 1.2346e+05 -0.5]");
  const double one = 0.75;
  // A single value is shown without brackets, as mat2str does for a scalar.
  EXPECT_EQ(gateway::shown_point(&one, 1), "0.75");
  const std::vector<double> infinite = {INFINITY, -INFINITY};
  EXPECT_EQ(gateway::shown_point(infinite.data(), 2), "[Inf -Inf]");
  std::vector<double> sevenths;
  for (int k = 1; k <= 12; ++k) sevenths.push_back(k / 7.0);
  // The limit of sixty includes the three dots: 57 characters of the row are kept and the closing
  // bracket is lost.
  EXPECT_EQ(gateway::shown_point(sevenths.data(), sevenths.size()),
            "[0.14286 0.28571 0.42857 0.57143 0.71429 0.85714 1 1.1429...");
}

// ------------------------------------------------------ through the host

using Answer = std::function<std::vector<mxArray*>(const std::vector<double>& x)>;

// Both handles give up their arrays here, since a host function returns raw mxArray pointers that
// its caller takes over. A null handle would put a null output in the list.
std::vector<mxArray*> answer_of(OwnedArray c, OwnedArray ceq) { return {c.release(), ceq.release()}; }

class ConstrainedRecordTest : public GatewayTest {
 protected:
  // Functions are registered again for each test, with lambdas that hold this fixture's address,
  // so they must not be called after the fixture is gone.
  void SetUp() override {
    GatewayTest::SetUp();
    vorlin(0, "reset");
    use_own_trace_file();
    // fun: the sum of x; an error where x(1) is exactly 0.125
    substitute_host::register_function("sum_cost", [this](int, const std::vector<mxArray*>& inputs) {
      // Counted before the error can be raised, so a failing call is counted too; the same holds
      // for nonlcon.
      ++fun_calls_;
      const std::vector<double> x = values_of(inputs[0]);
      // 0.125 is a power of two and therefore exact in a double, which makes the equality test
      // reliable.
      if (x[0] == 0.125) mexErrMsgIdAndTxt("test:fun", "%s", "fun fails at 0.125");
      return std::vector<mxArray*>{make_scalar(x[0] + x[1]).release()};
    });
    substitute_host::register_function("nonlcon", [this](int, const std::vector<mxArray*>& inputs) {
      ++nonlcon_calls_;
      // answer_ is looked up at call time, so a test can replace it after SetUp without
      // registering nonlcon again.
      return answer_(values_of(inputs[0]));
    });
    register_fun_call_catcher(catcher_calls_);
    // inside the disc of radius 1 and below x(1) + x(2) = 1; no equalities
    answer_ = [](const std::vector<double>& x) {
      return answer_of(substitute_host::make_column({x[0] * x[0] + x[1] * x[1] - 1.0, x[0] + x[1] - 1.0}),
                       make_double(0, 0));
    };
  }
  void TearDown() override {
    // Records a test left open hold persistent handles, so they are dropped before the count; what
    // remains after this is a real leak.
    gateway::module_state().search_calls.clear();
    EXPECT_EQ(substitute_host::persistent_arrays(), 0) << "a record kept its handles";
    GatewayTest::TearDown();
  }

  using Fields = std::vector<std::pair<std::string, OwnedArray>>;
  // A null constraints handle leaves the field out altogether, which opens an unconstrained
  // record.
  static Fields problem_fields(bool errors_as_invalid, OwnedArray constraints, double outputs = 1.0) {
    Fields fields;
    fields.emplace_back("lb", substitute_host::make_column({-2.0, -2.0}));
    fields.emplace_back("ub", substitute_host::make_column({2.0, 2.0}));
    fields.emplace_back("types", substitute_host::make_column({-1.0, -1.0}));
    fields.emplace_back("outputs", make_scalar(outputs));
    fields.emplace_back("asRow", make_logical(false));
    fields.emplace_back("errorsAsInvalid", make_logical(errors_as_invalid));
    if (constraints) fields.emplace_back("constraints", std::move(constraints));
    return fields;
  }
  static OwnedArray constraints(double tolerance = 1e-6, const char* nonlcon = "nonlcon") {
    Fields fields;
    fields.emplace_back("nonlcon", make_function_handle(nonlcon));
    fields.emplace_back("tolerance", make_scalar(tolerance));
    return make_struct(std::move(fields));
  }
  // Infinite limits and no progress function, so that a call in these tests ends through its
  // points or an error and not through a limit.
  static OwnedArray limits() {
    Fields fields;
    fields.emplace_back("maxEvaluations", make_scalar(INFINITY));
    fields.emplace_back("maxTime", make_scalar(INFINITY));
    fields.emplace_back("elapsed", make_scalar(0.0));
    fields.emplace_back("objectiveLimit", make_scalar(-INFINITY));
    fields.emplace_back("progress", make_double(0, 0));
    fields.emplace_back("progressEvery", make_scalar(0.0));
    fields.emplace_back("progressAtBest", make_logical(false));
    return make_struct(std::move(fields));
  }
  double open(bool errors_as_invalid = false) {
    const std::vector<OwnedArray> id = vorlin(1, "search open", make_function_handle("sum_cost"),
                                              make_struct(problem_fields(errors_as_invalid, constraints())), limits());
    return values_of(id.at(0).get()).at(0);
  }
  // The search costs of a batch of points (columns of two values).
  std::vector<double> evaluate(double id, const std::vector<double>& points) {
    // Points are stored column after column: {0.25, 0.25, 1.5, 0.0} is the two points (0.25, 0.25)
    // and (1.5, 0).
    std::vector<OwnedArray> outputs = vorlin(2, "search evaluate", id, make_double(2, points.size() / 2, points));
    // The flags of the latest batch only; each call overwrites them, and a call that raises an
    // error does not come here.
    feasible_ = values_of(outputs.at(1).get());
    return values_of(outputs.at(0).get());
  }
  std::string evaluate_error(double id, const std::vector<double>& points) {
    return error_of(1, "search evaluate", id, make_double(2, points.size() / 2, points));
  }
  OwnedArray command(const char* name, double id) { return std::move(vorlin(1, name, id).at(0)); }
  static std::vector<double> field(const OwnedArray& s, const char* name) { return values_of(field_of(s.get(), name)); }

  Answer answer_;
  long fun_calls_ = 0;
  long nonlcon_calls_ = 0;
  long catcher_calls_ = 0;
  std::vector<double> feasible_;
};

TEST_F(ConstrainedRecordTest, NonlconFollowsFunAtEveryPointAndTheRecordKeepsTheLayersPoints) {
  const double id = open();
  // feasible (cost 0.5), outside the disc, feasible and lower (cost -0.5)
  const std::vector<double> costs = evaluate(id, {0.25, 0.25, 1.5, 0.0, -0.25, -0.25});
  // the weight is 1 + |1.5|: c = [1.25; 0.5] gives 1.5 + 2.5 * 1.75
  EXPECT_EQ(costs, (std::vector<double>{0.5, 1.5 + 2.5 * 1.75, -0.5}));
  EXPECT_EQ(feasible_, (std::vector<double>{1, 0, 1}));
  EXPECT_EQ(fun_calls_, 3);
  EXPECT_EQ(nonlcon_calls_, 3);
  EXPECT_EQ(catcher_calls_, 1) << "nonlcon through the catcher only until it first answered";

  const OwnedArray state = command("search state", id);
  EXPECT_EQ(field(state, "evaluations"), std::vector<double>{3.0}) << "fun and nonlcon: one evaluation";
  // The best cost is that of the third point. The second is infeasible, and its search cost is 1.5
  // + 4.375 = 5.875.
  EXPECT_EQ(field(state, "fval"), std::vector<double>{-0.5});
  EXPECT_EQ(field(state, "feasibleEvaluations"), std::vector<double>{2.0});

  const OwnedArray layer = command("search constraints", id);
  EXPECT_EQ(field(layer, "cCount"), std::vector<double>{2.0});
  EXPECT_EQ(field(layer, "ceqCount"), std::vector<double>{0.0});
  EXPECT_EQ(field(layer, "bestX"), (std::vector<double>{-0.25, -0.25}));
  EXPECT_EQ(field(layer, "bestF"), std::vector<double>{-0.5});
  EXPECT_EQ(field(layer, "bestViolation"), std::vector<double>{0.0});
  EXPECT_EQ(field(layer, "leastX"), (std::vector<double>{-0.25, -0.25})) << "the lower cost at violation 0";
  EXPECT_EQ(field(layer, "leastViolation"), std::vector<double>{0.0});

  const OwnedArray taken = command("search take", id);
  EXPECT_EQ(mxGetM(field_of(taken.get(), "x")), 2u);
  EXPECT_EQ(mxGetN(field_of(taken.get(), "x")), 3u);
  EXPECT_EQ(field(taken, "f"), (std::vector<double>{0.5, 1.5, -0.5})) << "fun's own costs";
  // Two values of c per point, in the order of the points: (1.5, 0) gives 1.5 * 1.5 - 1 = 1.25 and
  // 1.5 - 1 = 0.5.
  EXPECT_EQ(field(taken, "c"), (std::vector<double>{-0.875, -0.5, 1.25, 0.5, -0.875, -1.5}));
  // An empty ceq still gives one column per point, 0x3 rather than 0x0, so the columns of every
  // field match.
  EXPECT_EQ(mxGetM(field_of(taken.get(), "ceq")), 0u);
  EXPECT_EQ(mxGetN(field_of(taken.get(), "ceq")), 3u);
  EXPECT_EQ(field(taken, "violation"), (std::vector<double>{0.0, 1.25, 0.0}));
  EXPECT_TRUE(mxIsLogical(field_of(taken.get(), "feasible")));
  EXPECT_EQ(field(taken, "feasible"), (std::vector<double>{1, 0, 1}));
  EXPECT_EQ(mxGetN(field_of(command("search take", id).get(), "f")), 0u) << "nothing since the last take";
}

TEST_F(ConstrainedRecordTest, WhatNonlconReturnsIsCheckedWithMessagesThatNameThePoint) {
  const std::string prefix = "vorlin_minimize: option NonlinearConstraints: ";
  struct Case {
    const char* what;
    bool at_first_point;  // else at the second point, after a good answer
    // A function rather than ready arrays: each answer hands its arrays over, and every case runs
    // twice, so they must be made anew for each call.
    std::function<std::vector<mxArray*>()> answer;
    std::string message;
  };
  const auto column = [](std::vector<double> v) { return substitute_host::make_column(v); };
  const auto empty = [] { return make_double(0, 0); };
  // The second case shows the order of the checks: c holds a NaN, yet the message is about the
  // class of ceq, so both classes are checked before any value. Positions in the messages count
  // from 1. A null first output is reported like a missing one.
  const Case cases[] = {
      {"a char c", true, [&] { return answer_of(make_string("a"), empty()); },
       prefix + "c at x = [0.5 0.25] is a char; [c, ceq] = nonlcon(x) must return numeric c and ceq ([] for none)."},
      {"a cell ceq, before c's values", true,
       [&] { return answer_of(column({NAN}), substitute_host::make_cell(1, 1)); },
       prefix + "ceq at x = [0.5 0.25] is a cell; [c, ceq] = nonlcon(x) must return numeric c and ceq ([] for none)."},
      {"a matrix", true, [&] { return answer_of(make_double(2, 2, {1, 2, 3, 4}), empty()); },
       prefix + "c at x = [0.5 0.25] is a 2x2 matrix; c and ceq must be vectors ([] for none)."},
      {"a complex c", true, [&] { return answer_of(substitute_host::make_complex(1, 1), empty()); },
       prefix + "c at x = [0.5 0.25] is complex; c and ceq must be real."},
      {"a NaN in c", true, [&] { return answer_of(column({-1.0, NAN}), empty()); },
       prefix + "c(2) is NaN at x = [0.5 0.25]; c and ceq must be numbers (Inf in c marks a point far outside)."},
      {"a NaN in ceq", true, [&] { return answer_of(column({-1.0, -1.0}), column({0.0, NAN})); },
       prefix + "ceq(2) is NaN at x = [0.5 0.25]; c and ceq must be numbers (Inf in c marks a point far outside)."},
      {"a ceq where there was none", false, [&] { return answer_of(column({-1.0, -1.0}), column({0.0})); },
       prefix + "ceq has 1 elements at x = [0.5 0.25] and had 0 at the first point; their number must not change."},
      {"one more c", false, [&] { return answer_of(column({-1.0, -1.0, -1.0}), empty()); },
       prefix + "c has 3 elements at x = [0.5 0.25] and had 2 at the first point; their number must not change."},
      {"c undefined at a later point", false, [&] { return std::vector<mxArray*>{nullptr, empty().release()}; },
       "vorlin_minimize: option NonlinearConstraints (nonlcon) gave fewer than two outputs; it must return [c, ceq] "
       "(ceq = [] when there are no equalities)."},
      {"one output", true, [&] { return std::vector<mxArray*>{column({-1.0}).release()}; },
       "vorlin_minimize: option NonlinearConstraints (nonlcon) gave fewer than two outputs; it must return [c, ceq] "
       "(ceq = [] when there are no equalities)."},
  };
  for (const bool errors_as_invalid : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (errors_as_invalid ? ", errors invalid" : ""));
      const Answer good = answer_;
      // The lambda refers to c, column and empty by reference, so it must not outlive this round;
      // answer_ is put back at the end of the round.
      answer_ = [&](const std::vector<double>& x) {
        // Any point but (0.5, 0.25) gets two values of c and no ceq, which fixes the counts 2 and
        // 0 that the later-point cases then break.
        return x[0] == 0.5 ? c.answer() : answer_of(column({-1.0, -1.0}), empty());
      };
      // A record of its own for each case, as the counts fixed at a record's first point would
      // otherwise carry over to the next case.
      const double id = open(errors_as_invalid);
      const std::vector<double> points =
          c.at_first_point ? std::vector<double>{0.5, 0.25} : std::vector<double>{0.0, 0.0, 0.5, 0.25};
      EXPECT_EQ(evaluate_error(id, points), c.message);
      EXPECT_EQ(substitute_host::last_error_identifier(), "vorlin:badConstraints") << "whatever FunctionErrors says";
      vorlin(0, "search discard", id);
      answer_ = good;
    }
  }
}

TEST_F(ConstrainedRecordTest, AnErrorOfNonlconIsFunsOwnAnInvalidPointWhereAskedAndOtherwiseEndsTheCallAsRaised) {
  const Answer good = answer_;
  answer_ = [&](const std::vector<double>& x) {
    if (x[0] == 0.75) mexErrMsgIdAndTxt("test:nonlcon", "%s", "nonlcon fails at 0.75");
    // The identifier starts with "vorlin:", which sets this error apart from one that can become
    // an invalid point.
    if (x[0] == -0.75) mexErrMsgIdAndTxt("vorlin:nested", "%s", "a nested call ended");
    return good(x);
  };
  // Errors taken as invalid points: an error of fun (x(1) = 0.125) skips
  // nonlcon; neither point is kept by the layer.
  const double id = open(true);
  // The points run in order: good, nonlcon fails, fun fails, good. nonlcon is thus called at the
  // first, second and fourth, three times in all.
  const std::vector<double> costs = evaluate(id, {0.0, 0.0, 0.75, 0.0, 0.125, 0.0, 0.25, 0.0});
  EXPECT_EQ(costs, (std::vector<double>{0.0, INFINITY, INFINITY, 0.25}));
  EXPECT_EQ(nonlcon_calls_, 3);
  // One counter for both functions: one error of nonlcon and one of fun.
  EXPECT_EQ(field(command("search state", id), "funcErrors"), std::vector<double>{2.0});
  EXPECT_EQ(field(command("search take", id), "f"), (std::vector<double>{0.0, 0.25}));
  // vorlin's own errors end the call even so
  EXPECT_EQ(evaluate_error(id, {-0.75, 0.0}), "a nested call ended");
  EXPECT_EQ(substitute_host::last_error_identifier(), "vorlin:nested");

  // Otherwise an error ends the call as nonlcon raised it, at the first
  // point (through the catcher) as at a later one (called directly).
  for (const std::vector<double>& points : {std::vector<double>{0.75, 0.0}, std::vector<double>{0.0, 0.0, 0.75, 0.0}}) {
    const double plain = open(false);
    EXPECT_EQ(evaluate_error(plain, points), "nonlcon fails at 0.75");
    EXPECT_EQ(substitute_host::last_error_identifier(), "test:nonlcon");
    vorlin(0, "search discard", plain);
  }
}

TEST_F(ConstrainedRecordTest, TheConstraintOperandsAndCommandsAreChecked) {
  // Expects the open to fail and gives its message; every other operand is valid, so the message
  // can only come from the problem struct.
  const auto open_error = [&](Fields problem) {
    return error_of(1, "search open", make_function_handle("sum_cost"), make_struct(std::move(problem)), limits());
  };
  EXPECT_EQ(open_error(problem_fields(false, make_scalar(1.0))),
            "Error: 'search open': problem.constraints must be a 1x1 struct.");
  Fields no_handle;
  no_handle.emplace_back("nonlcon", make_string("nonlcon"));
  no_handle.emplace_back("tolerance", make_scalar(0.0));
  EXPECT_EQ(open_error(problem_fields(false, make_struct(std::move(no_handle)))),
            "Error: 'search open': problem.constraints.nonlcon must be a function handle.");
  EXPECT_EQ(open_error(problem_fields(false, constraints(-1.0))),
            "Error: 'search open': problem.constraints.tolerance must be a finite real double scalar >= 0.");
  EXPECT_EQ(open_error(problem_fields(false, constraints(), 3.0)),
            "Error: 'search open': problem.outputs must be 0, 1 or 2 with constraints.");
  // This has to come before the successful open below, which keeps handles of its own.
  EXPECT_EQ(substitute_host::persistent_arrays(), 0) << "a refused open keeps nothing";

  const std::vector<OwnedArray> plain = vorlin(1, "search open", make_function_handle("sum_cost"),
                                               make_struct(problem_fields(false, OwnedArray())), limits());
  const double id = values_of(plain.at(0).get()).at(0);
  EXPECT_EQ(error_of(1, "search take", id), "Error: 'search take': the search record has no constraints.");
  EXPECT_EQ(error_of(1, "search constraints", id),
            "Error: 'search constraints': the search record has no constraints.");
  // The text names record 2, so the open above got id 1: after the reset in SetUp, the refused
  // opens used up no number.
  EXPECT_EQ(error_of(1, "search take", id + 1), "Error: 'search take': there is no search record 2.");
  EXPECT_EQ(error_of(1, "search constraints"), "Error: 'search constraints': it expects the record id.");
}

}  // namespace
}  // namespace gateway_test
