// The trace destination across runs: truncate then append, standard output,
// nested runs that share or open files, and runs unwound by an error thrown
// from the cost function.
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "run_test_harness.h"
#include "run/trace_destination.h"

namespace {

using run_harness::count_of;
using run_harness::file_exists;
using run_harness::read_file;
using run_harness::record;
using run_harness::RunFixture;

int open_descriptors() {
  int count = 0;
  DIR* const directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  while (readdir(directory) != nullptr) ++count;
  closedir(directory);
  return count;
}

// The text from the configuration report on, without the count line.
std::string from_report(const std::string& text) { return text.substr(text.find("\t\tMERIDOX")); }

using TraceOpenTest = RunFixture;

std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::vector<std::uint64_t> bits_of(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits;
  for (const double value : values) bits.push_back(bits_of(value));
  return bits;
}

// The first run truncates, the second appends and begins with its count.
TEST_F(TraceOpenTest, FirstRunTruncatesLaterRunsAppend) {
  { std::ofstream(trace_path) << "left over from before\n"; }
  options.Limit_Generated = 20;
  run(run_harness::quadratic_cost);
  const std::string first = trace();
  EXPECT_EQ(first.rfind("\t\tMERIDOX\n\n", 0), 0u);
  EXPECT_EQ(first.find("left over"), std::string::npos);

  run(run_harness::quadratic_cost);
  const std::string both = trace();
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.substr(first.size()).rfind("\n\n\t\t number_qox_open = 2\n\t\tMERIDOX\n\n", 0), 0u);
  EXPECT_EQ(engine_module_state().number_qox_open, 2);
  EXPECT_EQ(engine_module_state().recursive_qox_open, 0);
  EXPECT_EQ(engine_module_state().qox_open, FALSE);
}

// A file that takes no byte (a full disk) is reported once, by name, after
// the run; a file written in full, and standard output, report nothing.
TEST_F(TraceOpenTest, TraceThatCannotBeWrittenIsReportedOnceByName) {
  char message[256] = {};
  options.Limit_Generated = 10;
  run(run_harness::quadratic_cost);
  EXPECT_FALSE(qox_take_trace_write_failure(message, sizeof message));

  set_trace_name("/dev/full");
  run(run_harness::quadratic_cost);
  ASSERT_TRUE(qox_take_trace_write_failure(message, sizeof message));
  EXPECT_EQ(std::string(message).rfind("The trace file '/dev/full' is incomplete: writing to it failed", 0), 0u)
      << message;
  EXPECT_FALSE(qox_take_trace_write_failure(message, sizeof message)) << "reported twice";

  set_trace_name("STDOUT");
  testing::internal::CaptureStdout();
  run(run_harness::quadratic_cost);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(qox_take_trace_write_failure(message, sizeof message));
}

// What a run computes and leaves behind, apart from its trace.
struct RunOutcome {
  double cost;
  int exit_status;
  int valid_flag;
  long seed;
  long generated;
  long accepted;
  std::vector<double> x, tangents, curvature;
  std::vector<run_harness::Evaluation> evaluations;
};

// The quadratic, whose evaluations ask for the curvature from the 30th on:
// the report after that settles the run's curvature flag.
double curvature_later_cost(double* x, double* lower, double* upper, double* tangents, double* curvature, long* n,
                            int* types, int* flag, int* exit_code, USER_DEFINES* options) {
  if (run_harness::evaluations().size() >= 30) options->Curvature_0 = -1;
  return run_harness::quadratic_cost(x, lower, upper, tangents, curvature, n, types, flag, exit_code, options);
}

// The null device gets no per-state reports, since nothing written to it is
// seen; a run that traces there computes, bit for bit and evaluation for
// evaluation, what a run that traces to a file computes, in every mode that
// changes what the reports print.
TEST_F(TraceOpenTest, NullDeviceRunComputesWhatATracedRunComputes) {
  struct Setup {
    const char* name;
    int curvature_0;
    std::vector<int> types;
    qox_cost_function cost;
  };
  const Setup setups[] = {{"curvature taken", FALSE, {-1, -1}, run_harness::quadratic_cost},
                          {"curvature block forced", -1, {-1, -1}, run_harness::quadratic_cost},
                          {"no curvature", TRUE, {-1, -1}, run_harness::quadratic_cost},
                          {"curvature asked for during the run", TRUE, {-1, -1}, curvature_later_cost},
                          {"an integer parameter", FALSE, {1, -1}, run_harness::quadratic_cost}};
  for (const Setup& setup : setups) {
    SCOPED_TRACE(setup.name);
    auto outcome_with_trace = [&](const std::string& destination) {
      reset_engine_module_state();
      run_harness::evaluations().clear();
      set_trace_name(destination);
      options.Curvature_0 = setup.curvature_0;
      use_parameters(setup.types, {-5.0, -5.0}, {5.0, 5.0}, {0.0, 0.0});
      seed = 696969;
      RunOutcome outcome{};
      outcome.cost = run(setup.cost);
      outcome.exit_status = exit_status;
      outcome.valid_flag = valid_flag;
      outcome.seed = seed;
      outcome.generated = options.N_Generated;
      outcome.accepted = options.N_Accepted;
      outcome.x = parameters;
      outcome.tangents = tangents;
      outcome.curvature = curvature;
      outcome.evaluations = run_harness::evaluations();
      return outcome;
    };
    const RunOutcome traced = outcome_with_trace(trace_path);
    const RunOutcome discarded = outcome_with_trace("/dev/null");
    ASSERT_NE(traced.evaluations.size(), 0u);
    EXPECT_EQ(bits_of(discarded.cost), bits_of(traced.cost));
    EXPECT_EQ(discarded.exit_status, traced.exit_status);
    EXPECT_EQ(discarded.valid_flag, traced.valid_flag);
    EXPECT_EQ(discarded.seed, traced.seed);
    EXPECT_EQ(discarded.generated, traced.generated);
    EXPECT_EQ(discarded.accepted, traced.accepted);
    EXPECT_EQ(bits_of(discarded.x), bits_of(traced.x));
    EXPECT_EQ(bits_of(discarded.tangents), bits_of(traced.tangents));
    EXPECT_EQ(bits_of(discarded.curvature), bits_of(traced.curvature));
    ASSERT_EQ(discarded.evaluations.size(), traced.evaluations.size());
    for (std::size_t k = 0; k < traced.evaluations.size(); ++k) {
      const run_harness::Evaluation& a = discarded.evaluations[k];
      const run_harness::Evaluation& b = traced.evaluations[k];
      ASSERT_EQ(bits_of(a.x), bits_of(b.x)) << "evaluation " << k;
      ASSERT_EQ(a.locate_cost, b.locate_cost) << "evaluation " << k;
      ASSERT_EQ(a.user_acceptance_flag_on_entry, b.user_acceptance_flag_on_entry) << "evaluation " << k;
    }
  }

  // It is counted as a run all the same: the next traced run is the second.
  reset_engine_module_state();
  set_trace_name("/dev/null");
  options.Limit_Generated = 10;
  run(run_harness::quadratic_cost);
  std::remove(trace_path.c_str());
  set_trace_name(trace_path);
  run(run_harness::quadratic_cost);
  EXPECT_EQ(trace().rfind("\n\n\t\t number_qox_open = 2\n\t\tMERIDOX\n\n", 0), 0u);
  EXPECT_EQ(engine_module_state().number_qox_open, 2);
  EXPECT_EQ(engine_module_state().qox_open, FALSE);
}

// "STDOUT" exactly is standard output, which stays open after the run; any
// other spelling is a file name.
TEST_F(TraceOpenTest, OnlyExactSTDOUTSelectsStandardOutput) {
  set_trace_name("STDOUT");
  options.Limit_Generated = 10;
  const int descriptors = open_descriptors();
  testing::internal::CaptureStdout();
  run(run_harness::quadratic_cost);
  std::printf("still open\n");
  const std::string standard_output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  EXPECT_NE(standard_output.find("QOX_OUT = STDOUT\n"), std::string::npos);
  EXPECT_NE(standard_output.find("\n\n NORMAL_EXIT exit_status = 0\n"), std::string::npos);
  EXPECT_NE(standard_output.find("\n\n\n\nstill open\n"), std::string::npos);
  EXPECT_EQ(std::ferror(stdout), 0);
  EXPECT_EQ(open_descriptors(), descriptors);

  char* const previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(directory.path().c_str()), 0);
  for (const char* name : {"stdout", "STDOUT "}) {
    set_trace_name(name);
    run(run_harness::quadratic_cost);
    EXPECT_TRUE(file_exists(name)) << name;
  }
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
}

// A nested run: its own problem and memory, the enclosing run's record. It
// uses a generator and an acceptance hook that leave the shuffled source
// alone, so the enclosing run goes on exactly as without it.
USER_DEFINES* shared_options = nullptr;
long outer_candidates = 0;
bool nested_enabled = false;
bool view_restored = false;
int nested_status = -100;
std::string nested_trace_name;

double private_random(long* seed) { return myrand(seed); }

double nested_cost(double* x, double*, double*, double*, double*, long* n, int*, int*, int*, USER_DEFINES*) {
  return (x[0] - 0.25) * (x[0] - 0.25) + static_cast<double>(*n - 1);
}

double start_nested_run() {
  USER_DEFINES& o = *shared_options;
  const USER_DEFINES before = o;
  std::vector<char> name(nested_trace_name.begin(), nested_trace_name.end());
  name.push_back('\0');
  if (!nested_trace_name.empty()) o.Qox_Out_File = name.data();
  char* const enclosing_name = before.Qox_Out_File;
  o.Acceptance_Test = run_harness::accept_all_hook;
  const long saved_limit = o.Limit_Generated;
  o.Limit_Generated = 8;

  std::vector<double> x{0.5}, lo{-1.0}, hi{1.0}, tangents{0.0}, curvature{0.0};
  std::vector<int> types{-1};
  long n = 1;
  long seed = 4711;
  int flag = 0;
  const double result = qox(nested_cost, private_random, &seed, x.data(), lo.data(), hi.data(), tangents.data(),
                            curvature.data(), &n, types.data(), &flag, &nested_status, &o);

  o.Limit_Generated = saved_limit;
  o.Acceptance_Test = before.Acceptance_Test;
  o.Qox_Out_File = enclosing_name;
  view_restored = o.Best_Cost == before.Best_Cost && o.Best_Parameters == before.Best_Parameters &&
                  o.Last_Cost == before.Last_Cost && o.Last_Parameters == before.Last_Parameters &&
                  o.User_Acceptance_Flag == before.User_Acceptance_Flag &&
                  o.Cost_Acceptance_Flag == before.Cost_Acceptance_Flag &&
                  o.Cost_Temp_Curr == before.Cost_Temp_Curr && o.Cost_Temp_Init == before.Cost_Temp_Init &&
                  o.Cost_Temp_Scale == before.Cost_Temp_Scale && o.Locate_Cost == before.Locate_Cost &&
                  o.N_Accepted == before.N_Accepted && o.N_Generated == before.N_Generated &&
                  o.Random_Seed == before.Random_Seed &&
                  o.Sequential_Parameters == before.Sequential_Parameters;
  return result;
}

// Starts the nested run during the enclosing run's 5th candidate.
double outer_cost(double* x, double* lo, double* hi, double* t, double* c, long* n, int* types, int* flag,
                  int* status, USER_DEFINES* o) {
  const double cost = run_harness::quadratic_cost(x, lo, hi, t, c, n, types, flag, status, o);
  if (o->User_Acceptance_Flag == FALSE && ++outer_candidates == 5 && nested_enabled) start_nested_run();
  return cost;
}

class NestedRunTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    shared_options = &options;
    outer_candidates = 0;
    nested_enabled = false;
    view_restored = false;
    nested_status = -100;
    nested_trace_name.clear();
    options.Limit_Generated = 60;
    options.Acceptance_Frequency_Modulus = 10;
    options.Sequential_Parameters = 0;  // the enclosing run's cursor moves
  }

  // The enclosing run alone, as the reference of its own text.
  std::string reference_trace() {
    const long initial_seed = seed;
    run(outer_cost);
    const std::string text = trace();
    std::remove(trace_path.c_str());
    seed = initial_seed;
    outer_candidates = 0;
    use_parameters({-1, -1}, {-5.0, -5.0}, {5.0, 5.0}, {0.0, 0.0});
    return text;
  }
};

// A nested run on the enclosing run's file writes through the open stream:
// its whole text lands where it ran, and nothing of the enclosing run's
// text is lost or overwritten.
TEST_F(NestedRunTest, SameFileIsWrittenThroughTheOpenStream) {
  const std::string alone = from_report(reference_trace());
  nested_enabled = true;
  run(outer_cost);
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  EXPECT_EQ(nested_status, NORMAL_EXIT);
  EXPECT_TRUE(view_restored);

  const std::string text = from_report(trace());
  const std::size_t nested_start = text.find("\t\tMERIDOX", 1);
  ASSERT_NE(nested_start, std::string::npos);
  const std::string nested_end_marker = "*number_generated at best_generated_state->cost = ";
  const std::size_t marker = text.find(nested_end_marker, nested_start);
  ASSERT_NE(marker, std::string::npos);
  const std::size_t nested_end = text.find("\n\n\n\n", marker) + 4;
  EXPECT_EQ(text.substr(0, nested_start), alone.substr(0, nested_start));
  EXPECT_EQ(text.substr(nested_end), alone.substr(nested_start));
  // The first nested run has no count line of its own.
  EXPECT_EQ(text.find("recursive_qox_open"), std::string::npos);
  EXPECT_EQ(engine_module_state().recursive_qox_open, 1);
  EXPECT_EQ(engine_module_state().number_qox_open, 2);
  // Once a nested run has been counted, qox_open stays set.
  EXPECT_EQ(engine_module_state().qox_open, TRUE);
  EXPECT_EQ(engine_module_state().open_destinations, nullptr);
  EXPECT_EQ(engine_module_state().innermost_run, nullptr);
}

// A nested run on another file opens it ("w" for the first nested run) and
// closes it; the enclosing run's text is as if it had run alone.
TEST_F(NestedRunTest, OtherFileIsOpenedAndClosedByTheNestedRun) {
  const std::string alone = from_report(reference_trace());
  nested_trace_name = directory.path() + "/nested.log";
  { std::ofstream(nested_trace_name) << "left over\n"; }
  nested_enabled = true;
  const int descriptors = open_descriptors();
  run(outer_cost);
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  EXPECT_TRUE(view_restored);
  EXPECT_EQ(from_report(trace()), alone);
  const std::string nested_text = read_file(nested_trace_name);
  EXPECT_EQ(nested_text.rfind("\t\tMERIDOX\n\n", 0), 0u);
  EXPECT_NE(nested_text.find("\n\n NORMAL_EXIT exit_status = 0\n"), std::string::npos);
}

// A nested run whose file cannot be opened ends with -2, moves no counter,
// and the enclosing run goes on and ends as an ordinary outermost run.
TEST_F(NestedRunTest, UnopenableNestedTraceLeavesTheCountersAlone) {
  const std::string alone = from_report(reference_trace());
  nested_trace_name = directory.path() + "/missing/nested.log";
  nested_enabled = true;
  run(outer_cost);
  EXPECT_EQ(nested_status, TRACE_OPEN_FAILED);
  EXPECT_TRUE(view_restored);
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  EXPECT_EQ(from_report(trace()), alone);
  EXPECT_EQ(engine_module_state().recursive_qox_open, 0);
  EXPECT_EQ(engine_module_state().qox_open, FALSE);
}

// An error thrown by the cost function unwinds the run: the trace is
// flushed and closed, qox_open is cleared, the caller's cursor is back, and
// the next run is an ordinary second run.
long throw_at_call = 0;
long calls_until_throw = 0;
double throwing_cost(double* x, double* lo, double* hi, double* t, double* c, long* n, int* types, int* flag,
                     int* status, USER_DEFINES* o) {
  if (++calls_until_throw == throw_at_call) throw std::runtime_error("host error");
  return run_harness::quadratic_cost(x, lo, hi, t, c, n, types, flag, status, o);
}

TEST_F(TraceOpenTest, ThrowingCostFunctionReleasesEverything) {
  options.Sequential_Parameters = 1;
  options.Limit_Generated = 50;
  calls_until_throw = 0;
  throw_at_call = 20;
  const int descriptors = open_descriptors();
  EXPECT_THROW(run(throwing_cost), std::runtime_error);
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(engine_module_state().qox_open, FALSE);
  EXPECT_EQ(engine_module_state().number_qox_open, 1);
  EXPECT_EQ(options.Sequential_Parameters, 1);
  EXPECT_EQ(engine_module_state().open_destinations, nullptr);
  EXPECT_EQ(engine_module_state().innermost_run, nullptr);
  const std::string interrupted = trace();
  EXPECT_NE(interrupted.find("*index_cost_acceptances = 0, "), std::string::npos);
  EXPECT_EQ(interrupted.find("exit_status"), std::string::npos);

  throw_at_call = 0;
  run(throwing_cost);
  EXPECT_EQ(exit_status, NORMAL_EXIT);
  const std::string text = trace();
  EXPECT_EQ(text.substr(interrupted.size()).rfind("\n\n\t\t number_qox_open = 2\n\t\tMERIDOX", 0), 0u);
  EXPECT_EQ(options.Sequential_Parameters, 1);
  EXPECT_EQ(engine_module_state().qox_open, FALSE);
}

// An error thrown inside a nested run unwinds both runs, each releasing
// its own stream; the enclosing record is left as the caller gave it.
double nested_throwing_cost(double*, double*, double*, double*, double*, long*, int*, int*, int*,
                            USER_DEFINES*) {
  throw std::runtime_error("host error in the nested run");
}

TEST_F(TraceOpenTest, ThrowInsideNestedRunUnwindsBoth) {
  static USER_DEFINES* record_of_run = nullptr;
  static std::string nested_name;
  record_of_run = &options;
  nested_name = directory.path() + "/nested.log";
  options.Sequential_Parameters = 0;
  const int descriptors = open_descriptors();
  auto outer = [](double* x, double* lo, double* hi, double* t, double* c, long* n, int* types, int* flag,
                  int* status, USER_DEFINES* o) -> double {
    if (o->User_Acceptance_Flag == FALSE) {
      std::vector<char> name(nested_name.begin(), nested_name.end());
      name.push_back('\0');
      record_of_run->Qox_Out_File = name.data();
      std::vector<double> nx{0.5}, nlo{-1.0}, nhi{1.0}, nt{0.0}, nc{0.0};
      std::vector<int> ntypes{-1};
      long nn = 1, nseed = 3;
      int nflag = 0, nstatus = 0;
      qox(nested_throwing_cost, private_random, &nseed, nx.data(), nlo.data(), nhi.data(), nt.data(), nc.data(),
          &nn, ntypes.data(), &nflag, &nstatus, record_of_run);
    }
    return run_harness::quadratic_cost(x, lo, hi, t, c, n, types, flag, status, o);
  };
  EXPECT_THROW(run(outer), std::runtime_error);
  options.Qox_Out_File = trace_name.data();
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_EQ(engine_module_state().open_destinations, nullptr);
  EXPECT_EQ(engine_module_state().innermost_run, nullptr);
  EXPECT_EQ(options.Sequential_Parameters, 0);
  EXPECT_EQ(engine_module_state().number_qox_open, 1);
  EXPECT_EQ(engine_module_state().recursive_qox_open, 1);
  EXPECT_NE(read_file(nested_name).find("\t\tMERIDOX"), std::string::npos);
}

}  // namespace
