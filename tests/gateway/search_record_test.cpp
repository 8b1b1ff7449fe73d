// The search records through the substitute host and the real engine: an
// annealing run gives the evaluations that the former controlled run gave,
// bit for bit, every limit ends the call with no evaluation after it, points
// outside the box are never evaluated, the options are put back after a
// batch, the trace of a run the record ended gets its closing block, errors
// of fun are invalid points where asked, fun's outputs are told at its first
// evaluation, and the operands, ids and outputs of fun are checked.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gateway_state.h"
#include "gateway_test_support.h"
#include "qox.h"
#include "run/module_state.h"
#include "search_call.h"

namespace gateway_test {
namespace {

using substitute_host::field_of;
using substitute_host::make_double;
using substitute_host::make_function_handle;
using substitute_host::make_logical;
using substitute_host::make_scalar;
using substitute_host::make_string;
using substitute_host::make_struct;
using substitute_host::text_of;
using substitute_host::values_of;

double sum_of_squares(const std::vector<double>& x) {
  double sum = 0.0;
  for (const double value : x) sum = sum + value * value;
  return sum;
}

std::string file_text(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

using Fields = std::vector<std::pair<std::string, OwnedArray>>;

// Fields of a struct operand, with one of them replaced or left out.
Fields with(Fields fields, const std::string& name, OwnedArray value) {
  for (auto& field : fields) {
    if (field.first == name) {
      field.second = std::move(value);
      return fields;
    }
  }
  fields.emplace_back(name, std::move(value));
  return fields;
}

Fields without(Fields fields, const std::string& name) {
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (it->first == name) {
      fields.erase(it);
      break;
    }
  }
  return fields;
}

// The problem over [-1, 1]^n with n real parameters.
Fields problem_fields(std::size_t n = 2, double outputs = 1.0, bool as_row = false, bool errors_as_invalid = false) {
  Fields fields;
  fields.emplace_back("lb", substitute_host::make_column(std::vector<double>(n, -1.0)));
  fields.emplace_back("ub", substitute_host::make_column(std::vector<double>(n, 1.0)));
  fields.emplace_back("types", substitute_host::make_column(std::vector<double>(n, -1.0)));
  fields.emplace_back("outputs", make_scalar(outputs));
  fields.emplace_back("asRow", make_logical(as_row));
  fields.emplace_back("errorsAsInvalid", make_logical(errors_as_invalid));
  return fields;
}

Fields limit_fields(double max_evaluations = INFINITY, double objective_limit = -INFINITY,
                    const char* progress = nullptr, double every = 0.0, bool at_best = false,
                    double max_time = INFINITY) {
  Fields fields;
  fields.emplace_back("maxEvaluations", make_scalar(max_evaluations));
  fields.emplace_back("maxTime", make_scalar(max_time));
  fields.emplace_back("elapsed", make_scalar(0.0));
  fields.emplace_back("objectiveLimit", make_scalar(objective_limit));
  fields.emplace_back("progress", progress != nullptr ? make_function_handle(progress) : make_double(0, 0));
  fields.emplace_back("progressEvery", make_scalar(every));
  fields.emplace_back("progressAtBest", make_logical(at_best));
  return fields;
}

Fields start_fields(const std::vector<double>& x0, double share, double seed, const std::string& trace,
                    Fields engine = {}) {
  Fields fields;
  fields.emplace_back("x0", substitute_host::make_column(x0));
  fields.emplace_back("share", make_scalar(share));
  fields.emplace_back("seed", make_scalar(seed));
  fields.emplace_back("engine", make_struct(std::move(engine)));
  fields.emplace_back("traceFile", make_string(trace));
  return fields;
}

Fields engine_fields(const std::vector<std::pair<std::string, double>>& options) {
  Fields fields;
  for (const auto& option : options) fields.emplace_back(option.first, make_scalar(option.second));
  return fields;
}

double number(const OwnedArray& s, const char* name) { return values_of(field_of(s.get(), name)).at(0); }
std::vector<double> numbers(const OwnedArray& s, const char* name) { return values_of(field_of(s.get(), name)); }
std::string text(const OwnedArray& s, const char* name) { return text_of(field_of(s.get(), name)); }

class SearchRecordTest : public GatewayTest {
 protected:
  void SetUp() override {
    GatewayTest::SetUp();
    vorlin(0, "reset");
    use_own_trace_file();
    reset_engine_module_state();
    substitute_host::register_function("bowl", [this](int nlhs, const std::vector<mxArray*>& inputs) {
      ++bowl_calls_;
      std::vector<mxArray*> out{make_scalar(sum_of_squares(values_of(inputs[0]))).release()};
      if (nlhs > 1) out.push_back(make_scalar(1.0).release());
      return out;
    });
    register_fun_call_catcher(catcher_calls_);
  }
  void TearDown() override {
    EXPECT_FALSE(gateway::run_is_active()) << "a run state was left on the stack";
    gateway::module_state().search_calls.clear();
    EXPECT_EQ(substitute_host::persistent_arrays(), 0) << "a record kept its handles";
    GatewayTest::TearDown();
  }

  double open(const char* fun = "bowl", Fields problem = problem_fields(), Fields limits = limit_fields()) {
    const std::vector<OwnedArray> id = vorlin(1, "search open", make_function_handle(fun),
                                              make_struct(std::move(problem)), make_struct(std::move(limits)));
    return values_of(id.at(0).get()).at(0);
  }
  OwnedArray anneal(double id, Fields start) {
    std::vector<OwnedArray> run = vorlin(1, "search anneal", id, make_struct(std::move(start)));
    return std::move(run.at(0));
  }
  OwnedArray anneal(double id, double share, double seed = 1.0, const std::string& trace = "") {
    return anneal(id, start_fields({0.5, -0.5}, share, seed, trace));
  }
  // The costs of a batch and the state after it (the feasibility flags,
  // the second output, in feasible_).
  std::pair<std::vector<double>, OwnedArray> evaluate(double id, OwnedArray points) {
    std::vector<OwnedArray> outputs = vorlin(3, "search evaluate", id, std::move(points));
    EXPECT_TRUE(mxIsLogical(outputs.at(1).get()));
    feasible_ = values_of(outputs.at(1).get());
    return {values_of(outputs.at(0).get()), std::move(outputs.at(2))};
  }
  OwnedArray state(double id) { return std::move(vorlin(1, "search state", id).at(0)); }

  long bowl_calls_ = 0;
  long catcher_calls_ = 0;
  std::vector<double> feasible_;
};

// ---------------------------------------------------------------- the anneal

// What one annealing run gave, read from either command.
struct RunRecord {
  std::vector<std::vector<double>> points;  // every point fun was called at
  std::vector<double> x;
  double fval = 0.0;
  double engine_status = 0.0;
  double evaluations = 0.0;
  double generated = 0.0;
  double accepted = 0.0;
  std::vector<double> history;
};

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class AnnealThroughTheRecord : public SearchRecordTest {
 protected:
  // A cost with invalid regions (a NaN, a false valid, an infinite and a
  // huge cost), so that the stand-in cost and the draws of invalid points
  // count too; every point is recorded.
  void SetUp() override {
    SearchRecordTest::SetUp();
    substitute_host::register_function("patchy", [this](int nlhs, const std::vector<mxArray*>& inputs) {
      const std::vector<double> x = values_of(inputs[0]);
      points_.push_back(x);
      double cost = sum_of_squares(x) + 0.1 * std::sin(7.0 * x[0]);
      bool valid = true;
      if (x[0] < -0.6) cost = NAN;
      else if (x[1] > 0.7) valid = false;
      else if (x[1] < -0.8) cost = INFINITY;
      else if (x[0] > 0.8) cost = 2e18;
      std::vector<mxArray*> out{make_scalar(cost).release()};
      if (nlhs > 1) out.push_back(make_logical(valid).release());
      return out;
    });
  }

  RunRecord through_record(double outputs, bool as_row, double cap, double seed, Fields engine_options) {
    points_.clear();
    reset_engine_module_state();
    const double id = open("patchy", problem_fields(2, outputs, as_row));
    const OwnedArray run = anneal(id, start_fields({0.5, -0.5}, cap, seed, "", std::move(engine_options)));
    const OwnedArray after = std::move(vorlin(1, "search close", id).at(0));
    RunRecord r;
    r.points = points_;
    r.x = numbers(run, "x");
    r.fval = number(run, "fval");
    r.engine_status = number(run, "engineStatus");
    r.evaluations = number(run, "evaluations");
    r.generated = number(run, "generated");
    r.accepted = number(run, "accepted");
    r.history = numbers(after, "history");
    EXPECT_EQ(number(after, "evaluations"), r.evaluations);
    return r;
  }

  std::vector<std::vector<double>> points_;
};

// FNV-1a over the bits of the values, from the running digest.
std::uint64_t digest_of(const std::vector<double>& values, std::uint64_t digest = 14695981039346656037ULL) {
  for (const double value : values) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int byte = 0; byte < 8; ++byte) {
      digest ^= (bits >> (8 * byte)) & 0xffU;
      digest *= 1099511628211ULL;
    }
  }
  return digest;
}

double from_bits(std::uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST_F(AnnealThroughTheRecord, EveryEvaluationDrawAndBestPointAsTheControlledRunGaveThem) {
  // The figures of the engine's former controlled run (the bridge the
  // records replaced), recorded from it before it was removed: the count
  // and a digest of every point evaluated, the best point and cost, the
  // engine's status (-3: ended by the record) and counts, and a digest of
  // the history.
  struct Case {
    double outputs;
    bool as_row;
    double cap;
    std::vector<std::pair<std::string, double>> engine;
  };
  const Case cases[] = {
      {1, false, 1e6, {{"limit_generated", 300}}},                         // ended by the engine
      {2, true, 1e6, {{"limit_generated", 300}, {"use_rejected_cost", 1}}},
      {2, false, 137, {}},                                                  // ended by its share
      {1, false, 4, {}},                                                    // inside the initial sampling
      {2, false, 1e6, {{"limit_acceptances", 40}, {"reanneal_cost", -3}, {"delta_x", 0.01}}},
  };
  struct Figures {
    std::size_t points;
    std::uint64_t points_digest;
    std::uint64_t x[2];
    std::uint64_t fval;
    double engine_status, evaluations, generated, accepted;
    std::uint64_t history_digest;
  };
  // case by case, for the seeds 1, 77 and 4242
  const Figures kept[] = {
      {338, 0xc4580396e9071987ULL, {0xbfc42acbc1c63a45ULL, 0x3f37dc91a4ba13caULL}, 0xbfb07e5260653e19ULL, 0, 338, 281, 105, 0x41fd62c3c18ca7d3ULL},
      {322, 0xe51e61cbc171aea7ULL, {0xbfc4274aa664227cULL, 0xbf1375594957b375ULL}, 0xbfb07e52d22bb7f6ULL, 0, 322, 287, 110, 0xa65447335dcec066ULL},
      {340, 0x0a10bc6e498b5f9dULL, {0xbfc43bb34dbbfc30ULL, 0x3f266d9b7c88d7daULL}, 0xbfb07e4b1094574cULL, 0, 340, 174, 64, 0x259db4b04c97427aULL},
      {348, 0x56492b54d500f4e6ULL, {0xbfc42fd358b21fc5ULL, 0xbf37553f371cdf33ULL}, 0xbfb07e52c224d20dULL, 0, 348, 256, 105, 0xfbea126ecee7cadcULL},
      {332, 0x3262c9df26f6f715ULL, {0xbfc42f206f344b27ULL, 0x3f354752578002acULL}, 0xbfb07e533a4445f7ULL, 0, 332, 298, 119, 0x3a66162180b32328ULL},
      {355, 0xa84f9f901986d3cfULL, {0xbfc417341a10bee0ULL, 0xbf35bf5587091612ULL}, 0xbfb07e39a26633d4ULL, 0, 355, 282, 104, 0xa43cf16c56cb43e2ULL},
      {137, 0x186cc04b1846bc79ULL, {0xbfc41a8706405f76ULL, 0xbf950601c9deb06aULL}, 0xbfb062a2a8015b86ULL, -3, 137, 106, 38, 0x958d9ec63b92e986ULL},
      {137, 0xe40e6fcc1cae2901ULL, {0xbfc527f88c2ff9c4ULL, 0xbf97c370a15bce64ULL}, 0xbfb04ecc2d267436ULL, -3, 137, 119, 44, 0x174e10b678b9308dULL},
      {137, 0xc6393baf689e97b6ULL, {0xbfc3b66a42a9ac23ULL, 0x3f79707d97740f88ULL}, 0xbfb079094431cdcfULL, -3, 137, 98, 36, 0x03d6df4cbc777227ULL},
      {4, 0x01c0d8326cc3af10ULL, {0x3fe1dd1d889bd418ULL, 0xbfbc817a570ab760ULL}, 0x3fd04d003e4f9627ULL, -3, 4, 0, 0, 0x13af2695e7fb8c6aULL},
      {4, 0xfc87b39912618348ULL, {0xbfd577c841f481c8ULL, 0xbfd8502b70b94f40ULL}, 0x3fc7c02aa5665e1eULL, -3, 4, 0, 0, 0xfe6c367ad1216f12ULL},
      {4, 0xfa63aa4c9a6618b8ULL, {0xbfda3d52ca9e4248ULL, 0x3fe6efb0d643e308ULL}, 0x3fe4f5cfff0c1b83ULL, -3, 4, 0, 0, 0xf93e6665b0096f8fULL},
      {148, 0xac41288176f3687fULL, {0xbfc41a8706405f76ULL, 0xbf950601c9deb06aULL}, 0xbfb062a2a8015b86ULL, 0, 148, 67, 27, 0x958d9ec63b92e986ULL},
      {128, 0x92ef98612c56ebd8ULL, {0xbfc4f2da6b85645bULL, 0xbf9aef0c2188fabbULL}, 0xbfb04968b95f4ab9ULL, 0, 128, 88, 33, 0xa3c9f6a5ec626841ULL},
      {160, 0xba50abf9099fd5a5ULL, {0xbfc3e8e1153fd961ULL, 0x3f79707d97740f88ULL}, 0xbfb07ae1359db353ULL, 0, 160, 72, 25, 0x471a0b6803e83d6eULL},
  };
  std::size_t k = 0;
  for (const Case& c : cases) {
    for (const double seed : {1.0, 77.0, 4242.0}) {
      SCOPED_TRACE("outputs " + std::to_string(c.outputs) + ", cap " + std::to_string(c.cap) + ", seed " +
                   std::to_string(seed));
      const Figures& want = kept[k++];
      const RunRecord run = through_record(c.outputs, c.as_row, c.cap, seed, engine_fields(c.engine));
      ASSERT_EQ(run.points.size(), want.points);
      std::uint64_t points_digest = 14695981039346656037ULL;
      for (const std::vector<double>& point : run.points) points_digest = digest_of(point, points_digest);
      EXPECT_EQ(points_digest, want.points_digest) << "the points evaluated";
      EXPECT_TRUE(same_bits(run.x, {from_bits(want.x[0]), from_bits(want.x[1])}));
      EXPECT_TRUE(same_bits(run.fval, from_bits(want.fval)));
      EXPECT_EQ(run.engine_status, want.engine_status);
      EXPECT_EQ(run.evaluations, want.evaluations);
      EXPECT_EQ(run.generated, want.generated);
      EXPECT_EQ(run.accepted, want.accepted);
      EXPECT_EQ(digest_of(run.history), want.history_digest);
    }
  }
}

TEST_F(SearchRecordTest, ARunEndedByTheRecordEndsItsTraceWithTheClosingBlock) {
  const double id = open();
  const OwnedArray run = anneal(id, 57.0, 3.0, trace_name_);
  EXPECT_EQ(text(run, "ended"), "share");
  EXPECT_EQ(number(run, "engineStatus"), -3.0);
  EXPECT_EQ(number(run, "evaluations"), 57.0);
  const std::string trace = file_text(trace_name_);
  const std::string block =
      "\n\n\n  ENDED_BY_CALLER exit_status = -3\n vorlin_minimize ended this run: its share of evaluations was spent "
      "after 57 evaluations\n";
  ASSERT_GT(trace.size(), block.size());
  EXPECT_EQ(trace.substr(trace.size() - block.size()), block);

  // A stop of the call is named by its stop; a run ended by the engine gets
  // no block.
  const double capped = open("bowl", problem_fields(), limit_fields(80.0));
  reset_engine_module_state();
  const OwnedArray stopped = anneal(capped, 1e6, 3.0, trace_name_);
  EXPECT_EQ(text(stopped, "ended"), "MaxFunctionEvaluations");
  const std::string capped_trace = file_text(trace_name_);
  const std::string tail = " vorlin_minimize ended this run: MaxFunctionEvaluations after 80 evaluations\n";
  EXPECT_EQ(capped_trace.substr(capped_trace.size() - tail.size()), tail);

  const double free_run = open();
  reset_engine_module_state();
  const OwnedArray finished = anneal(free_run, start_fields({0.5, -0.5}, 1e6, 3.0, trace_name_,
                                                            engine_fields({{"limit_generated", 200}})));
  EXPECT_EQ(text(finished, "ended"), "engine");
  EXPECT_EQ(number(finished, "engineStatus"), NORMAL_EXIT);
  EXPECT_EQ(file_text(trace_name_).find("ENDED_BY_CALLER"), std::string::npos);
}

TEST_F(SearchRecordTest, ANestedRunEndedByTheRecordClosesItsPartOfTheEnclosingRunsTrace) {
  // A raw run whose cost function runs a record's annealing run into the
  // same file: the closing block goes through the enclosing run's open
  // stream, in its place, and the enclosing run ends its trace as usual.
  long calls = 0;
  double nested_evaluations = 0.0;
  substitute_host::register_function("outer", [&](int, const std::vector<mxArray*>& inputs) {
    if (++calls == 30) {
      const double id = open();
      nested_evaluations = number(anneal(id, 25.0, 5.0, trace_name_), "evaluations");
      vorlin(0, "search close", id);
    }
    return std::vector<mxArray*>{make_scalar(sum_of_squares(values_of(inputs[0]))).release(),
                                 make_scalar(1.0).release()};
  });
  vorlin(0, "set", "limit_generated", 300.0);
  const std::vector<OwnedArray> outputs =
      vorlin(5, "minimize", "outer", std::vector<double>{0.5, -0.5}, std::vector<double>{-1.0, -1.0},
             std::vector<double>{1.0, 1.0}, std::vector<double>{-1.0, -1.0});
  EXPECT_EQ(values_of(outputs.at(4).get()).at(0), NORMAL_EXIT);
  EXPECT_EQ(nested_evaluations, 25.0);
  const std::string trace = file_text(trace_name_);
  const std::string block = "  ENDED_BY_CALLER exit_status = -3\n vorlin_minimize ended this run: its share of "
                            "evaluations was spent after 25 evaluations\n";
  const std::size_t at = trace.find(block);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(trace.find(block, at + 1), std::string::npos) << "one block";
  const std::size_t nested_start = trace.find("OPTIONS->Curvature_0 = 1\n");  // the record's run only
  const std::size_t outer_exit = trace.find("NORMAL_EXIT exit_status = 0");
  ASSERT_NE(nested_start, std::string::npos);
  ASSERT_NE(outer_exit, std::string::npos);
  EXPECT_LT(nested_start, at);
  EXPECT_LT(at, outer_exit) << "the block closes the nested part, before the enclosing run's exit report";
}

TEST_F(SearchRecordTest, ATraceThatCannotBeWrittenGivesOneWarningAsTheRawCommandDoes) {
  const double id = open();
  for (const double share : {40.0, 1e6}) {  // ended by the record, then by the engine
    substitute_host::clear_warnings();
    anneal(id, start_fields({0.5, -0.5}, share, 3.0, "/dev/full", engine_fields({{"limit_generated", 100}})));
    const std::vector<std::string> warnings = substitute_host::warnings_issued();
    ASSERT_EQ(warnings.size(), 1u) << share;
    EXPECT_EQ(warnings[0].rfind("vorlin:traceIncomplete: The trace file '/dev/full' is incomplete: writing to it failed",
                                0),
              0u)
        << warnings[0];
  }
  // No trace at all: nothing to warn of.
  substitute_host::clear_warnings();
  anneal(id, 40.0);
  EXPECT_TRUE(substitute_host::warnings_issued().empty());
}

TEST_F(SearchRecordTest, AManyParameterRunAllocatesNoCurvatureMatrix) {
  // 30,000 parameters: a curvature matrix would take 7.2 GB.
  const std::size_t n = 30000;
  const double id = open("bowl", problem_fields(n));
  const long heap_before = static_cast<long>(mallinfo2().uordblks);
  const OwnedArray run = anneal(id, start_fields(std::vector<double>(n, 0.25), 500.0, 3.0, ""));
  EXPECT_EQ(text(run, "ended"), "share");
  EXPECT_EQ(number(run, "evaluations"), 500.0);
  EXPECT_EQ(numbers(run, "x").size(), n);
  EXPECT_LT(static_cast<long>(mallinfo2().uordblks) - heap_before, 64L << 20) << "memory kept after the run";
}

TEST_F(SearchRecordTest, APointOfTheEngineOutsideTheBoxIsAnInvalidPointThatFunNeverSees) {
  // x1 near 1e6 in a range of 100: both derivative steps (1 +- delta_x) x1
  // lie outside the box, and the engine gets them as invalid points.
  const std::vector<double> lower{1e6, 0.0};
  const std::vector<double> upper{1e6 + 100.0, 1.0};
  std::vector<std::vector<double>> points;
  substitute_host::register_function("shelf", [&](int, const std::vector<mxArray*>& inputs) {
    points.push_back(values_of(inputs[0]));
    const std::vector<double> x = points.back();
    return std::vector<mxArray*>{make_scalar(x[0] + (x[1] - 0.3) * (x[1] - 0.3)).release()};
  });
  Fields problem = with(with(problem_fields(), "lb", substitute_host::make_column(lower)), "ub",
                        substitute_host::make_column(upper));
  const double id = open("shelf", std::move(problem));
  const OwnedArray run = anneal(id, start_fields({1e6 + 50.0, 0.5}, 1e6, 3.0, trace_name_,
                                                 engine_fields({{"limit_generated", 3000}})));
  EXPECT_EQ(text(run, "ended"), "engine");
  const double status = number(run, "engineStatus");
  EXPECT_TRUE(status >= NORMAL_EXIT && status <= COST_REPEATING) << "a run that ended by its own rules: " << status;
  EXPECT_EQ(number(run, "evaluations"), static_cast<double>(points.size())) << "every call counted, no other";
  for (const std::vector<double>& x : points) {
    ASSERT_TRUE(x[0] >= lower[0] && x[0] <= upper[0] && x[1] >= lower[1] && x[1] <= upper[1])
        << "fun called at " << x[0] << ", " << x[1];
  }
  const std::vector<double> best = numbers(run, "x");
  EXPECT_TRUE(best[0] >= lower[0] && best[0] <= upper[0]);
  // The engine counted the points it was refused as invalid difference
  // points.
  EXPECT_NE(file_text(trace_name_).find("invalid states when calculating the derivatives"), std::string::npos);
}

TEST_F(SearchRecordTest, ABatchWithAColumnOutsideTheBoxIsRefusedBeforeAnyEvaluation) {
  const double id = open();
  EXPECT_EQ(error_of(1, "search evaluate", id, make_double(2, 3, {0.5, 0.5, 0.0, 0.0, 0.25, 1.0000000000000002})),
            "Error: 'search evaluate': column 3 of X lies outside the box: X(2,3) = 1.0000000000000002, not in [-1, 1].");
  EXPECT_EQ(error_of(1, "search evaluate", id, make_double(2, 1, {NAN, 0.0})),
            "Error: 'search evaluate': column 1 of X lies outside the box: X(1,1) = nan, not in [-1, 1].");
  EXPECT_EQ(bowl_calls_, 0);
  EXPECT_EQ(number(state(id), "evaluations"), 0.0);
  // The bounds themselves are inside.
  EXPECT_EQ(evaluate(id, make_double(2, 2, {-1.0, 1.0, 1.0, -1.0})).first, std::vector<double>(2, 2.0));
}

// ---------------------------------------------------------------- the limits

TEST_F(SearchRecordTest, TheCapEndsTheCallAcrossRunsAndBatchesWithNoEvaluationAfterIt) {
  const double id = open("bowl", problem_fields(), limit_fields(50.0));
  const OwnedArray first = anneal(id, 30.0);
  EXPECT_EQ(text(first, "ended"), "share") << "a spent share is no stop of the call";
  EXPECT_EQ(text(state(id), "stop"), "");
  // A batch that the cap cuts short raises vorlin:searchStop; what it
  // evaluated is in the record.
  EXPECT_EQ(error_of(2, "search evaluate", id, make_double(2, 30, std::vector<double>(60, 0.1))),
            "The call was stopped before every point of the batch was evaluated (MaxFunctionEvaluations: the cap of "
            "evaluations was reached); 20 of its 30 points were evaluated.");
  EXPECT_EQ(substitute_host::last_error_identifier(), "vorlin:searchStop");
  const OwnedArray after_batch = state(id);
  EXPECT_EQ(text(after_batch, "stop"), "MaxFunctionEvaluations");
  EXPECT_EQ(number(after_batch, "evaluations"), 50.0);
  EXPECT_EQ(number(after_batch, "evaluationsLeft"), 0.0);
  EXPECT_EQ(bowl_calls_, 50);
  const OwnedArray later = anneal(id, 30.0);
  EXPECT_EQ(text(later, "ended"), "MaxFunctionEvaluations");
  EXPECT_EQ(number(later, "evaluations"), 0.0);
  EXPECT_TRUE(std::isnan(number(later, "fval")));
  EXPECT_EQ(bowl_calls_, 50) << "no evaluation after the stop";

  // A batch whose last point reaches the cap returns; the next one raises
  // at once.
  const double exact = open("bowl", problem_fields(), limit_fields(3.0));
  const auto [f, s] = evaluate(exact, make_double(2, 3, std::vector<double>(6, 0.1)));
  EXPECT_EQ(f, std::vector<double>(3, sum_of_squares({0.1, 0.1})));
  EXPECT_EQ(number(s, "evaluationsLeft"), 0.0);
  EXPECT_EQ(error_of(1, "search evaluate", exact, make_double(2, 1)),
            "The call was stopped before every point of the batch was evaluated (MaxFunctionEvaluations: the cap of "
            "evaluations was reached); 0 of its 1 points were evaluated.");
  EXPECT_EQ(bowl_calls_, 53);
  // An empty batch evaluates nothing and misses no point.
  EXPECT_TRUE(evaluate(exact, make_double(2, 0)).first.empty());
}

TEST_F(SearchRecordTest, TheCapIsNeverExceededWhereverItFallsInARun) {
  // Caps inside the initial sampling, the loop, and above a whole run.
  for (const double cap : {1.0, 4.0, 5.0, 6.0, 37.0, 250.0, 1e6}) {
    bowl_calls_ = 0;
    const double id = open("bowl", problem_fields(), limit_fields(cap));
    const OwnedArray run = anneal(id, start_fields({0.5, -0.5}, 1e6, 1.0, "", engine_fields({{"limit_generated", 400}})));
    EXPECT_LE(bowl_calls_, cap) << cap;
    EXPECT_EQ(number(run, "evaluations"), bowl_calls_) << "every evaluation is counted, cap " << cap;
    EXPECT_EQ(text(run, "ended"), bowl_calls_ == cap && cap < 1e6 ? "MaxFunctionEvaluations" : "engine") << cap;
    vorlin(0, "search discard", id);
  }
}

TEST_F(SearchRecordTest, ARunEndedFromInsideAnEvaluationReleasesTheEnginesMemoryAndTrace) {
  // The end is a C++ exception of the gateway's own, not a host error: it
  // unwinds through the engine, whose 27 working blocks must all be freed.
  const double id = open();
  anneal(id, 60.0, 1.0, trace_name_);
  const long heap_before = static_cast<long>(mallinfo2().uordblks);
  constexpr int runs = 100;
  for (int k = 0; k < runs; ++k) anneal(id, 60.0, 1.0, trace_name_);
  EXPECT_LT(static_cast<long>(mallinfo2().uordblks) - heap_before, runs * 27L * 16L)
      << "the working memory of ended runs was kept";
  // The trace was closed: no run is under way, and a raw run afterwards is
  // an outermost run again.
  EXPECT_EQ(engine_module_state().qox_open, FALSE);
  const int opened_before = engine_module_state().number_qox_open;
  vorlin(5, "minimize", "bowl", std::vector<double>{0.5}, std::vector<double>{-1.0}, std::vector<double>{1.0},
         std::vector<double>{-1.0});
  EXPECT_EQ(engine_module_state().number_qox_open, opened_before + 1);
}

TEST_F(SearchRecordTest, TheTimeLimitEndsTheCallBeforeTheNextEvaluation) {
  long calls = 0;
  substitute_host::register_function("slow", [&](int, const std::vector<mxArray*>& inputs) {
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    return std::vector<mxArray*>{make_scalar(sum_of_squares(values_of(inputs[0]))).release()};
  });
  Fields limits = with(limit_fields(), "maxTime", make_scalar(0.03));
  const double id = open("slow", problem_fields(), std::move(limits));
  const OwnedArray run = anneal(id, 1e6);
  EXPECT_EQ(text(run, "ended"), "MaxTime");
  const OwnedArray after = state(id);
  EXPECT_EQ(text(after, "stop"), "MaxTime");
  EXPECT_GE(number(after, "elapsed"), 0.03);
  EXPECT_EQ(number(after, "timeLeft"), 0.0);
  EXPECT_EQ(number(after, "evaluations"), calls);
  EXPECT_LE(calls, 8);
  const long before = calls;
  EXPECT_NE(error_of(1, "search evaluate", id, make_double(2, 3, std::vector<double>(6, 0.1))).find("(MaxTime: "),
            std::string::npos);
  EXPECT_EQ(calls, before) << "no evaluation after the stop";

  // Time spent before the open counts.
  Fields spent = with(with(limit_fields(), "maxTime", make_scalar(5.0)), "elapsed", make_scalar(5.0));
  const double late = open("slow", problem_fields(), std::move(spent));
  EXPECT_EQ(text(anneal(late, 10.0), "ended"), "MaxTime");
  EXPECT_EQ(calls, before);
}

TEST_F(SearchRecordTest, TheObjectiveLimitStopsAtTheFirstValidCostBelowIt) {
  const double id = open("bowl", problem_fields(), limit_fields(INFINITY, 0.01));
  const OwnedArray run = anneal(id, 1e6);
  EXPECT_EQ(text(run, "ended"), "ObjectiveLimit");
  const OwnedArray after = state(id);
  EXPECT_LE(number(after, "fval"), 0.01);
  const std::vector<double> history = numbers(after, "history");
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[history.size() / 2 - 1], number(after, "evaluations")) << "the stopping evaluation is the last";
  EXPECT_EQ(bowl_calls_, number(after, "evaluations"));
  // The same in a batch: the second column reaches the limit, and the
  // third is not evaluated.
  const double batch = open("bowl", problem_fields(), limit_fields(INFINITY, 0.01));
  const long calls_before = bowl_calls_;
  EXPECT_NE(error_of(1, "search evaluate", batch, make_double(2, 3, {0.5, 0.5, 0.05, 0.05, 0.0, 0.0}))
                .find("(ObjectiveLimit: a valid cost at or below the objective limit was found); 2 of its 3 points"),
            std::string::npos);
  EXPECT_EQ(bowl_calls_ - calls_before, 2);
  const OwnedArray s = state(batch);
  EXPECT_EQ(number(s, "fval"), sum_of_squares({0.05, 0.05}));
  EXPECT_EQ(text(s, "stop"), "ObjectiveLimit");
}

TEST_F(SearchRecordTest, AProgressStopEndsTheCallAndProgressSeesTheCallsCounts) {
  std::vector<std::vector<std::string>> names;
  std::vector<double> counts;
  std::vector<bool> at_interval;
  substitute_host::register_function("progress", [&](int, const std::vector<mxArray*>& inputs) {
    names.push_back(substitute_host::field_names_of(inputs[0]));
    counts.push_back(values_of(field_of(inputs[0], "evaluations")).at(0));
    at_interval.push_back(values_of(field_of(inputs[0], "atInterval")).at(0) != 0.0);
    EXPECT_TRUE(mxIsLogical(field_of(inputs[0], "atInterval")));
    EXPECT_EQ(mxGetM(inputs[1]), 2u);
    return std::vector<mxArray*>{make_scalar(counts.back() >= 30.0 ? 1.0 : 0.0).release()};
  });
  const double id = open("bowl", problem_fields(), limit_fields(INFINITY, -INFINITY, "progress", 10.0));
  // Evaluations of a batch and of a run count together.
  evaluate(id, make_double(2, 5, std::vector<double>(10, 0.3)));
  const OwnedArray run = anneal(id, 1e6);
  EXPECT_EQ(text(run, "ended"), "stopRequest");
  EXPECT_EQ(number(run, "evaluations"), 25.0);
  EXPECT_EQ(counts, (std::vector<double>{10.0, 20.0, 30.0}));
  EXPECT_EQ(at_interval, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(names.at(0), (std::vector<std::string>{"evaluations", "fval", "last", "generated", "accepted",
                                                   "atInterval"}));
  EXPECT_EQ(bowl_calls_, 30);
  EXPECT_EQ(text(state(id), "stop"), "stopRequest");

  // At each new best, not by count.
  counts.clear();
  at_interval.clear();
  const double at_best = open("bowl", problem_fields(), limit_fields(INFINITY, -INFINITY, "progress", 0.0, true));
  evaluate(at_best, make_double(2, 4, {0.5, 0.5, 0.6, 0.6, 0.25, 0.25, 0.25, 0.25}));
  EXPECT_EQ(counts, (std::vector<double>{1.0, 3.0}));
  EXPECT_EQ(at_interval, (std::vector<bool>{false, false}));
}

TEST_F(SearchRecordTest, AnImmediateExitOfFunStopsTheCall) {
  long calls = 0;
  substitute_host::register_function("leaving", [&](int, const std::vector<mxArray*>& inputs) {
    if (++calls == 4) vorlin(0, "immediate exit");
    return std::vector<mxArray*>{make_scalar(sum_of_squares(values_of(inputs[0]))).release()};
  });
  const double batch = open("leaving");
  EXPECT_NE(error_of(1, "search evaluate", batch, make_double(2, 10, std::vector<double>(20, 0.1)))
                .find("(immediateExit: fun asked to stop (vorlin('immediate exit'))); 4 of its 10 points"),
            std::string::npos);
  EXPECT_EQ(text(state(batch), "stop"), "immediateExit");
  EXPECT_EQ(text(anneal(batch, 100.0), "ended"), "immediateExit");
  EXPECT_EQ(calls, 4);

  // In a run the engine ends itself with its status 5.
  calls = -16;
  const double id = open("leaving");
  const OwnedArray run = anneal(id, 1e6);
  EXPECT_EQ(number(run, "engineStatus"), IMMEDIATE_EXIT);
  EXPECT_EQ(text(run, "ended"), "immediateExit");
  EXPECT_EQ(text(state(id), "stop"), "immediateExit");
  const long after_run = calls;
  EXPECT_EQ(substitute_host::last_error_identifier(), "vorlin:searchStop");
  error_of(1, "search evaluate", id, make_double(2, 2, std::vector<double>(4, 0.1)));
  EXPECT_EQ(substitute_host::last_error_identifier(), "vorlin:searchStop");
  EXPECT_EQ(calls, after_run);
}

// ---------------------------------------------------- the batch and the state

TEST_F(SearchRecordTest, ABatchJudgesEachPointKeepsTheBestAndItsHistory) {
  // Answers (cost, valid) in turn: valid, invalid, NaN, Inf, -1e18, a
  // better valid one, a NaN valid flag, just below 1e18 in magnitude.
  const std::vector<std::pair<double, double>> answers = {{2.5, 1},  {3.0, 0},  {NAN, 1}, {INFINITY, 1},
                                                          {-1e18, 1}, {0.5, 1}, {-7, NAN}, {-9.9e17, 1}};
  std::vector<std::size_t> rows;
  substitute_host::register_function("judged", [&](int, const std::vector<mxArray*>& inputs) {
    const auto& answer = answers.at(rows.size());
    rows.push_back(mxGetM(inputs[0]));
    return std::vector<mxArray*>{make_scalar(answer.first).release(), make_scalar(answer.second).release()};
  });
  const double id = open("judged", problem_fields(2, 2.0, true));
  std::vector<double> points;  // column k is (k/10, -k/10)
  for (int k = 1; k <= 8; ++k) {
    points.push_back(k / 10.0);
    points.push_back(-k / 10.0);
  }
  const auto [f, s] = evaluate(id, make_double(2, 8, points));
  const std::vector<double> expected = {2.5, INFINITY, INFINITY, INFINITY, INFINITY, 0.5, INFINITY, -9.9e17};
  EXPECT_EQ(f, expected);
  EXPECT_EQ(feasible_, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 1})) << "feasible: valid and usable";
  EXPECT_EQ(number(s, "feasibleEvaluations"), 3.0);
  EXPECT_EQ(rows, std::vector<std::size_t>(8, 1)) << "each point handed over as a row";
  EXPECT_EQ(number(s, "fval"), -9.9e17);
  EXPECT_EQ(numbers(s, "x"), (std::vector<double>{0.8, -0.8}));
  EXPECT_EQ(numbers(s, "history"), (std::vector<double>{1, 6, 8, 2.5, 0.5, -9.9e17}));
  EXPECT_EQ(number(s, "evaluations"), 8.0);
  EXPECT_EQ(number(s, "evaluationsLeft"), INFINITY);
  EXPECT_EQ(number(s, "timeLeft"), INFINITY);
  EXPECT_EQ(text(s, "stop"), "");
}

TEST_F(SearchRecordTest, WithASearchCostTheBatchGivesEveryUsableCostAndOnlyFeasiblePointsBecomeTheBest) {
  // Answers (search cost, feasible) in turn: infeasible and lowest, feasible,
  // infeasible and lower still, a NaN, an infeasible Inf, a NaN flag, and
  // last the lowest of the feasible ones.
  const std::vector<std::pair<double, double>> answers = {{-5.0, 0}, {2.0, 1}, {-7.0, 0}, {NAN, 1},
                                                          {INFINITY, 0}, {-9.0, NAN}, {1.0, 1}};
  std::size_t calls = 0;
  substitute_host::register_function("constrained", [&](int nlhs, const std::vector<mxArray*>&) {
    EXPECT_EQ(nlhs, 2);
    const auto& answer = answers.at(calls++);
    return std::vector<mxArray*>{make_scalar(answer.first).release(), make_scalar(answer.second).release()};
  });
  std::vector<double> points;
  for (int k = 1; k <= 7; ++k) {
    points.push_back(k / 10.0);
    points.push_back(0.0);
  }
  const double id = open("constrained", problem_fields(2, 3.0), limit_fields(INFINITY, 1.5));
  const auto [f, s] = evaluate(id, make_double(2, 7, points));
  EXPECT_EQ(f, (std::vector<double>{-5.0, 2.0, -7.0, INFINITY, INFINITY, -9.0, 1.0})) << "every usable search cost";
  EXPECT_EQ(feasible_, (std::vector<double>{0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(number(s, "feasibleEvaluations"), 2.0);
  EXPECT_EQ(number(s, "fval"), 1.0);
  EXPECT_EQ(numbers(s, "x"), (std::vector<double>{0.7, 0.0}));
  EXPECT_EQ(numbers(s, "history"), (std::vector<double>{2, 7, 2.0, 1.0})) << "feasible points only";
  // The objective limit (1.5) was passed by infeasible costs first; the
  // feasible 1.0 at the last point reached it.
  EXPECT_EQ(text(s, "stop"), "ObjectiveLimit");
  EXPECT_EQ(number(s, "outputs"), 3.0);
}

TEST_F(SearchRecordTest, AnAnnealingRunFollowsTheSearchCostAcrossTheInfeasibleRegion) {
  // The search cost is the bowl everywhere; only x(1) >= 0.3 is feasible.
  // The engine is handed every search cost, so it follows the bowl to the
  // origin, which is infeasible; the record's best is feasible.
  long infeasible = 0;
  substitute_host::register_function("shifted", [&](int, const std::vector<mxArray*>& inputs) {
    const std::vector<double> x = values_of(inputs[0]);
    infeasible += x[0] < 0.3 ? 1 : 0;
    return std::vector<mxArray*>{make_scalar(sum_of_squares(x)).release(), make_logical(x[0] >= 0.3).release()};
  });
  const double id = open("shifted", problem_fields(2, 3.0));
  const OwnedArray run = anneal(id, start_fields({0.5, -0.5}, 1e6, 3.0, "", engine_fields({{"limit_generated", 2000}})));
  EXPECT_EQ(text(run, "ended"), "engine");
  const OwnedArray after = state(id);
  EXPECT_GE(number(after, "x"), 0.3);
  EXPECT_LT(number(after, "fval"), 0.3 * 0.3 + 0.01);
  EXPECT_EQ(number(after, "feasibleEvaluations") + static_cast<double>(infeasible), number(after, "evaluations"));
  EXPECT_GT(infeasible, number(after, "evaluations") / 4) << "the engine went on into the infeasible region";
  EXPECT_GE(numbers(run, "x").at(0), 0.3) << "the run's best is feasible too";
  const std::vector<double> history = numbers(after, "history");
  EXPECT_EQ(history.back(), number(after, "fval"));
}

TEST_F(SearchRecordTest, ABatchPutsBackEveryOptionThatFunChangedHoweverItEnds) {
  vorlin(0, "set", "delta_x", 0.00123);
  vorlin(0, "set", "rand_seed", 4242.0);
  vorlin(0, "set", "test_in_cost_func", 1.0);
  const auto listing = [] {
    substitute_host::clear_printed_text();
    vorlin(0, "set");
    return substitute_host::printed_text();
  };
  const std::string before = listing();
  long calls = 0;
  substitute_host::register_function("meddling", [&](int, const std::vector<mxArray*>& inputs) {
    ++calls;
    if (calls == 1) vorlin(0, "set", "delta_x", 0.5);
    if (calls == 2) vorlin(0, "set", "qox_out_file", "elsewhere.log");
    if (calls == 3) vorlin(0, "reset");
    if (calls == 5) mexErrMsgTxt("meddling: out of order");
    return std::vector<mxArray*>{make_scalar(sum_of_squares(values_of(inputs[0]))).release()};
  });
  const double id = open("meddling");
  evaluate(id, make_double(2, 4, std::vector<double>(8, 0.1)));
  EXPECT_EQ(listing(), before) << "after a batch";
  EXPECT_THROW(evaluate(id, make_double(2, 4, std::vector<double>(8, 0.1))), substitute_host::HostError);
  EXPECT_EQ(listing(), before) << "after an error in fun";
  // An annealing run puts them back too.
  calls = 10;
  anneal(id, start_fields({0.5, -0.5}, 30.0, 9.0, "", engine_fields({{"delta_x", 0.25}, {"limit_generated", 20}})));
  EXPECT_EQ(listing(), before) << "after a run";
}

TEST_F(SearchRecordTest, ARecordKeepsItsHandlesAcrossCallsAndFreesThemWhenClosed) {
  substitute_host::register_function("quiet", [](int, const std::vector<mxArray*>&) {
    return std::vector<mxArray*>{make_scalar(0.0).release()};
  });
  const double first = open("bowl", problem_fields(), limit_fields(INFINITY, -INFINITY, "quiet", 5.0));
  const double second = open();
  EXPECT_EQ(second, first + 1.0);
  EXPECT_EQ(substitute_host::persistent_arrays(), 3) << "fun and progress of one, fun of the other";
  // The operands of the open are gone: the record calls its own copies.
  evaluate(first, make_double(2, 6, std::vector<double>(12, 0.2)));
  EXPECT_EQ(bowl_calls_, 6);
  const OwnedArray closed = std::move(vorlin(1, "search close", first).at(0));
  EXPECT_EQ(number(closed, "evaluations"), 6.0);
  EXPECT_EQ(substitute_host::persistent_arrays(), 1);
  EXPECT_EQ(error_of(1, "search state", first), "Error: 'search state': there is no search record 1.");
  vorlin(0, "search discard", second);
  vorlin(0, "search discard", second);  // silent for an unknown id
  EXPECT_EQ(substitute_host::persistent_arrays(), 0);
  EXPECT_EQ(open(), second + 1.0) << "ids are not reused";
  // The module's release frees every record.
  open();
  gateway::release_module_state();
  EXPECT_EQ(substitute_host::persistent_arrays(), 0);
}

TEST_F(SearchRecordTest, AfterAnErrorOfFunTheRecordStaysUntilItIsDiscarded) {
  long calls = 0;
  substitute_host::register_function("failing", [&](int, const std::vector<mxArray*>& inputs) -> std::vector<mxArray*> {
    if (++calls % 10 == 3) mexErrMsgTxt("failing: out of order");
    return {make_scalar(sum_of_squares(values_of(inputs[0]))).release()};
  });
  const double id = open("failing");
  EXPECT_THROW(evaluate(id, make_double(2, 5, std::vector<double>(10, 0.1))), substitute_host::HostError);
  EXPECT_EQ(number(state(id), "evaluations"), 2.0);
  calls = 10;
  EXPECT_THROW(anneal(id, 100.0), substitute_host::HostError);
  EXPECT_FALSE(gateway::run_is_active());
  EXPECT_EQ(substitute_host::live_temporary_blocks(), 0);
  vorlin(0, "search discard", id);
  EXPECT_EQ(substitute_host::persistent_arrays(), 0);
  EXPECT_EQ(substitute_host::live_arrays(), 0);
}

TEST_F(SearchRecordTest, FunMayNotEvaluateThroughItsOwnRecordButMayCloseIt) {
  double id = 0.0;
  std::string nested_error;
  bool closed = false;
  substitute_host::register_function("reentrant", [&](int, const std::vector<mxArray*>& inputs) {
    if (nested_error.empty()) nested_error = error_of(1, "search evaluate", id, make_double(2, 1, {0.0, 0.0}));
    if (!closed) {
      vorlin(1, "search close", id);
      closed = true;
    }
    return std::vector<mxArray*>{make_scalar(sum_of_squares(values_of(inputs[0]))).release()};
  });
  id = open("reentrant");
  const auto [f, s] = evaluate(id, make_double(2, 3, std::vector<double>(6, 0.1)));
  EXPECT_EQ(nested_error, "Error: 'search evaluate': search record 1 is in use by a command under way.");
  EXPECT_EQ(f, std::vector<double>(3, sum_of_squares({0.1, 0.1}))) << "the closed record lives until the batch ends";
  EXPECT_EQ(number(s, "evaluations"), 3.0);
  EXPECT_EQ(error_of(1, "search state", id), "Error: 'search state': there is no search record 1.");
}

// ------------------------------------------------------------ errors of fun

// fun raising at the calls listed in failing (counted from 1) the error
// identifier/message; otherwise the bowl.
void register_failing(const char* name, long& calls, std::vector<long> failing, std::string identifier,
                      std::string message) {
  substitute_host::register_function(name, [&calls, failing, identifier, message](int, const std::vector<mxArray*>& inputs) {
    ++calls;
    if (std::find(failing.begin(), failing.end(), calls) != failing.end() || failing.empty()) {
      mexErrMsgIdAndTxt(identifier.c_str(), "%s", message.c_str());
    }
    return std::vector<mxArray*>{make_scalar(sum_of_squares(values_of(inputs[0]))).release()};
  });
}

TEST_F(SearchRecordTest, WithErrorsAsInvalidAnErrorOfFunIsAnInvalidPointThatIsCounted) {
  long calls = 0;
  register_failing("flaky", calls, {2, 4}, "flaky:failed", "flaky: out of order");
  const double id = open("flaky", problem_fields(2, 1.0, false, true));
  const auto [f, s] = evaluate(id, make_double(2, 5, std::vector<double>(10, 0.5)));
  EXPECT_EQ(f, (std::vector<double>{0.5, INFINITY, 0.5, INFINITY, 0.5}));
  EXPECT_EQ(number(s, "evaluations"), 5.0);
  EXPECT_EQ(number(s, "funcErrors"), 2.0);
  EXPECT_EQ(numbers(s, "history"), (std::vector<double>{1.0, 0.5}));
  EXPECT_EQ(catcher_calls_, 5);

  // In an annealing run the engine gets such a point as an invalid one, and
  // the run goes on to its own end.
  calls = 0;
  register_failing("flaky", calls, {3, 10, 11, 12, 50, 200}, "flaky:failed", "flaky: out of order");
  const double run_id = open("flaky", problem_fields(2, 1.0, false, true));
  const OwnedArray run = anneal(run_id, start_fields({0.5, -0.5}, 1e6, 3.0, "", engine_fields({{"limit_generated", 300}})));
  EXPECT_EQ(text(run, "ended"), "engine");
  EXPECT_EQ(number(run, "evaluations"), static_cast<double>(calls));
  EXPECT_EQ(number(state(run_id), "funcErrors"), 6.0);
  EXPECT_LT(number(run, "fval"), 0.01);

  // Without errorsAsInvalid the error ends the call, as fun raised it, and
  // fun is called directly.
  calls = 0;
  catcher_calls_ = 0;
  register_failing("flaky", calls, {2}, "flaky:failed", "flaky: out of order");
  const double plain = open("flaky");
  EXPECT_EQ(error_of(1, "search evaluate", plain, make_double(2, 3, std::vector<double>(6, 0.5))), "flaky: out of order");
  EXPECT_EQ(substitute_host::last_error_identifier(), "flaky:failed");
  EXPECT_EQ(number(state(plain), "evaluations"), 1.0);
  EXPECT_EQ(number(state(plain), "funcErrors"), 0.0);
  EXPECT_EQ(catcher_calls_, 0);
}

TEST_F(SearchRecordTest, VorlinsOwnErrorsAndTooManyOutputsEndTheCallEvenWhenErrorsAreInvalid) {
  struct Case {
    const char* identifier;
    const char* message;
    bool ends_the_call;
  };
  const Case cases[] = {
      {"vorlin:badFun", "vorlin_minimize: fun (inner) takes no input", true},
      {"vorlin:searchStop", "The call was stopped before every point of the batch was evaluated", true},
      {"Octave:invalid-fun-call", "inner: function called with too many outputs", true},
      {"", "element number 2 undefined in return list", true},
      {"", "some elements undefined in return list", true},
      {"MATLAB:TooManyOutputs", "Too many output arguments.", true},
      {"MATLAB:maxlhs", "Too many output arguments.", true},
      {"MATLAB:unassignedOutputs", "Output argument \"valid\" (and possibly others) not assigned a value.", true},
      // errors of fun itself
      {"Octave:invalid-fun-call", "inner: function called with too many inputs", false},
      {"", "the element number 2 undefined in return list was fun's own text", false},
      {"Octave:undefined-function", "'b' undefined", false},
      {"vorlinx:y", "not vorlin's own", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    long calls = 0;
    register_failing("failing", calls, {2}, c.identifier, c.message);
    const double id = open("failing", problem_fields(2, 1.0, false, true));
    const std::string error = error_of(1, "search evaluate", id, make_double(2, 3, std::vector<double>(6, 0.5)));
    if (c.ends_the_call) {
      EXPECT_EQ(error, c.message) << "the error as fun raised it";
      EXPECT_EQ(substitute_host::last_error_identifier(), c.identifier);
      EXPECT_EQ(number(state(id), "evaluations"), 1.0);
    } else {
      EXPECT_EQ(error, "(no error)");
      EXPECT_EQ(number(state(id), "funcErrors"), 1.0);
    }
    vorlin(0, "search discard", id);
  }
  // In an annealing run too.
  long calls = 0;
  register_failing("failing", calls, {7}, "vorlin:badFun", "from a nested call");
  const double id = open("failing", problem_fields(2, 1.0, false, true));
  EXPECT_EQ(error_of(1, "search anneal", id, make_struct(start_fields({0.5, -0.5}, 100.0, 1.0, ""))),
            "from a nested call");
  EXPECT_EQ(substitute_host::last_error_identifier(), "vorlin:badFun");
  EXPECT_EQ(number(state(id), "evaluations"), 6.0);
  EXPECT_FALSE(gateway::run_is_active());
}

TEST_F(SearchRecordTest, UndecidedOutputsAreToldByFunAtItsFirstEvaluation) {
  long calls = 0;
  substitute_host::register_function("cost_only", [&](int nlhs, const std::vector<mxArray*>& inputs) {
    ++calls;
    EXPECT_LE(nlhs, 2);
    return std::vector<mxArray*>{make_scalar(sum_of_squares(values_of(inputs[0]))).release()};
  });
  substitute_host::register_function("flagged", [&](int nlhs, const std::vector<mxArray*>& inputs) {
    ++calls;
    const std::vector<double> x = values_of(inputs[0]);
    std::vector<mxArray*> out{make_scalar(sum_of_squares(x)).release()};
    if (nlhs > 1) out.push_back(make_logical(x[0] >= 0.0).release());
    return out;
  });
  // One output: the call for two fails ("too many outputs"), the same point
  // is asked for the cost only, and that is the evaluation.
  const double single = open("cost_only", problem_fields(2, 0.0));
  EXPECT_EQ(number(state(single), "outputs"), 0.0) << "undecided";
  const auto [f1, s1] = evaluate(single, make_double(2, 3, {0.5, 0.5, -0.5, 0.0, 0.1, 0.1}));
  EXPECT_EQ(f1, (std::vector<double>{0.5, 0.25, sum_of_squares({0.1, 0.1})}));
  EXPECT_EQ(number(s1, "outputs"), 1.0);
  EXPECT_EQ(number(s1, "evaluations"), 3.0);
  EXPECT_EQ(calls, 4) << "the failed call for two outputs ran here, as a function of the substitute host does";
  EXPECT_EQ(catcher_calls_, 1) << "only the first evaluation goes through the catcher";
  // Two outputs: the flag is kept from the first evaluation on.
  calls = 0;
  const double pair = open("flagged", problem_fields(2, 0.0));
  const auto [f2, s2] = evaluate(pair, make_double(2, 3, {-0.5, 0.0, 0.5, 0.5, -0.1, 0.1}));
  EXPECT_EQ(f2, (std::vector<double>{INFINITY, 0.5, INFINITY}));
  EXPECT_EQ(number(s2, "outputs"), 2.0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(catcher_calls_, 2);
}

TEST_F(SearchRecordTest, AnAnnealingRunThatDecidesTheOutputsIsTheRunOfStatedOutputs) {
  std::vector<std::vector<double>> points;
  substitute_host::register_function("cost_only", [&](int nlhs, const std::vector<mxArray*>& inputs) {
    if (nlhs == 1) points.push_back(values_of(inputs[0]));
    return std::vector<mxArray*>{make_scalar(sum_of_squares(values_of(inputs[0])) + 0.1 * std::sin(7.0 * values_of(inputs[0])[0])).release()};
  });
  std::vector<OwnedArray> runs;
  std::vector<std::vector<std::vector<double>>> seen;
  for (const double outputs : {0.0, 1.0}) {
    points.clear();
    reset_engine_module_state();
    const double id = open("cost_only", problem_fields(2, outputs));
    runs.push_back(anneal(id, start_fields({0.5, -0.5}, 400.0, 77.0, "")));
    EXPECT_EQ(number(state(id), "outputs"), 1.0);
    seen.push_back(points);
  }
  ASSERT_EQ(seen[0].size(), 400u);
  for (std::size_t k = 0; k < seen[0].size(); ++k) ASSERT_TRUE(same_bits(seen[0][k], seen[1][k])) << k;
  EXPECT_TRUE(same_bits(numbers(runs[0], "x"), numbers(runs[1], "x")));
  EXPECT_TRUE(same_bits(number(runs[0], "fval"), number(runs[1], "fval")));
}

TEST_F(SearchRecordTest, AnErrorAtTheFirstEvaluationOfUndecidedOutputsIsFunsOwnOrComesFromInsideIt) {
  long calls = 0;
  register_failing("failing", calls, {1}, "fun:failed", "fun failed first");
  // fun's own error ends the call, the outputs still undecided ...
  const double id = open("failing", problem_fields(2, 0.0));
  EXPECT_EQ(error_of(1, "search evaluate", id, make_double(2, 2)), "fun failed first");
  EXPECT_EQ(substitute_host::last_error_identifier(), "fun:failed");
  EXPECT_EQ(number(state(id), "evaluations"), 0.0);
  EXPECT_EQ(number(state(id), "outputs"), 0.0);
  // ... or with errorsAsInvalid it is an invalid point, and the next
  // evaluation decides.
  calls = 0;
  const double invalid = open("failing", problem_fields(2, 0.0, false, true));
  const auto [f, s] = evaluate(invalid, make_double(2, 2, std::vector<double>(4, 0.5)));
  EXPECT_EQ(f, (std::vector<double>{INFINITY, 0.5}));
  EXPECT_EQ(number(s, "funcErrors"), 1.0);
  EXPECT_EQ(number(s, "outputs"), 1.0);
  // A "too many outputs" error from deeper inside fun: the call for the
  // cost only raises it again.
  calls = 0;
  register_failing("inner", calls, {}, "Octave:invalid-fun-call", "g: function called with too many outputs");
  const double inner = open("inner", problem_fields(2, 0.0));
  EXPECT_EQ(error_of(1, "search evaluate", inner, make_double(2, 1)), "g: function called with too many outputs");
  EXPECT_EQ(substitute_host::last_error_identifier(), "Octave:invalid-fun-call");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(number(state(inner), "evaluations"), 0.0);
}

// ---------------------------------------------------------- operands, outputs

TEST_F(SearchRecordTest, EveryBadOperandIsAnErrorThatNamesIt) {
  const double id = open();
  struct Case {
    std::string message;
    std::function<std::string()> call;
  };
  const auto open_error = [](Fields problem, Fields limits) {
    return error_of(1, "search open", make_function_handle("bowl"), make_struct(std::move(problem)),
                    make_struct(std::move(limits)));
  };
  const auto anneal_error = [id](Fields start) { return error_of(1, "search anneal", id, make_struct(std::move(start))); };
  const auto start = [] { return start_fields({0.5, -0.5}, 10.0, 1.0, ""); };
  const Case cases[] = {
      {"Error: 'search open': it expects fun, problem and limits.", [] { return error_of(1, "search open"); }},
      {"Error: 'search open': fun must be a function handle.",
       [] { return error_of(1, "search open", "bowl", make_struct(problem_fields()), make_struct(limit_fields())); }},
      {"Error: 'search open': problem must be a 1x1 struct.",
       [] { return error_of(1, "search open", make_function_handle("bowl"), 1.0, make_struct(limit_fields())); }},
      {"Error: 'search open': problem.lb is missing.",
       [&] { return open_error(without(problem_fields(), "lb"), limit_fields()); }},
      {"Error: 'search open': problem.ub must be a real double column of 2 finite values.",
       [&] { return open_error(with(problem_fields(), "ub", make_double(1, 2, {1.0, 1.0})), limit_fields()); }},
      {"Error: 'search open': problem.ub must be no smaller than problem.lb.",
       [&] { return open_error(with(problem_fields(), "ub", substitute_host::make_column({1.0, -2.0})), limit_fields()); }},
      {"Error: 'search open': problem.types must be a real double column of 2 values -1 (real) or 1 (integer).",
       [&] { return open_error(with(problem_fields(), "types", substitute_host::make_column({-1.0, 2.0})), limit_fields()); }},
      {"Error: 'search open': problem.outputs must be 0 (told by fun at its first evaluation), 1, 2 or 3.",
       [&] { return open_error(with(problem_fields(), "outputs", make_scalar(4.0)), limit_fields()); }},
      {"Error: 'search open': problem.asRow must be a logical scalar.",
       [&] { return open_error(with(problem_fields(), "asRow", make_string("yes")), limit_fields()); }},
      {"Error: 'search open': problem.errorsAsInvalid is missing.",
       [&] { return open_error(without(problem_fields(), "errorsAsInvalid"), limit_fields()); }},
      {"Error: 'search open': limits.maxEvaluations is missing.",
       [&] { return open_error(problem_fields(), without(limit_fields(), "maxEvaluations")); }},
      {"Error: 'search open': limits.maxTime must be a real double scalar >= 0 (Inf for none).",
       [&] { return open_error(problem_fields(), with(limit_fields(), "maxTime", make_scalar(NAN))); }},
      {"Error: 'search open': limits.objectiveLimit must be a real double scalar, not NaN (-Inf for none).",
       [&] { return open_error(problem_fields(), with(limit_fields(), "objectiveLimit", make_double(1, 2))); }},
      {"Error: 'search open': limits.progress must be a function handle or [].",
       [&] { return open_error(problem_fields(), with(limit_fields(), "progress", make_scalar(1.0))); }},
      {"Error: 'search anneal': it expects the record id and start.", [&] { return error_of(1, "search anneal", id); }},
      {"Error: 'search anneal': the record id must be a real double scalar.",
       [&] { return error_of(1, "search anneal", "one", make_struct(start())); }},
      {"Error: 'search anneal': there is no search record 9.",
       [&] { return error_of(1, "search anneal", 9.0, make_struct(start())); }},
      {"Error: 'search anneal': there is no search record 1.5.",
       [&] { return error_of(1, "search anneal", 1.5, make_struct(start())); }},
      {"Error: 'search anneal': start.x0 must be a real double column of 2 finite values.",
       [&] { return anneal_error(with(start(), "x0", substitute_host::make_column({0.5}))); }},
      {"Error: 'search anneal': start.share is missing.", [&] { return anneal_error(without(start(), "share")); }},
      {"Error: 'search anneal': start.seed must be a real double scalar whose integer part fits a long.",
       [&] { return anneal_error(with(start(), "seed", make_scalar(1e300))); }},
      {"Error: 'search anneal': start.engine must be a 1x1 struct of engine options (\"set\" names) or [].",
       [&] { return anneal_error(with(start(), "engine", make_scalar(1.0))); }},
      {"Error: 'search anneal': start.engine.no_such_option: The option name is invalid.",
       [&] { return anneal_error(with(start(), "engine", make_struct(engine_fields({{"no_such_option", 1}})))); }},
      {"Error: 'search anneal': start.traceFile must be a character row ('' for none).",
       [&] { return anneal_error(with(start(), "traceFile", make_scalar(1.0))); }},
      {"Error: 'search anneal': start.traceFile must be a name of at most 79 characters.",
       [&] { return anneal_error(with(start(), "traceFile", make_string(std::string(80, 't')))); }},
      {"Error: 'search evaluate': X must be a real double matrix of 2 rows, one point per column.",
       [&] { return error_of(2, "search evaluate", id, make_double(3, 1)); }},
      {"Error: 'search close': there is no search record 0.", [&] { return error_of(1, "search close", 0.0); }},
      {"Error: 'search discard': the record id must be a real double scalar.",
       [&] { return error_of(0, "search discard", make_double(1, 2)); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.message);
  EXPECT_EQ(bowl_calls_, 0);
  EXPECT_EQ(number(state(id), "evaluations"), 0.0) << "the record is untouched";
}

TEST_F(SearchRecordTest, AnOutputOfFunThatIsNoRealScalarIsAFunOutputErrorThatDescribesIt) {
  struct Case {
    const char* message;
    std::function<OwnedArray()> cost;
    std::function<OwnedArray()> valid;
  };
  const auto fine = [] { return make_scalar(1.0); };
  const Case cases[] = {
      {"vorlin_minimize: fun returned a value of class 'single' as its cost.", [] { return substitute_host::make_single(1.0); }, fine},
      {"vorlin_minimize: fun returned a complex value as its cost.", [] { return substitute_host::make_complex(1, 1); }, fine},
      {"vorlin_minimize: fun returned a char array as its cost.", [] { return make_string("a"); }, fine},
      {"vorlin_minimize: fun returned a sparse array as its cost.", [] { return substitute_host::make_sparse_column({1.0}); }, fine},
      {"vorlin_minimize: fun returned an empty array as its cost.", [] { return make_double(0, 0); }, fine},
      {"vorlin_minimize: fun returned a 2x3 array instead of a scalar as its cost.", [] { return make_double(2, 3); }, fine},
      {"vorlin_minimize: fun returned a cell array as its cost.", [] { return substitute_host::make_cell(1, 1); }, fine},
      {"vorlin_minimize: fun returned a struct as its cost.", [] { return make_struct({}); }, fine},
      {"vorlin_minimize: fun returned a value of class 'function_handle' as its cost.",
       [] { return make_function_handle("bowl"); }, fine},
      {"vorlin_minimize: fun returned a 1x2 array instead of a scalar as its second output (valid).", fine,
       [] { return make_double(1, 2); }},
      {"vorlin_minimize: fun returned no cost.", [] { return OwnedArray(); }, fine},
      {"vorlin_minimize: fun left its second output (valid) undefined.", fine, [] { return OwnedArray(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    substitute_host::register_function("odd", [&](int, const std::vector<mxArray*>&) {
      return std::vector<mxArray*>{c.cost().release(), c.valid().release()};
    });
    const double id = open("odd", problem_fields(2, 2.0));
    EXPECT_EQ(error_of(2, "search evaluate", id, make_double(2, 1)), c.message);
    EXPECT_EQ(substitute_host::last_error_identifier(), "vorlin:funOutput");
    EXPECT_EQ(error_of(1, "search anneal", id, make_struct(start_fields({0.5, -0.5}, 10.0, 1.0, ""))), c.message);
    EXPECT_EQ(substitute_host::last_error_identifier(), "vorlin:funOutput");
    vorlin(0, "search discard", id);
  }
}

}  // namespace
}  // namespace gateway_test
