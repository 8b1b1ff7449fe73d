// Run set-up: working memory, temperature scales, the sampled initial cost
// temperature, the options check and the refusal of unusable arguments.
#include <climits>
#include <cstring>
#include <deque>

#include "run_test_harness.h"

namespace {

using run_harness::count_of;
using run_harness::evaluations;
using run_harness::file_exists;
using run_harness::record;
using run_harness::RunFixture;

// Costs handed out one per call, in order; NaN once they run out, which
// ends the run with INVALID_COST_FUNCTION right after the sampling.
std::deque<double>& scripted_costs() {
  static std::deque<double> costs;
  return costs;
}

double scripted_cost(double* x, double*, double*, double*, double*, long* n, int*, int* flag, int*,
                     USER_DEFINES* options) {
  double cost = std::nan("");
  if (!scripted_costs().empty()) {
    cost = scripted_costs().front();
    scripted_costs().pop_front();
  }
  return record(x, *n, cost, *flag, options);
}

using SetupTest = RunFixture;

// Sampled costs 1, -3, 2, 0, 4: the mean absolute cost is 2; the deviation
// is sqrt(5.36 * 5 / 4) + 1e-18. The initial state's evaluation then fails,
// so the record still holds the sampled estimate.
TEST_F(SetupTest, InitialCostTemperatureInMeanAndDeviationModes) {
  struct Case {
    int number_cost_samples;
    double expected;
  };
  const Case cases[] = {{5, 2.0}, {-5, 2.588435821108957}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number_cost_samples);
    scripted_costs() = {1.0, -3.0, 2.0, 0.0, 4.0};
    options.Number_Cost_Samples = c.number_cost_samples;
    options.User_Initial_Parameters = TRUE;
    run(scripted_cost);
    EXPECT_EQ(exit_status, INVALID_COST_FUNCTION);
    EXPECT_EQ(options.Locate_Cost, LOCATE_INITIAL_COST_VALUE);
    EXPECT_EQ(options.Cost_Temp_Init, c.expected);
    EXPECT_EQ(options.Cost_Temp_Curr, c.expected);
  }
}

// A degenerate estimate is replaced by 2.718 for the run, with one line; the
// record keeps the estimate. Constant 2/3 has rounding noise and no fallback.
TEST_F(SetupTest, TooSmallCostTemperatureFallsBackTo2718) {
  struct Case {
    int number_cost_samples;
    double constant_cost;
    const char* fallback_line;  // nullptr: no fallback
  };
  const Case cases[] = {
      {-5, 3.0, "*** invalid too small cost temp = 1e-18, set to = 2.718 ***\n"},
      {5, 0.0, "*** invalid too small cost temp = 0, set to = 2.718 ***\n"},
      {-5, 2.0 / 3.0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constant_cost);
    std::remove(trace_path.c_str());
    scripted_costs() = std::deque<double>(7, c.constant_cost);  // 5 samples, initial state, first candidate
    options.Number_Cost_Samples = c.number_cost_samples;
    options.User_Initial_Parameters = TRUE;
    run(scripted_cost);
    const std::string text = trace();
    EXPECT_EQ(exit_status, INVALID_COST_FUNCTION);
    if (c.fallback_line != nullptr) {
      EXPECT_EQ(count_of(text, c.fallback_line), 1);
      // The first state report shows the replaced temperature.
      EXPECT_NE(text.find("*current_cost_temperature =        2.718\n"), std::string::npos);
    } else {
      EXPECT_EQ(text.find("*** invalid too small cost temp"), std::string::npos);
      EXPECT_GT(options.Cost_Temp_Init, 1e-9);
    }
  }
}

// c = -ln(1e-5) * exp(-ln(100) / D), with D counting the parameters that
// are not fixed; c_cost = Cost_Parameter_Scale_Ratio * c.
TEST_F(SetupTest, TemperatureScaleFollowsEffectiveDimension) {
  struct Case {
    double middle_maximum;  // equal to its minimum: the parameter is fixed
    double expected_c;
    const char* printed;
  };
  const Case cases[] = {{0.0, 1.1512925464970225, "temperature_scale =     1.151293\n"},
                        {5.0, 2.480384600548331, "temperature_scale =     2.480385\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_c);
    use_parameters({-1, -1, -1}, {-5.0, 0.0, -5.0}, {5.0, c.middle_maximum, 5.0}, {0.0, 0.0, 0.0});
    options.Limit_Generated = 3;
    run(run_harness::quadratic_cost);
    EXPECT_EQ(exit_status, NORMAL_EXIT);
    EXPECT_EQ(options.Cost_Temp_Scale, c.expected_c);
    EXPECT_NE(trace().find(c.printed), std::string::npos);
  }
}

// The attempt that goes over Limit_Invalid_Generated_States ends the run,
// valid or not; a run that ends in the sampling hands back cost 0 and a
// zero vector.
TEST_F(SetupTest, AttemptLimitEndsTheSampling) {
  options.Limit_Invalid_Generated_States = 0;
  parameters = {1.5, -2.5};
  const double result = run(run_harness::quadratic_cost);
  EXPECT_EQ(exit_status, TOO_MANY_INVALID_STATES);
  EXPECT_EQ(options.Locate_Cost, LOCATE_INITIAL_COST_TEMPERATURE);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(parameters, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(evaluations().size(), 1u);
}

// Two invalid options: both messages, the total, exit status 7, and no cost
// evaluation or random draw.
TEST_F(SetupTest, InvalidOptionsEndTheRunBeforeAnyEvaluation) {
  options.Limit_Acceptances = -1;
  options.Cost_Precision = 0.0;
  test_support::ScriptedRandom::script({});
  testing::internal::CaptureStdout();
  const double result = run(run_harness::quadratic_cost, test_support::ScriptedRandom::next);
  const std::string standard_output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(exit_status, INVALID_USER_INPUT);
  EXPECT_EQ(result, 0.0);
  EXPECT_TRUE(evaluations().empty());
  EXPECT_EQ(test_support::ScriptedRandom::calls(), 0);
  const std::string text = trace();
  EXPECT_NE(text.find("\n\n*** Limit_Acceptances < 0 ***\n\n"), std::string::npos);
  EXPECT_NE(text.find("\n\n*** Cost_Precision <= ZERO ***\n\n"), std::string::npos);
  EXPECT_NE(text.find("total number invalid OPTIONS = 2\n"), std::string::npos);
  EXPECT_NE(standard_output.find("*** Limit_Acceptances < 0 ***"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");
}

// The parameter table and the seed line, character for character.
TEST_F(SetupTest, ParameterTableLines) {
  use_parameters({-1, 2}, {-5.0, 0.0}, {5.0, 3.0}, {0.25, 1.0});
  seed = 17;
  options.Limit_Generated = 2;
  run(run_harness::quadratic_cost);
  const std::string text = trace();
  EXPECT_NE(text.find("Initial Random Seed = "), std::string::npos);
  const std::string table =
      "*number_parameters = 2\n\n"
      "index_v parameter_minimum parameter_maximum parameter_value parameter_type \n"
      " 0        -5           \t\t 5            \t 0.25         -1     \n"
      " 1        0            \t\t 3            \t 1            2      \n"
      "\n\n";
  EXPECT_NE(text.find(table), std::string::npos);
}

// Allocation fails at block k: "qox(): <name>" on standard output, -1 and
// -1, nothing written to the caller's vectors, no evaluation. Before the
// trace is opened (block 5) no file exists and no counter moves; after it
// (block 22) the trace holds the configuration report, it is closed, and a
// later run is an ordinary second run.
long blocks_before_failure = 0;
void* failing_allocator(std::size_t count, std::size_t size) {
  if (blocks_before_failure-- == 0) return nullptr;
  return std::calloc(count, size);
}

TEST_F(SetupTest, BlockAllocationFailure) {
  struct Case {
    long failing_block;
    const char* name;
    bool trace_opened;
  };
  const Case cases[] = {{5, "current_cost_temperature", false},
                        {22, "last_saved_state->parameter", true},
                        {27, "temperature_scale_parameters", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(trace_path.c_str());
    parameters = {0.5, -0.5};
    blocks_before_failure = c.failing_block - 1;
    qox_set_block_allocator(failing_allocator);
    testing::internal::CaptureStdout();
    const int opened_before = engine_module_state().number_qox_open;
    const double result = run(run_harness::quadratic_cost);
    const std::string standard_output = testing::internal::GetCapturedStdout();
    qox_set_block_allocator(nullptr);

    EXPECT_EQ(result, -1.0);
    EXPECT_EQ(exit_status, ALLOCATION_FAILED);
    EXPECT_EQ(standard_output,
              std::string("\n\n*** EXIT calloc failed in QOX *** qox(): ") + c.name + "\n\n");
    EXPECT_EQ(parameters, (std::vector<double>{0.5, -0.5}));
    EXPECT_TRUE(evaluations().empty());
    EXPECT_EQ(engine_module_state().qox_open, FALSE);
    EXPECT_EQ(file_exists(trace_path), c.trace_opened);
    EXPECT_EQ(engine_module_state().number_qox_open, opened_before + (c.trace_opened ? 1 : 0));
    if (c.trace_opened) {
      const std::string text = trace();
      const int opened = engine_module_state().number_qox_open;
      const std::string count_line =
          opened > 1 ? "\n\n\t\t number_qox_open = " + std::to_string(opened) + "\n" : "";
      EXPECT_EQ(text.rfind(count_line + "\t\tMERIDOX\n\n", 0), 0u);
      EXPECT_EQ(text.find("Initial Random Seed"), std::string::npos);
    }
  }
  // The module is not left believing a run is under way.
  run(run_harness::quadratic_cost);
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  EXPECT_NE(trace().find("\n\n\t\t number_qox_open = 3\n"), std::string::npos);
}

// A pointer that set-up would read is null: the check reports on standard
// output only, the status is 7, the result -1, and nothing is opened.
TEST_F(SetupTest, NullArgumentsAreRefusedBeforeAnythingIsOpened) {
  struct Case {
    const char* pointer;
    const char* message;  // nullptr: the check has no message for it
  };
  const Case cases[] = {{"seed", "*** seed == NULL ***"},
                        {"parameter_minimum", "*** parameter_minimum == NULL ***"},
                        {"parameter_type", "*** parameter_type == NULL ***"},
                        {"valid_state_generated_flag", "*** valid_state_generated_flag == NULL ***"},
                        {"curvature", "*** curvature == NULL ***"},
                        {"Qox_Out_File", "*** Qox_Out_File == NULL ***"},
                        {"cost_function", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    const std::string name = c.pointer;
    long* seed_pointer = name == "seed" ? nullptr : &seed;
    double* minimum = name == "parameter_minimum" ? nullptr : parameter_minimum.data();
    int* types = name == "parameter_type" ? nullptr : parameter_type.data();
    int* flag = name == "valid_state_generated_flag" ? nullptr : &valid_flag;
    double* curvature_pointer = name == "curvature" ? nullptr : curvature.data();
    options.Qox_Out_File = name == "Qox_Out_File" ? nullptr : trace_name.data();
    qox_cost_function cost = name == "cost_function" ? nullptr : run_harness::quadratic_cost;
    exit_status = -100;
    testing::internal::CaptureStdout();
    const double result = qox(cost, randflt, seed_pointer, parameters.data(), minimum, parameter_maximum.data(),
                              tangents.data(), curvature_pointer, &number_parameters, types, flag, &exit_status,
                              &options);
    const std::string standard_output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -1.0);
    EXPECT_EQ(exit_status, INVALID_USER_INPUT);
    if (c.message != nullptr) {
      EXPECT_NE(standard_output.find(c.message), std::string::npos);
    }
    EXPECT_FALSE(file_exists(trace_path));
    EXPECT_EQ(engine_module_state().number_qox_open, 0);
    EXPECT_EQ(engine_module_state().qox_open, FALSE);
  }
  // Null record and null status: nothing is written through them.
  testing::internal::CaptureStdout();
  EXPECT_EQ(qox(run_harness::quadratic_cost, randflt, &seed, parameters.data(), parameter_minimum.data(),
                parameter_maximum.data(), tangents.data(), curvature.data(), &number_parameters,
                parameter_type.data(), &valid_flag, nullptr, nullptr),
            -1.0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("*** OPTIONS == NULL ***"), std::string::npos);
}

// A trace file that cannot be opened: -2 and -1, the reason in exit_msg, and
// no evaluation, no draw and no counter moved.
TEST_F(SetupTest, UnopenableTraceEndsTheRunBeforeAnyEvaluation) {
  const std::string path = directory.path() + "/missing/qox.log";
  set_trace_name(path);
  parameters = {0.5, -0.5};
  test_support::ScriptedRandom::script({});
  const double result = run(run_harness::quadratic_cost, test_support::ScriptedRandom::next);
  EXPECT_EQ(result, -1.0);
  EXPECT_EQ(exit_status, TRACE_OPEN_FAILED);
  EXPECT_STREQ(exit_msg, ("The trace file '" + path + "' cannot be opened: No such file or directory.").c_str());
  EXPECT_TRUE(evaluations().empty());
  EXPECT_EQ(test_support::ScriptedRandom::calls(), 0);
  EXPECT_EQ(parameters, (std::vector<double>{0.5, -0.5}));
  EXPECT_EQ(engine_module_state().number_qox_open, 0);
  EXPECT_EQ(engine_module_state().recursive_qox_open, 0);
  EXPECT_EQ(engine_module_state().qox_open, FALSE);
}

}  // namespace
