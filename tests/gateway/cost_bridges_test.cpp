// Both cost bridges evaluated one at a time, with a scripted MATLAB cost
// function and the random source in a known position: the critical value,
// the draw before or after the call, the acceptance verdict, the
// replacement rule and the flags handed back to the engine.
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "cost_bridges.h"
#include "critical_value.h"
#include "gateway_error.h"
#include "gateway_state.h"
#include "gateway_test_support.h"
#include "random_source.h"

namespace gateway_test {
namespace {

using substitute_host::make_scalar;

// After a reset from 696969 the seed is 40679 and the next draw returns
// 0.8872528076171875, leaving the seed at 28629.
constexpr long SEED_AFTER_RESET = 40679;
// One draw moves the seed from 40679 to 28629, so a test can tell from the seed alone whether a
// draw has happened and on which side of the call.
constexpr long SEED_AFTER_ONE_DRAW = 28629;
constexpr double FIRST_DRAW = 0.8872528076171875;
constexpr double LAST_COST = 1.0;
constexpr double TEMPERATURE = 2.0;
// NaN compares unequal to everything, itself included, so a NaN result needs std::isnan and an
// input still holding NaN fails every EXPECT_EQ.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The Metropolis threshold of the first test after the reset.
double expected_critical() { return gateway::metropolis_critical_value(LAST_COST, FIRST_DRAW, TEMPERATURE); }

// What the MATLAB cost function saw in its last call.
struct SeenByCostFunction {
  // Number of outputs the bridge asked for: 2 without the test in the cost function, 3 with it.
  int nlhs = 0;
  std::vector<double> x;
  // Kept for comparing addresses only, to show that the operands are passed on as the same arrays
  // and not as copies.
  std::vector<const mxArray*> inputs;
  double critical_input = NaN;
  double flag_input = NaN;
  // Read inside the call. Compared with the seed after the evaluation, it shows whether the draw
  // came before or after the cost function ran.
  long seed_during_call = 0;
  int calls = 0;
};

// Holds everything a bridge reaches through raw pointers: the last cost, the input arrays and the
// operand list. The pointers in run_ and the options record lead back into this object, so it must
// outlive each evaluation.
class CostBridgeTest : public GatewayTest {
 protected:
  void SetUp() override {
    GatewayTest::SetUp();
    vorlin(0, "reset");  // first call: the record exists
    // Borrowed from the module state, which owns the record. It can be fetched only after the
    // first call, because the pointer is null until the set-up has run.
    options_ = gateway::module_state().options_record;
    options_->Last_Cost = &last_cost_;
    options_->Cost_Temp_Curr = TEMPERATURE;
    // The record and the settings share one seed, so "set rand_seed" issued during a cost function
    // call also moves the source the bridge draws from.
    options_->Random_Seed = &gateway::module_state().settings.rand_seed;
    // Puts the source in its starting position here as well, because several tests call start_run
    // directly and never go through restart_run.
    resettable_randflt(&gateway::module_state().settings.rand_seed, 1);
  }
  void TearDown() override {
    end_run();
    GatewayTest::TearDown();
  }
  void end_run() {
    // The active run goes first, while the run state and the arrays it refers to still exist. The
    // operand list follows, then the arrays its pointers lead to.
    active_.reset();
    prhs_.clear();
    arguments_.clear();
    extras_.clear();
    // A blank run state drops the pointers into the arrays just freed. The next start_run fills
    // every field the bridges need.
    run_ = gateway::MatlabCostCall{};
    seen_ = SeenByCostFunction{};
  }
  // A fresh run with the random source back at its known position.
  void restart_run(bool with_test) {
    end_run();
    // The seed must be back at 696969 before the reset below, which advances it to 40679. In the
    // other order the table tests would start from the position the previous case left.
    gateway::module_state().settings.rand_seed = 696969;
    resettable_randflt(&gateway::module_state().settings.rand_seed, 1);
    // Settings outlive a run, so a case that switched this on would otherwise change the next one.
    // Tests wanting another value set it after restart_run.
    gateway::module_state().settings.use_rejected_cost = 0;
    start_run(with_test);
  }

  // Builds the run state the way "minimize" does for three parameters and
  // two extra operands.
  void start_run(bool with_test) {
    // The 3-by-1 array for the parameter vector is the first input in both modes. It starts
    // without the point; the bridge has to put x_ there before the call.
    arguments_.push_back(substitute_host::make_double(3, 1));
    if (with_test) {
      arguments_.push_back(make_scalar(0.0));
      arguments_.push_back(make_scalar(0.0));
      // The run state points straight at the data of the second and third inputs, so whatever the
      // bridge writes there is what the cost function reads, with no further copying.
      run_.critical_cost_value = mxGetPr(arguments_[1].get());
      run_.user_acceptance_flag = mxGetPr(arguments_[2].get());
    } else {
      // Without the test in the cost function these two values are not inputs. The bridge still
      // has somewhere to write them, and the tests can read the flag back.
      run_.critical_cost_value = &critical_block_;
      run_.user_acceptance_flag = &flag_block_;
    }
    extras_.push_back(make_scalar(11.0));
    extras_.push_back(substitute_host::make_string("extra"));
    // The order is part of the calling convention: own arguments first, extra operands last. That
    // makes 1 + 2 = 3 inputs without the test and 3 + 2 = 5 with it.
    for (const OwnedArray& argument : arguments_) prhs_.push_back(argument.get());
    for (const OwnedArray& extra : extras_) prhs_.push_back(extra.get());
    std::snprintf(run_.cost_func_name, sizeof run_.cost_func_name, "%s", "scripted_cost");
    run_.matlab_cost_func_nrhs = static_cast<int>(prhs_.size());
    // Taken only after the last push_back, since a growing vector may move its storage and leave
    // this pointer dangling.
    run_.matlab_cost_func_prhs = prhs_.data();
    run_.cost_function = with_test ? gateway::cost_function_with_test : gateway::cost_function_without_test;
    // Comes last, when every field of the run state is filled in. emplace also ends an earlier
    // active run before it starts this one.
    active_.emplace(run_);
  }

  // The cost function returns these outputs and records what it saw.
  void script_outputs(std::vector<double> outputs, std::function<void()> during_call = nullptr) {
    substitute_host::register_function(
        "scripted_cost", [this, outputs, during_call](int nlhs, const std::vector<mxArray*>& inputs) {
          seen_.nlhs = nlhs;
          seen_.x = substitute_host::values_of(inputs[0]);
          seen_.inputs.assign(inputs.begin(), inputs.end());
          // The size alone does not decide: without the test there are also three inputs, but the
          // third is then the string "extra" and not a flag.
          if (inputs.size() >= 3 && run_.cost_function == gateway::cost_function_with_test) {
            seen_.critical_input = mxGetScalar(inputs[1]);
            seen_.flag_input = mxGetScalar(inputs[2]);
          }
          seen_.seed_during_call = gateway::module_state().settings.rand_seed;
          ++seen_.calls;
          // Runs after the recording, so seen_ shows the state on entry even when the callback
          // changes the seed or the settings.
          if (during_call) during_call();
          std::vector<mxArray*> result;
          // release() hands each array to the caller, which then has to free it. The tests that
          // count live arrays depend on this.
          for (const double value : outputs) result.push_back(make_scalar(value).release());
          return result;
        });
  }

  // One evaluation as the engine makes it: the two flags set first.
  double evaluate(int sent_flag) {
    options_->User_Acceptance_Flag = sent_flag;
    // Cleared beforehand so that finding 1 afterwards proves that the bridge set it.
    options_->Cost_Acceptance_Flag = 0;
    cost_flag_ = 1;
    // Five arguments are null because these evaluations work without them. A bridge that starts to
    // read one of them would dereference a null pointer here.
    return run_.cost_function(x_, nullptr, nullptr, nullptr, nullptr, &dimension_, nullptr, &cost_flag_,
                              &exit_code_, options_);
  }

  USER_DEFINES* options_ = nullptr;
  double last_cost_ = LAST_COST;
  double x_[3] = {0.5, -1.25, 3.0};
  long dimension_ = 3;
  int cost_flag_ = 1;
  int exit_code_ = 0;
  double critical_block_ = 0.0;
  double flag_block_ = 0.0;
  gateway::MatlabCostCall run_;
  std::vector<OwnedArray> arguments_;
  std::vector<OwnedArray> extras_;
  std::vector<mxArray*> prhs_;
  // Declared after the run state, the arrays and the operand list. Members are destroyed in
  // reverse order, so the active run ends before what it refers to.
  std::optional<gateway::ActiveRun> active_;
  SeenByCostFunction seen_;
};

// Which cost the bridge returns to the engine: the function's own output, or the critical value
// put in its place for a rejected state.
enum class Reported { OwnCost, CriticalValue };

struct BridgeCase {
  const char* what;
  int sent_flag;             // 0: a test is pending
  std::vector<double> outputs;  // cost, validity[, decision]; a NaN cost stands for itself
  // When set, the first output in the row is overwritten with expected_critical() before the
  // evaluation, which tests the boundary with the exact double.
  bool cost_is_critical;     // the cost output is the critical value itself
  int use_rejected_cost;
  // Not limited to 0 and 1: with the test in the cost function it is the third output converted to
  // int, so 2.7 gives 2.
  int verdict;               // User_Acceptance_Flag after the evaluation
  int cost_flag;             // the validity flag handed to the engine
  Reported reported;
};

void check_evaluation(CostBridgeTest& test_case, const BridgeCase& c, double result, double own_cost) {
  (void)test_case;
  // Exact equality is intended. The expected value comes from the same function with the same
  // cost, draw and temperature, and an own cost is passed through unchanged.
  if (c.reported == Reported::CriticalValue) {
    EXPECT_EQ(result, expected_critical()) << c.what;
  } else if (std::isnan(own_cost)) {
    EXPECT_TRUE(std::isnan(result)) << c.what;
  } else {
    EXPECT_EQ(result, own_cost) << c.what;
  }
}

using CostFunctionWithoutTest = CostBridgeTest;

TEST_F(CostFunctionWithoutTest, VerdictReplacementAndDrawAfterTheCall) {
  // By the Metropolis rule the critical value is 1 - 2 ln 0.88725, about 1.24, so a cost of 1.0
  // passes and 5.0 fails. A failing cost is replaced only if its validity flag is non-zero after
  // conversion to int and use_rejected_cost is 0. A NaN cost fails the comparison and is therefore
  // rejected.
  const BridgeCase cases[] = {
      {"cost below the critical value is accepted", 0, {1.0, 1.0}, false, 0, 1, 1, Reported::OwnCost},
      {"cost equal to the critical value is accepted", 0, {0.0, 1.0}, true, 0, 1, 1, Reported::OwnCost},
      {"rejected valid state reports the critical value", 0, {5.0, 1.0}, false, 0, 0, 1, Reported::CriticalValue},
      {"use_rejected_cost keeps the own cost", 0, {5.0, 1.0}, false, 1, 0, 1, Reported::OwnCost},
      {"rejected invalid state is never replaced", 0, {5.0, 0.0}, false, 0, 0, 0, Reported::OwnCost},
      {"NaN cost is rejected and replaced", 0, {NaN, 1.0}, false, 0, 0, 1, Reported::CriticalValue},
      {"flag 2 is valid", 0, {5.0, 2.0}, false, 0, 0, 2, Reported::CriticalValue},
      {"flag -0.7 truncates to 0: invalid", 0, {5.0, -0.7}, false, 0, 0, 0, Reported::OwnCost},
      {"NaN flag gives INT_MIN: valid", 0, {5.0, NaN}, false, 0, 0, INT_MIN, Reported::CriticalValue},
      {"no pending test: no draw, no verdict", 1, {5.0, 1.0}, false, 0, 1, 1, Reported::OwnCost},
  };
  for (const BridgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    restart_run(false);
    std::vector<double> outputs = c.outputs;
    if (c.cost_is_critical) outputs[0] = expected_critical();
    // Must follow restart_run, which sets it back to 0.
    gateway::module_state().settings.use_rejected_cost = c.use_rejected_cost;
    script_outputs(outputs);

    const double result = evaluate(c.sent_flag);

    check_evaluation(*this, c, result, outputs[0]);
    EXPECT_EQ(options_->User_Acceptance_Flag, c.verdict);
    EXPECT_EQ(cost_flag_, c.cost_flag);
    // Expected in every row, for rejected and invalid states too, so it does not carry the
    // verdict.
    EXPECT_EQ(options_->Cost_Acceptance_Flag, 1);
    EXPECT_EQ(seen_.nlhs, 2);
    EXPECT_EQ(seen_.x, (std::vector<double>{0.5, -1.25, 3.0}));
    EXPECT_EQ(seen_.seed_during_call, SEED_AFTER_RESET) << "the draw comes after the call";
    // A pending test uses exactly one draw, 40679 to 28629. With the flag sent as 1 the random
    // sequence must stay where it was.
    EXPECT_EQ(gateway::module_state().settings.rand_seed, c.sent_flag == 0 ? SEED_AFTER_ONE_DRAW : SEED_AFTER_RESET);
    EXPECT_EQ(flag_block_, static_cast<double>(c.sent_flag));
  }
}

TEST_F(CostFunctionWithoutTest, PassesTheParameterVectorThenTheExtraOperandsUnchanged) {
  start_run(false);
  script_outputs({1.0, 1.0});
  evaluate(1);
  ASSERT_EQ(seen_.inputs.size(), 3u);
  EXPECT_EQ(seen_.inputs[0], prhs_[0]);
  EXPECT_EQ(seen_.inputs[1], extras_[0].get());
  EXPECT_EQ(seen_.inputs[2], extras_[1].get());
}

TEST_F(CostFunctionWithoutTest, SettingsChangedInsideTheCallTakeEffectInTheSameEvaluation) {
  start_run(false);
  // use_rejected_cost is read after the call; the draw after the call starts
  // from the new seed 0: two steps give 13849, then 48742.
  // A cost far above any critical value (at most 1 + 1022 ln 2 * 2) is rejected.
  script_outputs({1.0e6, 1.0}, [] {
    // The gateway is entered again from inside the cost function while a run is active, so the
    // bridge must not rely on settings it read before the call.
    vorlin(0, "set", "use_rejected_cost", 1.0);
    vorlin(0, "set", "rand_seed", 0.0);
  });
  const double result = evaluate(0);
  // Had the old setting 0 been used, the result would be the critical value, which is at most
  // about 1418, and not the own cost.
  EXPECT_EQ(result, 1.0e6);
  EXPECT_EQ(options_->User_Acceptance_Flag, 0);
  EXPECT_EQ(gateway::module_state().settings.rand_seed, 48742);
}

TEST_F(CostFunctionWithoutTest, WrongNumberOfOutputsIsTheHostsErrorAndLeavesNothingAlive) {
  start_run(false);
  // One output where two are requested. The host itself raises the error, so it arrives as a
  // HostError and not as a GatewayError.
  script_outputs({1.0});
  try {
    evaluate(0);
    ADD_FAILURE() << "no error";
  } catch (const substitute_host::HostError& error) {
    EXPECT_STREQ(error.what(), "scripted_cost: function called with too many outputs");
  }
  EXPECT_EQ(substitute_host::live_arrays(), 3) << "only the run's own argument and extras are alive";
}

TEST_F(CostBridgeTest, AnOutputLeftUndefinedEndsTheCallWithAnError) {
  for (const bool with_test : {false, true}) {
    SCOPED_TRACE(with_test ? "with test" : "without test");
    restart_run(with_test);
    // Position of the last output, counted from 1 as in the message. With the test the script
    // returns 1.0, 1.0 and null, and output 3 is reported.
    const int missing = with_test ? 3 : 2;
    substitute_host::register_function("scripted_cost", [missing](int, const std::vector<mxArray*>&) {
      std::vector<mxArray*> outputs;
      for (int i = 1; i < missing; ++i) outputs.push_back(make_scalar(1.0).release());
      outputs.push_back(nullptr);  // the last output requested is left undefined
      return outputs;
    });
    try {
      evaluate(0);
      ADD_FAILURE() << "no error";
    } catch (const gateway::GatewayError& error) {
      EXPECT_EQ(std::string(error.what()), "Error: The cost function 'scripted_cost' left output " +
                                               std::to_string(missing) + " undefined.");
    }
    // The run itself owns 1 + 2 = 3 arrays without the test and 3 + 2 = 5 with it; anything above
    // that is a leaked output.
    EXPECT_EQ(substitute_host::live_arrays(), static_cast<long>(arguments_.size() + extras_.size()))
        << "the outputs that exist were released";
  }
}

using CostFunctionWithTest = CostBridgeTest;

TEST_F(CostFunctionWithTest, DecisionFromTheThirdOutputAndDrawBeforeTheCall) {
  // The third output alone decides: a cost of 5.0 is accepted although the critical value is about
  // 1.24. Replacement needs a pending test, a decision of 0, a valid state and use_rejected_cost
  // at 0. In the last row the decision is 0 but no test was pending, so the own cost stays.
  const BridgeCase cases[] = {
      {"accepted by the function", 0, {5.0, 1.0, 1.0}, false, 0, 1, 1, Reported::OwnCost},
      {"rejected valid state reports the critical value", 0, {5.0, 1.0, 0.0}, false, 0, 0, 1,
       Reported::CriticalValue},
      {"use_rejected_cost keeps the own cost", 0, {5.0, 1.0, 0.0}, false, 1, 0, 1, Reported::OwnCost},
      {"rejected invalid state is never replaced", 0, {5.0, 0.0, 0.0}, false, 0, 0, 0, Reported::OwnCost},
      {"decision 2.7 truncates to 2", 0, {5.0, 1.0, 2.7}, false, 0, 2, 1, Reported::OwnCost},
      {"NaN decision gives INT_MIN", 0, {5.0, 1.0, NaN}, false, 0, INT_MIN, 1, Reported::OwnCost},
      {"no pending test: the decision still overwrites the flag", 1, {5.0, 1.0, 0.0}, false, 0, 0, 1,
       Reported::OwnCost},
  };
  for (const BridgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    restart_run(true);
    gateway::module_state().settings.use_rejected_cost = c.use_rejected_cost;
    script_outputs(c.outputs);

    const double result = evaluate(c.sent_flag);

    check_evaluation(*this, c, result, c.outputs[0]);
    EXPECT_EQ(options_->User_Acceptance_Flag, c.verdict);
    EXPECT_EQ(cost_flag_, c.cost_flag);
    EXPECT_EQ(options_->Cost_Acceptance_Flag, 1);
    EXPECT_EQ(seen_.nlhs, 3);
    EXPECT_EQ(seen_.x, (std::vector<double>{0.5, -1.25, 3.0}));
    EXPECT_EQ(seen_.flag_input, static_cast<double>(c.sent_flag));
    if (c.sent_flag == 0) {
      EXPECT_EQ(seen_.seed_during_call, SEED_AFTER_ONE_DRAW) << "the draw comes before the call";
      EXPECT_EQ(seen_.critical_input, expected_critical());
    } else {
      EXPECT_EQ(seen_.seed_during_call, SEED_AFTER_RESET) << "no draw without a pending test";
      EXPECT_EQ(seen_.critical_input, 0.0) << "before the first test the critical value reads 0";
    }
    // Holds in both branches: nothing is drawn once the cost function has returned.
    EXPECT_EQ(gateway::module_state().settings.rand_seed, seen_.seed_during_call);
  }
}

TEST_F(CostFunctionWithTest, UntestedEvaluationKeepsThePreviousCriticalValue) {
  start_run(true);
  script_outputs({5.0, 1.0, 0.0});
  evaluate(0);
  const double first_critical = seen_.critical_input;
  // The same run goes on, without a restart. The critical value input still holds the number from
  // the first evaluation, and only the flag input changes from 0 to 1.
  evaluate(1);
  EXPECT_EQ(seen_.critical_input, first_critical);
  EXPECT_EQ(seen_.flag_input, 1.0);
  ASSERT_EQ(seen_.inputs.size(), 5u);
  EXPECT_EQ(seen_.inputs[3], extras_[0].get());
  EXPECT_EQ(seen_.inputs[4], extras_[1].get());
}

// Needs no fixture: the hook has to throw before it touches any of its null arguments or the
// module state.
TEST(UserAcceptanceTest, ReachingTheHookIsAnInternalError) {
  try {
    gateway::user_acceptance_test(1.0, nullptr, nullptr, nullptr, nullptr);
    ADD_FAILURE() << "the hook returned";
  } catch (const gateway::GatewayError& error) {
    EXPECT_STREQ(error.what(), "Internal Error: user_acceptance_test () is called.");
  }
}

}  // namespace
}  // namespace gateway_test
