// Reannealing: refitted parameter and cost indices, the rescaling passes
// above the top index, skipped parameters, and the infinite index settled at
// the top index for both schedules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qox.h"
#include "steps/reannealing.h"
#include "test_support.h"

namespace {

constexpr long kUntouchedIndex = 123;
constexpr double kUntouchedCostTempInit = -77.0;

// One call of reanneal over D parameters, every one of them not fixed.
// Parameter 0 is the one under test; the others are excluded by type -2 and
// only count in D.
struct ReannealProblem {
  explicit ReannealProblem(long dimension)
      : n(dimension),
        minimum(dimension, -10.0),
        maximum(dimension, 10.0),
        tangents(dimension, 1.0),
        current_parameter_temp(dimension, 1.0),
        initial_parameter_temp(dimension, 1.0),
        scale_parameters(dimension, 1.0),
        types(dimension, -2),
        index_parameters(dimension, kUntouchedIndex),
        last_point(dimension, 0.0),
        best_point(dimension, 0.0),
        options(test_support::default_options(file_name)) {
    types[0] = -1;
    options.Reanneal_Parameters = FALSE;
    options.Reanneal_Cost = 0;
    options.Cost_Temp_Init = kUntouchedCostTempInit;
  }

  void run() {
    last_state.parameter = last_point.data();
    best_state.parameter = best_point.data();
    reanneal(minimum.data(), maximum.data(), tangents.data(), &maximum_tangent, &current_cost_temp,
             &initial_cost_temp, &scale_cost, current_parameter_temp.data(), initial_parameter_temp.data(),
             scale_parameters.data(), &n, types.data(), &index_cost, index_parameters.data(), &last_state,
             &best_state, &options);
  }

  long n;
  std::vector<double> minimum, maximum, tangents;
  double maximum_tangent = 1.0;
  double current_cost_temp = 1.0;
  double initial_cost_temp = 1.0;
  double scale_cost = 1.0;
  std::vector<double> current_parameter_temp, initial_parameter_temp, scale_parameters;
  std::vector<int> types;
  long index_cost = kUntouchedIndex;
  std::vector<long> index_parameters;
  std::vector<double> last_point, best_point;
  STATE last_state{};
  STATE best_state{};
  char file_name[8] = "STDOUT";
  USER_DEFINES options;
};

// With the cost refit off, its index and the recorded initial temperature
// stay as the caller left them.
void expect_cost_schedule_untouched(const ReannealProblem& p) {
  EXPECT_EQ(p.index_cost, kUntouchedIndex);
  EXPECT_EQ(p.options.Cost_Temp_Init, kUntouchedCostTempInit);
}

// The schedule T0 * exp(-c * k^(1/D)) at index k.
double schedule_temperature(double initial, double scale, double index, double dimension) {
  return initial * std::exp(-scale * std::pow(index, 1.0 / dimension));
}

TEST(ReannealParameters, WorkedExamplesGiveTheirIndices) {
  struct Case {
    const char* name;
    long dimension;
    double current;
    double tangent_over_maximum;
    long index;
    double log_initial;  // ln of the initial temperature afterwards
  };
  const Case cases[] = {
      {"target 0.1", 1, 0.01, 0.1, 2, 0.0},
      {"negative tangent, target 0.1", 1, 0.01, -0.1, 2, 0.0},
      {"target 2 not below the initial", 1, 0.2, 0.1, 1, 0.0},
      {"largest tangent keeps its temperature", 1, std::exp(-3.5), 1.0, 3, 0.0},
      // 20^4 = 160000 before one rescaling pass; the divided index is just below 16000.
      {"one rescaling pass", 4, std::exp(-20.0), 1.0, 15999, -20.0 * (1.0 - std::pow(10.0, -0.25))},
      // The target counts as EPS_DOUBLE: (ln 1e18)^2 is just below 1718.
      {"target far below EPS_DOUBLE", 2, std::exp(-300.0), 1.0, 1717, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReannealProblem p(c.dimension);
    p.options.Reanneal_Parameters = TRUE;
    p.maximum_tangent = 5.0;
    p.tangents[0] = 5.0 * c.tangent_over_maximum;
    p.current_parameter_temp[0] = c.current;
    p.run();
    EXPECT_EQ(p.index_parameters[0], c.index);
    EXPECT_NEAR(std::log(p.initial_parameter_temp[0]), c.log_initial, 1e-9);
    for (long i = 1; i < c.dimension; ++i) EXPECT_EQ(p.index_parameters[i], kUntouchedIndex);
    expect_cost_schedule_untouched(p);
  }
}

TEST(ReannealParameters, ParametersOutsideTheRefitKeepTheirSchedule) {
  struct Case {
    const char* name;
    int type;
    int include_integers;
    double minimum, maximum;
    double tangent;
    bool refitted;
  };
  const Case cases[] = {
      {"type 2", 2, TRUE, -10.0, 10.0, 0.5, false},
      {"type -2", -2, TRUE, -10.0, 10.0, 0.5, false},
      {"fixed", -1, TRUE, 3.0, 3.0, 0.5, false},
      {"integer left out", 1, FALSE, -10.0, 10.0, 0.5, false},
      {"zero tangent", -1, TRUE, -10.0, 10.0, 0.0, false},
      {"tangent below EPS_DOUBLE", -1, TRUE, -10.0, 10.0, -9e-19, false},
      {"integer included", 1, TRUE, -10.0, 10.0, 0.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReannealProblem p(2);
    p.types = {-1, c.type};
    p.options.Reanneal_Parameters = TRUE;
    p.options.Include_Integer_Parameters = c.include_integers;
    p.minimum[1] = c.minimum;
    p.maximum[1] = c.maximum;
    p.maximum_tangent = 5.0;
    p.tangents = {5.0, c.tangent};
    p.current_parameter_temp = {0.5, 0.01};
    p.initial_parameter_temp = {1.0, 1.0};
    p.run();
    // Parameter 1 aims at 0.01 * 10 = 0.1: index (ln 10)^D with D = 2 (or 1 when fixed).
    if (c.refitted) {
      EXPECT_EQ(p.index_parameters[1], 5);
    } else {
      EXPECT_EQ(p.index_parameters[1], kUntouchedIndex);
    }
    EXPECT_EQ(p.initial_parameter_temp[1], 1.0);
    EXPECT_NE(p.index_parameters[0], kUntouchedIndex);
  }
}

TEST(ReannealParameters, NothingChangesWhenBothRefitsAreOff) {
  ReannealProblem p(1);
  p.current_parameter_temp[0] = 0.01;
  p.tangents[0] = 0.5;
  p.current_cost_temp = 0.3;
  p.run();
  EXPECT_EQ(p.index_parameters[0], kUntouchedIndex);
  EXPECT_EQ(p.initial_parameter_temp[0], 1.0);
  expect_cost_schedule_untouched(p);
  EXPECT_EQ(p.initial_cost_temp, 1.0);
}

TEST(ReannealCost, WorkedExamplesGiveTheirIndicesAndInitialTemperatures) {
  struct Case {
    const char* name;
    int reanneal_cost;
    long dimension;
    double best, last, initial, current;
    long index;
    double initial_after;
    double cost_temp_init;
  };
  const Case cases[] = {
      // Lowered to 8, the distance of the costs; ln(8/2) = 1.39.
      {"lowered, index ln 4", 1, 1, -5.0, 3.0, 20.0, 2.0, 1, 8.0, 8.0},
      // The current temperature is above the new initial one: the schedule restarts.
      {"lowered, current above it", 1, 1, -5.0, 3.0, 20.0, 10.0, 0, 8.0, 8.0},
      {"not lowered: index ln 10", 5, 1, -5.0, 3.0, 20.0, 2.0, 2, 20.0, 20.0},
      {"not lowered when the costs are larger", 1, 1, -50.0, 30.0, 20.0, 2.0, 2, 20.0, 20.0},
      {"fresh samples set both temperatures", -3, 1, -5.0, 3.0, 20.0, 2.0, 1, 20.0, kUntouchedCostTempInit},
      {"off", 0, 1, -5.0, 3.0, 20.0, 2.0, kUntouchedIndex, 20.0, kUntouchedCostTempInit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReannealProblem p(c.dimension);
    p.options.Reanneal_Cost = c.reanneal_cost;
    p.best_state.cost = c.best;
    p.last_state.cost = c.last;
    p.initial_cost_temp = c.initial;
    p.current_cost_temp = c.current;
    p.run();
    EXPECT_EQ(p.index_cost, c.index);
    EXPECT_EQ(p.initial_cost_temp, c.initial_after);
    EXPECT_EQ(p.options.Cost_Temp_Init, c.cost_temp_init);
    EXPECT_EQ(p.current_cost_temp, c.current);
    EXPECT_EQ(p.index_parameters[0], kUntouchedIndex);
  }
}

TEST(ReannealCost, RescalingPassKeepsTheTemperatureAtTheDividedIndex) {
  ReannealProblem p(4);
  p.options.Reanneal_Cost = 5;
  p.current_cost_temp = std::exp(-20.0);
  p.run();
  EXPECT_EQ(p.index_cost, 15999);
  EXPECT_NEAR(std::log(p.initial_cost_temp), -20.0 * (1.0 - std::pow(10.0, -0.25)), 1e-9);
  EXPECT_EQ(p.options.Cost_Temp_Init, p.initial_cost_temp);
}

// An index of +infinity cannot be divided down; it settles at the top index
// with the initial temperature at which the schedule reaches, there, the
// temperature T0 * exp(-L) that the index was computed for.
struct InfiniteIndexCase {
  const char* name;
  long dimension;
  double scale;
  double initial, current;
  double target;  // T0 * exp(-L), worked out by hand
};

// The schedule of CASE, from the initial temperature the refit chose,
// reaches the case's target at the top index.
void expect_target_reached_at_top_index(double initial_after, const InfiniteIndexCase& c) {
  const double reached = schedule_temperature(initial_after, c.scale, static_cast<double>(MAXIMUM_REANNEAL_INDEX),
                                              static_cast<double>(c.dimension));
  EXPECT_NEAR(reached / c.target, 1.0, 1e-12);
}

TEST(ReannealInfiniteIndex, ParameterScheduleSettlesAtTheTopIndex) {
  const InfiniteIndexCase cases[] = {
      {"tiny scale", 2, 1e-300, 1.0, 1e-3, 1e-3},
      {"tiny scale, larger initial", 3, 1e-300, 4.0, 0.5, 0.5},
      // 39.8^200 overflows; here the scale term c * 50000^(1/200) counts.
      {"many parameters", 200, 1.0, 1.0, std::exp(-40.0), EPS_DOUBLE + std::exp(-40.0)},
  };
  for (const InfiniteIndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReannealProblem p(c.dimension);
    p.options.Reanneal_Parameters = TRUE;
    p.scale_parameters[0] = c.scale;
    p.initial_parameter_temp[0] = c.initial;
    p.current_parameter_temp[0] = c.current;
    p.run();
    EXPECT_EQ(p.index_parameters[0], MAXIMUM_REANNEAL_INDEX);
    expect_target_reached_at_top_index(p.initial_parameter_temp[0], c);
  }
}

TEST(ReannealInfiniteIndex, CostScheduleSettlesAtTheTopIndexInBothBranches) {
  struct Case {
    InfiniteIndexCase schedule;
    int reanneal_cost;
    double best, last;
  };
  const Case cases[] = {
      // Costs near 1e-3: the initial temperature is lowered to 2e-3 first, L = ln 4.
      {{"lowered to the costs", 2, 1e-300, 1.0, 5e-4, 5e-4}, 1, 1e-3, 2e-3},
      {{"current below the initial", 2, 1e-300, 1.0, 1e-3, 1e-3}, 5, 0.0, 0.0},
      // Current above the initial 1e-18: L = |ln((1e-18 + 1e-18) / 1e-18)| = ln 2.
      {{"current above the initial", 2, 1e-300, 1e-18, 1.0, 0.5e-18}, 2, 0.0, 0.0},
      {{"many parameters", 200, 1.0, 1.0, std::exp(-40.0), EPS_DOUBLE + std::exp(-40.0)}, 5, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schedule.name);
    ReannealProblem p(c.schedule.dimension);
    p.options.Reanneal_Cost = c.reanneal_cost;
    p.best_state.cost = c.best;
    p.last_state.cost = c.last;
    p.scale_cost = c.schedule.scale;
    p.initial_cost_temp = c.schedule.initial;
    p.current_cost_temp = c.schedule.current;
    p.run();
    EXPECT_EQ(p.index_cost, MAXIMUM_REANNEAL_INDEX);
    expect_target_reached_at_top_index(p.initial_cost_temp, c.schedule);
    EXPECT_EQ(p.options.Cost_Temp_Init, p.initial_cost_temp);
  }
}

}  // namespace
