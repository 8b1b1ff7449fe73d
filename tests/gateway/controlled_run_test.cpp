// The controlled run and the handle operand of "minimize", through the
// substitute host and the real engine: the evaluation cap, the stop from
// inside an evaluation and what it leaves behind, the options put back, the
// best valid point and the judgement of costs that cannot be compared.
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gateway_state.h"
#include "gateway_test_support.h"
#include "run/module_state.h"
#include "qox.h"

namespace gateway_test {
namespace {

using substitute_host::make_function_handle;
using substitute_host::make_scalar;
using substitute_host::values_of;

constexpr double NONE = INFINITY;

// Several checks compare a cost with this sum by exact equality, so the cost functions and the
// checks must share this one function and its order of additions.
double sum_of_squares(const std::vector<double>& x) {
  double sum = 0.0;
  for (const double value : x) sum = sum + value * value;
  return sum;
}

// The validity output is added only when the caller asks for more than one output, so the same
// function serves runs with fun_outputs 1 and 2. release() gives up ownership, and the returned
// raw pointers become the receiver's to free.
std::vector<mxArray*> bowl(int nlhs, const std::vector<mxArray*>& inputs) {
  std::vector<mxArray*> out{make_scalar(sum_of_squares(values_of(inputs[0]))).release()};
  if (nlhs > 1) out.push_back(make_scalar(1.0).release());
  return out;
}

// Bytes of the process's heap in use.
long heap_in_use() { return static_cast<long>(mallinfo2().uordblks); }

struct Controlled {
  std::vector<double> x;
  double fval = 0.0;
  // By position, as the tests read it: 0 is the engine's exit code, 2 the number of evaluations, 3
  // the stop reason (0 none, 1 evaluation cap, 3 objective limit, 4 progress function) and 4 the
  // seed.
  std::vector<double> info;
  // Two columns stored one after the other: the first half holds evaluation counts, the second
  // half the best cost at each count. Entry i therefore has its cost at entries + i.
  std::vector<double> history;
};

class ControlledRunTest : public GatewayTest {
 protected:
  void SetUp() override {
    GatewayTest::SetUp();
    use_own_trace_file();
    substitute_host::register_function("bowl", bowl);
  }
  // The check comes before the base class tears down, so it sees the state just as the test body
  // left it, also after runs that ended by an exception.
  void TearDown() override {
    EXPECT_FALSE(gateway::run_is_active()) << "a run state was left on the stack";
    GatewayTest::TearDown();
  }

  // One controlled run of fun over [-1, 1]^2 from (0.5, -0.5).
  Controlled run(const char* fun, double fun_outputs, double cap, double objective_limit = -INFINITY,
                 const char* progress = nullptr, double every = 0.0, std::vector<std::string> pairs = {}) {
    // The start (0.5, -0.5) has a bowl cost of 0.25 + 0.25 = 0.5. Without a progress function an
    // empty 0-by-0 matrix takes its place, so the option pairs always begin at the same operand
    // position.
    Operands base("controlled minimize", make_function_handle(fun), std::vector<double>{0.5, -0.5},
                  std::vector<double>{-1.0, -1.0}, std::vector<double>{1.0, 1.0}, std::vector<double>{-1.0, -1.0},
                  substitute_host::make_double(1, 8, {fun_outputs, cap, NONE, objective_limit, every, 0.0, 1.0, 0.0}),
                  trace_name_,
                  progress != nullptr ? make_function_handle(progress) : substitute_host::make_double(0, 0));
    // This list only borrows pointers. The arrays belong to base and pair_arrays, and both must
    // stay alive until call_module has returned.
    std::vector<const mxArray*> inputs = base.pointers();
    std::vector<OwnedArray> pair_arrays;
    // Names and values alternate, so the list must have an even length. Each value is text that
    // std::stod turns into a number: {"delta_x", "0.5"} becomes the string delta_x and the scalar
    // 0.5.
    for (std::size_t k = 0; k < pairs.size(); k += 2) {
      pair_arrays.push_back(substitute_host::make_string(pairs[k]));
      pair_arrays.push_back(make_scalar(std::stod(pairs[k + 1])));
    }
    for (const OwnedArray& a : pair_arrays) inputs.push_back(a.get());
    const std::vector<OwnedArray> outputs = substitute_host::call_module(4, inputs);
    Controlled result;
    result.x = values_of(outputs.at(0).get());
    result.fval = values_of(outputs.at(1).get()).at(0);
    result.info = values_of(outputs.at(2).get());
    result.history = values_of(outputs.at(3).get());
    return result;
  }

  // Clearing first leaves only what "set" without arguments prints, so two listings can be
  // compared as text. Anything printed earlier is lost.
  std::string listing() {
    substitute_host::clear_printed_text();
    vorlin(0, "set");
    return substitute_host::printed_text();
  }
};

TEST_F(ControlledRunTest, TheEvaluationCapIsNeverExceededWhereverItFalls) {
  // Caps inside the initial sampling, the loop, and above a whole run.
  for (const double cap : {1.0, 4.0, 5.0, 6.0, 37.0, 250.0, 1e6}) {
    // Counted on the test's side, independently of the gateway, so that info[2] is checked against
    // the calls that really took place.
    long calls = 0;
    substitute_host::register_function("counted", [&](int nlhs, const std::vector<mxArray*>& inputs) {
      ++calls;
      return bowl(nlhs, inputs);
    });
    // limit_generated makes the engine end by itself, so the run with cap 1e6 finishes long before
    // its cap and shows the case without a stop.
    const Controlled result = run("counted", 1, cap, -INFINITY, nullptr, 0.0, {"limit_generated", "400"});
    EXPECT_LE(calls, cap) << cap;
    EXPECT_EQ(result.info[2], calls) << "every evaluation is counted, cap " << cap;
    // The reason is 1 only when the count landed on the cap: 37 calls under cap 37 give 1, while a
    // run that ends earlier by the engine's own rules gives 0.
    EXPECT_EQ(result.info[3], calls == cap && cap < 1e6 ? 1.0 : 0.0) << "stop reason, cap " << cap;
  }
}

TEST_F(ControlledRunTest, AStopFromInsideAnEvaluationReleasesTheEnginesMemoryAndTrace) {
  // The stop is a C++ exception of the gateway's own, not a host error: it
  // unwinds through the engine, whose 27 working blocks must all be freed.
  run("bowl", 2, 60.0);
  // Measured after one stopped run, so that memory allocated once and then kept does not count as
  // a leak of the loop below.
  const long heap_before = heap_in_use();
  constexpr int runs = 100;
  for (int k = 0; k < runs; ++k) run("bowl", 2, 60.0);
  // The bound is 100 * 27 * 16 = 43200 bytes. Losing all 27 blocks in each run, at no more than 16
  // bytes apiece, would already reach it, while a little unrelated heap growth still passes.
  EXPECT_LT(heap_in_use() - heap_before, runs * 27L * 16L) << "the working memory of stopped runs was kept";
  // The trace was closed: no run is under way, and a raw run afterwards is
  // an outermost run again.
  EXPECT_EQ(engine_module_state().qox_open, FALSE);
  // The counter is compared with its value just before the raw run, since the controlled runs
  // above may have raised it too.
  const int opened_before = engine_module_state().number_qox_open;
  vorlin(5, "minimize", "bowl", std::vector<double>{0.5}, std::vector<double>{-1.0}, std::vector<double>{1.0},
         std::vector<double>{-1.0});
  EXPECT_EQ(engine_module_state().number_qox_open, opened_before + 1);
}

TEST_F(ControlledRunTest, EveryPersistentOptionIsPutBackHoweverTheRunEnds) {
  vorlin(0, "set", "delta_x", 0.00123);
  vorlin(0, "set", "rand_seed", 4242.0);
  vorlin(0, "set", "use_rejected_cost", 1.0);
  // This option is not among the pairs below, so it checks that a run also preserves what its
  // pairs never mention. limit_generated is the opposite case: the pairs change it although the
  // test never set it.
  vorlin(0, "set", "test_in_cost_func", 1.0);
  const std::string before = listing();
  // The error starts inside an evaluation, so it has to cross the engine and the gateway, and the
  // options must be back by the time the caller catches it.
  substitute_host::register_function("failing", [&](int, const std::vector<mxArray*>&) -> std::vector<mxArray*> {
    throw substitute_host::HostError("failing: out of order");
  });
  const std::vector<std::string> engine_pairs = {"delta_x", "0.5", "rand_seed", "7", "limit_generated", "50",
                                                 "use_rejected_cost", "0"};
  run("bowl", 2, 1e6, -INFINITY, nullptr, 0.0, engine_pairs);  // normal end
  EXPECT_EQ(listing(), before) << "after a normal end";
  run("bowl", 2, 30.0, -INFINITY, nullptr, 0.0, engine_pairs);  // stopped at the cap
  EXPECT_EQ(listing(), before) << "after a stop at the cap";
  EXPECT_THROW(run("failing", 2, 1e6, -INFINITY, nullptr, 0.0, engine_pairs), substitute_host::HostError);
  EXPECT_EQ(listing(), before) << "after an error in fun";
  // A bad pair after good ones: the good ones are taken back too.
  EXPECT_THROW(run("bowl", 2, 1e6, -INFINITY, nullptr, 0.0, {"delta_x", "0.5", "no_such_option", "1"}),
               substitute_host::HostError);
  EXPECT_EQ(listing(), before) << "after a refused option";
}

TEST_F(ControlledRunTest, TheSeedGivenRepeatsTheRunAndTheInfoReportsIt) {
  const Controlled a = run("bowl", 1, 1e6, -INFINITY, nullptr, 0.0, {"rand_seed", "99"});
  const Controlled b = run("bowl", 1, 1e6, -INFINITY, nullptr, 0.0, {"rand_seed", "99"});
  EXPECT_EQ(a.info[4], 99.0);
  // memcmp compares bits, which is stricter than ==: it would tell 0.0 from -0.0.
  EXPECT_EQ(std::memcmp(a.x.data(), b.x.data(), 2 * sizeof(double)), 0);
  EXPECT_EQ(a.history, b.history);
}

TEST_F(ControlledRunTest, CostsThatCannotBeComparedMakeThePointInvalidAndTheSearchGoesOn) {
  // NaN left of 0, Inf and 1e18 in the lower half-plane: the valid region is
  // x(1) >= 0 and x(2) >= 0, whose best point is the origin.
  substitute_host::register_function("patchy", [&](int, const std::vector<mxArray*>& inputs) {
    const std::vector<double> x = values_of(inputs[0]);
    double cost = sum_of_squares(x);
    // The order of the branches matters where regions overlap: left of 0 the cost is NaN whatever
    // x[1] is. The starting point (0.5, -0.5) is not below -0.5 in x[1], so it gets -1e18 and the
    // search has to begin from an invalid point.
    if (x[0] < 0.0) cost = NAN;
    else if (x[1] < -0.5) cost = INFINITY;
    else if (x[1] < 0.0) cost = -1e18;
    return std::vector<mxArray*>{make_scalar(cost).release()};
  });
  const Controlled result = run("patchy", 1, 1e6);
  EXPECT_LT(result.info[0], TOO_MANY_INVALID_STATES) << "the engine ended by its own rules";
  // These two position checks are what would expose -1e18 accepted as a cost. It is lower than
  // every real cost here and would pass the bound on fval below.
  EXPECT_GE(result.x[0], 0.0);
  EXPECT_GE(result.x[1], 0.0);
  EXPECT_LT(result.fval, 1e-3);
}

TEST_F(ControlledRunTest, NoValidPointGivesNaNAndTheBestIsTheLowestValidEvaluation) {
  substitute_host::register_function("nowhere", [&](int, const std::vector<mxArray*>&) {
    // The cost is an ordinary number, so only the zero in the second output makes each point
    // invalid.
    return std::vector<mxArray*>{make_scalar(1.0).release(), make_scalar(0.0).release()};
  });
  const Controlled none = run("nowhere", 2, 500.0);
  EXPECT_TRUE(std::isnan(none.fval));
  EXPECT_TRUE(std::isnan(none.x[0]) && std::isnan(none.x[1]));
  EXPECT_TRUE(none.history.empty());

  // The history is strictly falling and ends at the best cost.
  const Controlled some = run("bowl", 2, 1e6);
  const std::size_t entries = some.history.size() / 2;
  // With fewer than two entries the loop would compare nothing, and with none the index 2 *
  // entries - 1 below would wrap around.
  ASSERT_GT(entries, 1u);
  for (std::size_t i = 1; i < entries; ++i) {
    EXPECT_GT(some.history[i], some.history[i - 1]) << "evaluation counts rise";
    EXPECT_LT(some.history[entries + i], some.history[entries + i - 1]) << "best costs fall";
  }
  EXPECT_EQ(some.history[2 * entries - 1], some.fval);
  // Exact equality holds only if the best point and its cost come from the same evaluation and
  // neither is rounded on the way out.
  EXPECT_EQ(some.fval, sum_of_squares(some.x));
}

TEST_F(ControlledRunTest, ObjectiveLimitAndProgressStopEndTheRunWithTheirReason) {
  // The start costs 0.5, above the limit of 0.01, so the run has to improve before it can stop for
  // this reason.
  const Controlled limited = run("bowl", 1, 1e6, 0.01);
  EXPECT_EQ(limited.info[3], 3.0);
  EXPECT_LE(limited.fval, 0.01);
  EXPECT_EQ(limited.history[limited.history.size() - 1], limited.fval) << "the stopping point is the best";

  long progress_calls = 0;
  substitute_host::register_function("progress", [&](int, const std::vector<mxArray*>& inputs) {
    ++progress_calls;
    EXPECT_EQ(mxGetM(inputs[0]), 6u);
    // The first of the six values is compared with 30 as the evaluation count. With a call every
    // 10 evaluations it is 10, 20, then 30, and the third answer of 1 asks for the stop.
    return std::vector<mxArray*>{make_scalar(values_of(inputs[0])[0] >= 30.0 ? 1.0 : 0.0).release()};
  });
  const Controlled stopped = run("bowl", 1, 1e6, -INFINITY, "progress", 10.0);
  EXPECT_EQ(stopped.info[3], 4.0);
  EXPECT_EQ(stopped.info[2], 30.0) << "every 10 evaluations, stop at the third call";
  EXPECT_EQ(progress_calls, 3);
}

TEST_F(ControlledRunTest, ACostThatIsNotARealScalarIsAnIdentifiedError) {
  // A 1-by-2 result stands for a cost of the wrong shape. The run must end in an error that
  // carries an identifier, not use the first element.
  substitute_host::register_function("pair", [&](int, const std::vector<mxArray*>&) {
    return std::vector<mxArray*>{substitute_host::make_double(1, 2, {1.0, 2.0}).release()};
  });
  EXPECT_THROW(run("pair", 1, 1e6), substitute_host::HostError);
  EXPECT_EQ(substitute_host::last_error_identifier(), "vorlin:funOutput");
}

TEST_F(ControlledRunTest, EvaluatingColumnsJudgesEachPointAsARunDoes) {
  std::vector<std::size_t> shapes;
  substitute_host::register_function("judged", [&](int, const std::vector<mxArray*>& inputs) {
    shapes.push_back(mxGetM(inputs[0]));
    const std::vector<double> x = values_of(inputs[0]);
    // Each point dictates its own verdict: its first coordinate comes back as the cost and its
    // second as the validity flag. The 2-by-6 matrix is stored by columns, so the list below reads
    // as six (cost, flag) pairs.
    return std::vector<mxArray*>{make_scalar(x[0]).release(), make_scalar(x[1]).release()};
  });
  // Columns (cost, valid): valid, invalid, NaN, Inf, -1e18, just below 1e18.
  const std::vector<OwnedArray> outputs =
      vorlin(1, "controlled evaluate", make_function_handle("judged"),
             substitute_host::make_double(2, 6, {2.5, 1, 3.0, 0, NAN, 1, INFINITY, 1, -1e18, 1, 9.9e17, NAN}),
             substitute_host::make_double(1, 2, {2.0, 1.0}));
  const std::vector<double> costs = values_of(outputs.at(0).get());
  ASSERT_EQ(costs.size(), 6u);
  EXPECT_EQ(costs[0], 2.5);
  for (const int k : {1, 2, 3, 4, 5}) EXPECT_TRUE(std::isnan(costs[k])) << "column " << k + 1;
  // Six entries also show that the function was called once per column, with no column skipped
  // because an earlier one was invalid.
  EXPECT_EQ(shapes, std::vector<std::size_t>(6, 1)) << "each point handed over as a row";
}

TEST_F(ControlledRunTest, MinimizeByAHandleGivesTheResultsOfTheNamedFunctionBitForBit) {
  vorlin(0, "set", "qox_out_file", "/dev/null");
  for (const bool with_test : {false, true}) {
    substitute_host::register_function("deciding", [&](int, const std::vector<mxArray*>& inputs) {
      const double cost = sum_of_squares(values_of(inputs[0]));
      // The second input is the threshold for the acceptance test: the function itself accepts a
      // point whose cost is at or below it and reports that as the third output.
      const double accept = cost <= mxGetScalar(inputs[1]) ? 1.0 : 0.0;
      return std::vector<mxArray*>{make_scalar(cost).release(), make_scalar(1.0).release(),
                                   make_scalar(accept).release()};
    });
    const char* name = with_test ? "deciding" : "bowl";
    // The option must match the function: bowl returns no third output, so the acceptance test is
    // switched on only for deciding.
    vorlin(0, "set", "test_in_cost_func", with_test ? 1.0 : 0.0);
    std::vector<std::vector<double>> results[2];
    for (int by_handle = 0; by_handle < 2; ++by_handle) {
      // Set again before each of the two runs, so that both start from the same seed and differ
      // only in how the function is named.
      vorlin(0, "set", "rand_seed", 31.0);
      OwnedArray fun = by_handle != 0 ? make_function_handle(name) : substitute_host::make_string(name);
      const std::vector<OwnedArray> outputs =
          vorlin(5, "minimize", std::move(fun), std::vector<double>{0.5, -0.5}, std::vector<double>{-1.0, -1.0},
                 std::vector<double>{1.0, 1.0}, std::vector<double>{-1.0, -1.0}, 7.0);
      for (const OwnedArray& output : outputs) results[by_handle].push_back(values_of(output.get()));
    }
    ASSERT_EQ(results[0].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      // Equal sizes must be certain before memcmp, which takes its length from the first result
      // alone and would read past a shorter second one.
      ASSERT_EQ(results[0][i].size(), results[1][i].size());
      EXPECT_EQ(std::memcmp(results[0][i].data(), results[1][i].data(), results[0][i].size() * sizeof(double)), 0)
          << "output " << i + 1 << (with_test ? " with test" : " without test");
    }
  }
}

}  // namespace
}  // namespace gateway_test
