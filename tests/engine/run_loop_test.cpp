// The annealing loop: every stopping rule with its exit status and the
// Locate_Cost it leaves, the schedule's numbers, and the invariants of a
// whole run.
#include <cstring>
#include <regex>

#include "run_test_harness.h"

namespace {

using run_harness::count_of;
using run_harness::evaluations;
using run_harness::record;
using run_harness::RunFixture;

using LoopTest = RunFixture;

long calls = 0;  // cost evaluations of the current run

// A candidate of the loop is the only evaluation that asks for an acceptance test.
bool is_loop_candidate(const run_harness::Evaluation& e) { return e.user_acceptance_flag_on_entry == FALSE; }

int loop_candidates() {
  int count = 0;
  for (const auto& e : evaluations()) count += is_loop_candidate(e) ? 1 : 0;
  return count;
}

double cost_at(double* x, long n) {
  double sum = 0.0;
  for (long i = 0; i < n; ++i) sum += (x[i] - 1.0) * (x[i] - 1.0);
  return sum;
}

// Shorthands for the cost functions of the table.
#define COST_FUNCTION(body)                                                                                  \
  [](double* x, double*, double*, double*, double*, long* n, int*, int* flag, int*, USER_DEFINES* o) -> double { \
    ++calls;                                                                                                 \
    (void)o;                                                                                                 \
    double cost = cost_at(x, *n);                                                                            \
    body;                                                                                                    \
    return record(x, *n, cost, *flag, o);                                                                    \
  }

bool in_loop(const USER_DEFINES* o) {
  return o->Locate_Cost == LOCATE_NEW_GENERATED_STATE || o->Locate_Cost == LOCATE_STATE_AFTER_BEST ||
         o->Locate_Cost == LOCATE_NEW_BEST_STATE;
}

struct StopCase {
  const char* name;
  void (*configure)(USER_DEFINES&);
  qox_cost_function cost_function;
  int exit_status;
  int locate_cost;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << c.name; }

const StopCase STOP_CASES[] = {
    {"GeneratedLimit", [](USER_DEFINES& o) { o.Limit_Generated = 20; }, COST_FUNCTION(), NORMAL_EXIT,
     LOCATE_EXIT_CURVATURES},
    {"NewBestThenLimit",
     [](USER_DEFINES& o) {
       o.Limit_Generated = 6;
       o.Curvature_0 = TRUE;
     },
     COST_FUNCTION(cost = -static_cast<double>(calls)), NORMAL_EXIT, LOCATE_NEW_BEST_STATE},
    {"LimitWithoutNewBest",
     [](USER_DEFINES& o) {
       o.Limit_Generated = 6;
       o.Curvature_0 = TRUE;
     },
     COST_FUNCTION(cost = 1.0), NORMAL_EXIT, LOCATE_NEW_GENERATED_STATE},
    {"ParameterTemperature", [](USER_DEFINES& o) { o.Initial_Parameter_Temperature = 1e-20; }, COST_FUNCTION(),
     P_TEMP_TOO_SMALL, LOCATE_EXIT_CURVATURES},
    {"CostTemperature",
     [](USER_DEFINES& o) {
       o.Cost_Parameter_Scale_Ratio = 100.0;
       o.Acceptance_Test = run_harness::accept_all_hook;
     },
     COST_FUNCTION(), C_TEMP_TOO_SMALL, LOCATE_EXIT_CURVATURES},
    {"CostRepeating",
     [](USER_DEFINES& o) {
       o.Limit_Generated = 0;
       o.Limit_Acceptances = 0;
       o.Acceptance_Frequency_Modulus = 1;
       o.Reanneal_Parameters = FALSE;
     },
     COST_FUNCTION(cost = 2.5), COST_REPEATING, LOCATE_EXIT_CURVATURES},
    {"InvalidStatesWhileSampling", [](USER_DEFINES& o) { o.Limit_Invalid_Generated_States = 3; },
     COST_FUNCTION(*flag = FALSE), TOO_MANY_INVALID_STATES, LOCATE_INITIAL_COST_TEMPERATURE},
    {"InvalidStatesInTheLoop", [](USER_DEFINES& o) { o.Limit_Invalid_Generated_States = 3; },
     COST_FUNCTION(if (in_loop(o)) *flag = FALSE), TOO_MANY_INVALID_STATES, LOCATE_NEW_GENERATED_STATE},
    {"StopRequest", [](USER_DEFINES& o) { o.Limit_Generated = 0; },
     COST_FUNCTION(cost = 1.0; if (calls == 9) o->Immediate_Exit = TRUE), IMMEDIATE_EXIT,
     LOCATE_NEW_GENERATED_STATE},
    {"InvalidOptions", [](USER_DEFINES& o) { o.Sequential_Parameters = 2; }, COST_FUNCTION(), INVALID_USER_INPUT,
     -1000},
    {"InvalidInitialCost", [](USER_DEFINES& o) { o.User_Initial_Parameters = TRUE; },
     COST_FUNCTION(if (calls == 6) cost = std::nan("")), INVALID_COST_FUNCTION, LOCATE_INITIAL_COST_VALUE},
    {"InvalidFirstCandidate", [](USER_DEFINES&) {}, COST_FUNCTION(if (in_loop(o)) cost = HUGE_VAL),
     INVALID_COST_FUNCTION, LOCATE_NEW_GENERATED_STATE},
    {"InvalidCandidateAfterNewBest", [](USER_DEFINES& o) { o.User_Initial_Parameters = TRUE; },
     COST_FUNCTION(if (calls == 7) cost = -1.0; if (calls == 8) cost = std::nan("")), INVALID_COST_FUNCTION,
     LOCATE_STATE_AFTER_BEST},
    {"InvalidCostWhileResampling",
     [](USER_DEFINES& o) {
       o.Acceptance_Frequency_Modulus = 2;
       o.Reanneal_Cost = 3;
     },
     COST_FUNCTION(if (o->Locate_Cost == LOCATE_REANNEAL_COST) cost = std::nan("")), INVALID_COST_FUNCTION,
     LOCATE_REANNEAL_COST},
    {"InvalidCostInDerivatives", [](USER_DEFINES& o) { o.Acceptance_Frequency_Modulus = 2; },
     COST_FUNCTION(if (o->Locate_Cost == LOCATE_DERIVATIVES) cost = std::nan("")), INVALID_COST_FUNCTION_DERIV,
     LOCATE_DERIVATIVES},
};

class StoppingRuleTest : public RunFixture, public ::testing::WithParamInterface<StopCase> {};

// Each rule ends the run with its status and the Locate_Cost it leaves; the
// caller always gets the best state, the restored cursor and a full trace.
TEST_P(StoppingRuleTest, EndsWithItsStatusAndLocation) {
  const StopCase& c = GetParam();
  calls = 0;
  options.Locate_Cost = -1000;
  options.Sequential_Parameters = -1;
  c.configure(options);
  const long caller_sequential = options.Sequential_Parameters;
  const double result = run(c.cost_function);

  EXPECT_EQ(exit_status, c.exit_status);
  EXPECT_EQ(options.Locate_Cost, c.locate_cost);
  EXPECT_EQ(options.Sequential_Parameters, caller_sequential);
  EXPECT_EQ(engine_module_state().qox_open, FALSE);
  const std::string text = trace();
  EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");
  if (c.exit_status != INVALID_USER_INPUT && c.exit_status != INVALID_COST_FUNCTION &&
      c.exit_status != INVALID_COST_FUNCTION_DERIV) {
    char final_line[128];
    std::snprintf(final_line, sizeof final_line, "final_cost = best_generated_state->cost = %-*.*g\n", G_FIELD,
                  G_PRECISION, result);
    EXPECT_NE(text.find(final_line), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRule, StoppingRuleTest, ::testing::ValuesIn(STOP_CASES),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The generator's draw limit: bounds 1.5e-18 apart leave no value at least
// 1e-18 inside both, so the first sample ends the run.
TEST_F(LoopTest, DrawLimitEndsTheRunWithTooManyInvalidStates) {
  use_parameters({-1}, {0.0}, {1.5e-18}, {1.0e-18});
  const double result = run(run_harness::quadratic_cost);
  EXPECT_EQ(exit_status, TOO_MANY_INVALID_STATES);
  EXPECT_EQ(result, 0.0);
  EXPECT_TRUE(evaluations().empty());
  EXPECT_EQ(count_of(trace(), "*** generate_new_state: no value inside the bounds within the draw limit ***\n"), 1);
}

// Limit_Acceptances 10 with every candidate accepted: the loop stops at the
// test after the 11th acceptance, not at the 10th.
TEST_F(LoopTest, AcceptanceLimitMustBeExceeded) {
  options.Limit_Acceptances = 10;
  options.Limit_Generated = 0;
  options.Acceptance_Test = run_harness::accept_all_hook;
  run(run_harness::quadratic_cost);
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  EXPECT_EQ(loop_candidates(), 11);
  EXPECT_NE(trace().find("*number_generated = 11, *number_accepted = 11\n"), std::string::npos);
}

// With the generator's draws chosen, the first candidate lies where the
// schedule's T_i = exp(-c) puts it, and the candidate at k_i = 8 where
// T_i = exp(-c * 8^(1/3)) puts it (D = 3, ratio 1e-5, anneal 100).
TEST_F(LoopTest, CandidatesFollowTheParameterSchedule) {
  use_parameters({-1, -1, -1}, {-10.0, -10.0, -10.0}, {10.0, 10.0, 10.0}, {0.0, 0.0, 0.0});
  options.Number_Cost_Samples = 1;
  options.User_Initial_Parameters = TRUE;
  options.Acceptance_Test = run_harness::accept_all_hook;
  options.Limit_Generated = 7;  // iterations 1 to 8
  options.Reanneal_Parameters = FALSE;
  options.Reanneal_Cost = 0;
  options.Curvature_0 = TRUE;
  std::deque<double> draws(3, 0.5);  // the cost sample: every z = 0
  for (int iteration = 1; iteration <= 8; ++iteration) {
    draws.push_back(iteration == 1 ? 0.75 : iteration == 8 ? 0.55 : 0.5);
    draws.push_back(0.5);
    draws.push_back(0.5);
  }
  test_support::ScriptedRandom::script(draws);
  run(run_harness::quadratic_cost, test_support::ScriptedRandom::next);
  ASSERT_EQ(exit_status, NORMAL_EXIT);
  EXPECT_EQ(test_support::ScriptedRandom::remaining(), 0u);

  auto draw = [](double u, double T) { return (std::pow(1.0 + 1.0 / T, std::fabs(u + u - 1.0)) - 1.0) * (1.0 * T); };
  const double T1 = 0.08371102409446797;
  const double T8 = 0.007007535554944596;
  const double first = draw(0.75, T1) * 20.0 + 0.0;
  const double eighth = draw(0.55, T8) * 20.0 + first;
  std::vector<double> candidates;
  for (const auto& e : evaluations()) {
    if (is_loop_candidate(e)) candidates.push_back(e.x[0]);
  }
  ASSERT_EQ(candidates.size(), 8u);
  EXPECT_EQ(candidates[0], first);
  EXPECT_EQ(candidates[6], first);
  EXPECT_EQ(candidates[7], eighth);
}

// The invariants of a whole run on a 2-D quadratic, in all-parameter and in
// sequential mode: the best state is the lowest valid cost evaluated, the
// best lines are its strict improvements, the counters at exit are those of
// the last best line, and the caller's cursor is back.
TEST_F(LoopTest, WholeRunInvariants) {
  for (const long sequential : {-1L, 1L}) {
    SCOPED_TRACE(sequential);
    std::remove(trace_path.c_str());
    evaluations().clear();
    parameters = {3.0, 3.0};
    options.Sequential_Parameters = sequential;
    options.Limit_Generated = 300;
    options.Limit_Acceptances = 0;
    options.Acceptance_Frequency_Modulus = 10;
    options.Reanneal_Cost = -3;
    const double result = run(run_harness::quadratic_cost);
    ASSERT_EQ(exit_status, NORMAL_EXIT);
    EXPECT_EQ(options.Sequential_Parameters, sequential);

    // Lowest cost among the initial state and the loop's candidates.
    double lowest = 0.0;
    bool initial_seen = false;
    std::vector<double> improvements;
    for (const auto& e : evaluations()) {
      if (e.locate_cost == LOCATE_INITIAL_COST_VALUE) {
        lowest = e.cost;
        initial_seen = true;
      } else if (initial_seen && is_loop_candidate(e)) {
        if (e.cost < lowest) {
          lowest = e.cost;
          improvements.push_back(e.cost);
        }
      }
    }
    EXPECT_EQ(result, lowest);
    EXPECT_EQ(run_harness::quadratic_cost(parameters.data(), nullptr, nullptr, nullptr, nullptr, &number_parameters,
                                          nullptr, &valid_flag, nullptr, &options),
              result);

    const std::string text = trace();
    const std::regex best_line(R"(best\.\.\.->cost=(\S+) +\*number_accepted=(\d+)  \*number_generated=(\d+)\n)");
    long last_accepted = 0;
    long last_generated = 0;
    std::size_t lines = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), best_line); it != std::sregex_iterator(); ++it) {
      ++lines;
      last_accepted = std::stol((*it)[2]);
      last_generated = std::stol((*it)[3]);
    }
    EXPECT_EQ(lines, improvements.size());
    EXPECT_GT(lines, 3u);
    EXPECT_EQ(options.N_Accepted, last_accepted);
    EXPECT_EQ(options.N_Generated, last_generated);
    EXPECT_NE(text.find("*number_generated = 301, "), std::string::npos);
    EXPECT_EQ(loop_candidates(), 301);
    EXPECT_NE(text.find("*number_accepted at best_generated_state->cost = " + std::to_string(last_accepted) + "\n"),
              std::string::npos);
  }
}

// The same seed gives the same run to the last bit.
TEST_F(LoopTest, SameSeedSameRun) {
  options.Limit_Generated = 150;
  options.Acceptance_Frequency_Modulus = 7;
  options.Reanneal_Cost = 4;
  const long initial_seed = seed;
  const double first_result = run(run_harness::quadratic_cost);
  const std::vector<double> first_parameters = parameters;
  const std::string first_trace = trace();
  const auto first_evaluations = evaluations();

  evaluations().clear();
  seed = initial_seed;
  use_parameters({-1, -1}, {-5.0, -5.0}, {5.0, 5.0}, {0.0, 0.0});
  std::remove(trace_path.c_str());
  const double second_result = run(run_harness::quadratic_cost);
  EXPECT_EQ(std::memcmp(&first_result, &second_result, sizeof(double)), 0);
  EXPECT_EQ(parameters, first_parameters);
  ASSERT_EQ(evaluations().size(), first_evaluations.size());
  for (std::size_t i = 0; i < first_evaluations.size(); ++i) {
    ASSERT_EQ(evaluations()[i].x, first_evaluations[i].x) << i;
  }
  const std::string second_trace = trace();
  const std::size_t from = first_trace.find("Initial Random Seed");
  EXPECT_EQ(second_trace.substr(second_trace.find("Initial Random Seed")), first_trace.substr(from));
}

// A candidate that the acceptance test rejects but that is lower than the
// best still becomes the best, with its line; the last accepted state stays.
TEST_F(LoopTest, RejectedLowerCandidateBecomesBest) {
  options.User_Initial_Parameters = TRUE;
  options.Limit_Generated = 4;
  options.Curvature_0 = TRUE;
  options.Acceptance_Test = [](double, double*, double*, long*, const void* o) {
    static_cast<USER_DEFINES*>(const_cast<void*>(o))->User_Acceptance_Flag = FALSE;
  };
  calls = 0;
  const double result = run(COST_FUNCTION(cost = 100.0 - static_cast<double>(calls)));
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  EXPECT_EQ(result, 100.0 - 11.0);  // 5 samples, the initial state, 5 candidates
  const std::string text = trace();
  EXPECT_EQ(count_of(text, "best...->cost="), 5);
  EXPECT_NE(text.find("best...->cost=89            *number_accepted=0  *number_generated=5\n"), std::string::npos);
  EXPECT_NE(text.find("last...->cost =           94\n"), std::string::npos);
}

// A stop request from the cost function: during a candidate it ends the run
// in the same iteration; during a re-sampling of the cost temperature it is
// dropped.
TEST_F(LoopTest, StopRequestDuringResamplingIsDropped) {
  options.Limit_Generated = 40;
  options.Acceptance_Frequency_Modulus = 3;
  options.Reanneal_Cost = -4;
  calls = 0;
  run(COST_FUNCTION(if (o->Locate_Cost == LOCATE_REANNEAL_COST) o->Immediate_Exit = TRUE));
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  int samples = 0;
  for (const auto& e : evaluations()) samples += e.locate_cost == LOCATE_REANNEAL_COST ? 1 : 0;
  EXPECT_GT(samples, 0);
  EXPECT_EQ(samples % 4, 0);  // -4: four samples at every reannealing point
}

}  // namespace

namespace {

// A scale option changed by the cost function during the run takes effect
// at the next iteration.
TEST_F(LoopTest, ScaleOptionChangedMidRunTakesEffect) {
  options.Limit_Generated = 20;
  calls = 0;
  run(COST_FUNCTION(if (calls == 12) o->Temperature_Ratio_Scale = 1e-10));
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  const double expected = -std::log(1e-10) * std::exp(-std::log(100.0) / 2.0);
  EXPECT_EQ(options.Cost_Temp_Scale, expected);
  EXPECT_NE(options.Cost_Temp_Scale, 1.1512925464970225);
}

}  // namespace

namespace {

// A caller that asks for no curvature (Curvature_0 TRUE) may pass no matrix.
// A cost function that then sets Curvature_0 to -1 asks every state report
// for the curvature block; with no matrix there is none, and the run ends
// normally instead of reading through the missing matrix.
TEST_F(LoopTest, CurvatureAskedForMidRunWithoutAMatrixIsNotPrinted) {
  options.Curvature_0 = TRUE;
  options.Limit_Generated = 50;
  long reset_seed = seed;
  resettable_randflt(&reset_seed, 1);
  seed = reset_seed;
  const qox_cost_function asks_for_curvature = COST_FUNCTION(o->Curvature_0 = -1);
  qox(asks_for_curvature, randflt, &seed, parameters.data(), parameter_minimum.data(), parameter_maximum.data(),
      tangents.data(), nullptr, &number_parameters, parameter_type.data(), &valid_flag, &exit_status, &options);
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  const std::string text = trace();
  EXPECT_EQ(text.find("curvature["), std::string::npos);
  EXPECT_NE(text.find(" NORMAL_EXIT exit_status = 0\n"), std::string::npos);
}

}  // namespace
