// Whole runs of the engine on small problems: the caller's vectors, an
// options record with a Metropolis acceptance hook, a trace file in a
// directory of its own, and a log of every cost evaluation.
#ifndef VORLIN_RUN_TEST_HARNESS_H
#define VORLIN_RUN_TEST_HARNESS_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "critical_value.h"
#include "qox.h"
#include "run/block_source.h"
#include "run/module_state.h"
#include "random_source.h"
#include "test_support.h"

namespace run_harness {

// One cost evaluation as the cost function saw it.
struct Evaluation {
  std::vector<double> x;
  double cost;
  int flag;         // validity flag the cost function returned
  int locate_cost;  // where the run was
  int user_acceptance_flag_on_entry;
};

// Every evaluation of the test's runs, in order; tests clear it.
inline std::vector<Evaluation>& evaluations() {
  static std::vector<Evaluation> log;
  return log;
}

// Records an evaluation; the cost functions of the tests call it.
inline double record(const double* x, long n, double cost, int flag, const USER_DEFINES* options) {
  evaluations().push_back(
      Evaluation{std::vector<double>(x, x + n), cost, flag, options->Locate_Cost, options->User_Acceptance_Flag});
  return cost;
}

// The Metropolis test as the gateway's bridge makes it: one draw from the
// run's seed, accept when the cost does not exceed the critical value.
inline void metropolis_hook(double cost, double*, double*, long*, const void* options_pointer) {
  auto* options = static_cast<USER_DEFINES*>(const_cast<void*>(options_pointer));
  const double unif_rn = randflt(options->Random_Seed);
  const double critical = gateway::metropolis_critical_value(*options->Last_Cost, unif_rn, options->Cost_Temp_Curr);
  options->User_Acceptance_Flag = critical >= cost ? TRUE : FALSE;
}

// Accepts every candidate without a draw.
inline void accept_all_hook(double, double*, double*, long*, const void* options_pointer) {
  static_cast<USER_DEFINES*>(const_cast<void*>(options_pointer))->User_Acceptance_Flag = TRUE;
}

// A sum of squares around (1, -2, 0.5, ...): valid everywhere.
inline double quadratic_cost(double* x, double*, double*, double*, double*, long* n, int*, int* flag, int*,
                             USER_DEFINES* options) {
  static const double centre[] = {1.0, -2.0, 0.5, 3.0};
  double sum = 0.0;
  for (long i = 0; i < *n; ++i) {
    const double d = x[i] - centre[i % 4];
    sum += d * d;
  }
  return record(x, *n, sum, *flag, options);
}

// Fresh temporary directory, removed with the fixture.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    char pattern[] = "/tmp/vorlin_run_XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made != nullptr ? made : "/tmp";
  }
  ~TemporaryDirectory() {
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

using test_support::read_file;

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline int count_of(const std::string& text, const std::string& piece) {
  int count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

// The caller's side of one problem and the options record of its runs.
class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts as in a freshly loaded module.
    reset_engine_module_state();
    evaluations().clear();
    trace_path = directory.path() + "/qox.log";
    set_trace_name(trace_path);
    options = test_support::default_options(trace_name.data());
    options.Acceptance_Test = metropolis_hook;
    options.Limit_Acceptances = 40;
    options.Limit_Generated = 200;
    use_parameters({-1, -1}, {-5.0, -5.0}, {5.0, 5.0}, {0.0, 0.0});
  }

  void set_trace_name(const std::string& name) {
    trace_name.assign(name.begin(), name.end());
    trace_name.push_back('\0');
    options.Qox_Out_File = trace_name.data();
  }

  void use_parameters(std::vector<int> types, std::vector<double> minimum, std::vector<double> maximum,
                      std::vector<double> initial) {
    parameter_type = std::move(types);
    parameter_minimum = std::move(minimum);
    parameter_maximum = std::move(maximum);
    parameters = std::move(initial);
    number_parameters = static_cast<long>(parameters.size());
    tangents.assign(parameters.size(), 0.0);
    curvature.assign(parameters.size() * parameters.size(), 0.0);
  }

  // One run, with the random source reset from the seed as the gateway does.
  double run(qox_cost_function cost_function, qox_random_generator generator = randflt) {
    long reset_seed = seed;
    resettable_randflt(&reset_seed, 1);
    seed = reset_seed;
    exit_status = -100;
    valid_flag = -100;
    return qox(cost_function, generator, &seed, parameters.data(), parameter_minimum.data(),
               parameter_maximum.data(), tangents.data(), curvature.data(), &number_parameters,
               parameter_type.data(), &valid_flag, &exit_status, &options);
  }

  std::string trace() const { return read_file(trace_path); }

  TemporaryDirectory directory;
  std::string trace_path;
  std::vector<char> trace_name;
  USER_DEFINES options{};
  std::vector<double> parameters, parameter_minimum, parameter_maximum, tangents, curvature;
  std::vector<int> parameter_type;
  long number_parameters = 0;
  long seed = 696969;
  int valid_flag = 0;
  int exit_status = 0;
};

}  // namespace run_harness

#endif
