/*
 * Runs small, fixed minimisations through qox and turns what each leaves behind into text that can
 * be compared byte for byte. A table pairs a problem and option changes with a cost function, and
 * several of those functions interfere with the run at a chosen evaluation. perform_golden_run
 * looks an entry up by name, resets the engine and the file-level counters, seeds the generator,
 * calls qox, then formats the results and reads back the trace. Those counters are the only
 * channel between the runner and the cost functions besides the options record, so runs must not
 * overlap.
 */
#include "golden_runs.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "critical_value.h"
#include "option_rows.h"
#include "qox.h"
#include "run/module_state.h"
#include "random_source.h"

namespace golden {
namespace {

// Cost evaluations of the current outer run, and whether an evaluation of a
// nested run is under way.
long evaluation_count = 0;
// Set by nesting_cost around its inner qox call and read by quadratic_cost, so that inner
// evaluations leave the outer count alone.
bool inside_nested_run = false;

// Squared distance to a centre that repeats after four coordinates, so the minimum is 0 at the
// centre. The point {0, 0} costs 1 + 4 = 5, and {0, 0, 0} costs 5.25.
double sum_of_squares(const double* x, long n) {
  static const double centre[] = {1.0, -2.0, 0.5, 3.0};
  double sum = 0.0;
  for (long i = 0; i < n; ++i) {
    const double d = x[i] - centre[i % 4];
    sum += d * d;
  }
  return sum;
}

// The Metropolis test: one draw from the run's seed, accept when the cost
// does not exceed the critical value.
double critical_value(const USER_DEFINES* options) {
  // The draw advances the seed, so one extra or missing call shifts the later random numbers and
  // changes the trace.
  const double unif_rn = randflt(options->Random_Seed);
  return gateway::metropolis_critical_value(*options->Last_Cost, unif_rn, options->Cost_Temp_Curr);
}

// The verdict goes back through the options record, which is why the const of the pointer is cast
// away. A cost equal to the critical value is accepted.
void metropolis_hook(double cost, double*, double*, long*, const void* options_pointer) {
  auto* options = static_cast<USER_DEFINES*>(const_cast<void*>(options_pointer));
  options->User_Acceptance_Flag = critical_value(options) >= cost ? TRUE : FALSE;
}

double quadratic_cost(double* x, double*, double*, double*, double*, long* n, int*, int*, int*, USER_DEFINES*) {
  if (!inside_nested_run) ++evaluation_count;
  return sum_of_squares(x, *n);
}

// Handed a validity flag of FALSE, the function writes the tangents itself.
double tangent_writing_cost(double* x, double*, double*, double* tangents, double*, long* n, int*, int* flag, int*,
                            USER_DEFINES*) {
  static const double centre[] = {1.0, -2.0, 0.5, 3.0};
  ++evaluation_count;
  // The derivative of (x - c)^2 is 2(x - c), so at the origin the first three tangents are -2, 4
  // and -1. With the flag at any other value the tangents stay untouched.
  if (*flag == FALSE) {
    for (long i = 0; i < *n; ++i) tangents[i] = 2.0 * (x[i] - centre[i % 4]);
    *flag = TRUE;
  }
  return sum_of_squares(x, *n);
}

// Changes the three options the temperature scales derive from after 120
// evaluations, in the middle of the loop.
double scale_changing_cost(double* x, double*, double*, double*, double*, long* n, int*, int*, int*,
                           USER_DEFINES* options) {
  // The equality makes the change happen once, during evaluation 120 itself. The count covers
  // calls from any phase of the run, not just generated states.
  if (++evaluation_count == 120) {
    options->Temperature_Ratio_Scale = 1.0e-3;
    options->Temperature_Anneal_Scale = 50.0;
    options->Cost_Parameter_Scale_Ratio = 0.5;
  }
  return sum_of_squares(x, *n);
}

// Asks the run to stop from inside its 80th evaluation.
double stopping_cost(double* x, double*, double*, double*, double*, long* n, int*, int*, int*,
                     USER_DEFINES* options) {
  // The evaluation that raises the flag still returns its proper cost.
  if (++evaluation_count == 80) options->Immediate_Exit = TRUE;
  return sum_of_squares(x, *n);
}

// The 30th evaluation runs a whole minimisation of one parameter on the same
// options record and the same trace, as a cost function of the module may.
double nesting_cost(double* x, double*, double*, double*, double*, long* n, int*, int*, int*,
                    USER_DEFINES* options) {
  // The inner run uses quadratic_cost, not this function, so it cannot nest again.
  if (++evaluation_count == 30) {
    // Both runs share one options record. Without the restore below, the outer run would carry on
    // with a limit of 15 instead of its own 120.
    const long saved_limit = options->Limit_Generated;
    options->Limit_Generated = 15;
    // The inner run draws from its own seed variable, so the outer seed is not passed to it.
    long inner_seed = 4711;
    resettable_randflt(&inner_seed, 1);
    // One real parameter in [-2, 2], starting at 0.5 with cost 0.25; its minimum, at 1, lies
    // inside the range.
    double inner_x[] = {0.5};
    double inner_minimum[] = {-2.0};
    double inner_maximum[] = {2.0};
    double inner_tangents[] = {0.0};
    double inner_curvature[] = {0.0};
    long inner_n = 1;
    int inner_type[] = {-1};
    int inner_flag = 0;
    int inner_status = 0;
    inside_nested_run = true;
    qox(quadratic_cost, randflt, &inner_seed, inner_x, inner_minimum, inner_maximum, inner_tangents, inner_curvature,
        &inner_n, inner_type, &inner_flag, &inner_status, options);
    inside_nested_run = false;
    options->Limit_Generated = saved_limit;
  }
  return sum_of_squares(x, *n);
}

// Makes the acceptance test itself, as the module's bridge does, and marks
// every point with x[0] > 3 invalid.
double deciding_cost(double* x, double*, double*, double*, double*, long* n, int*, int* flag, int*,
                     USER_DEFINES* options) {
  ++evaluation_count;
  const double cost = sum_of_squares(x, *n);
  if (x[0] > 3.0) *flag = FALSE;
  // A draw is spent only when the flag arrives as FALSE. A point just marked invalid is still put
  // to the test.
  if (options->User_Acceptance_Flag == FALSE) {
    options->User_Acceptance_Flag = critical_value(options) >= cost ? TRUE : FALSE;
  }
  options->Cost_Acceptance_Flag = TRUE;
  return cost;
}

// The same cost everywhere: the last and the best cost agree at every
// reannealing point.
double flat_cost(double*, double*, double*, double*, double*, long*, int*, int*, int*, USER_DEFINES*) {
  ++evaluation_count;
  return 4.0;
}

// The four vectors run in parallel, one entry per parameter, and must have equal length:
// perform_golden_run takes the parameter count from initial alone.
struct Problem {
  std::vector<int> types;
  std::vector<double> minimum;
  std::vector<double> maximum;
  std::vector<double> initial;
};

// configure receives the defaults with the acceptance hook already installed, so it states only
// what differs. The cost function is passed to qox without any context of its own, hence the
// file-level counters.
struct RunRecipe {
  GoldenRun run;
  Problem problem;
  std::function<void(USER_DEFINES&)> configure;
  qox_cost_function cost_function;
};

// The centre (1, -2) has a whole number in the integer slot, so cost 0 can be reached.
const Problem TWO_MIXED{{-1, 1}, {-5.0, -5.0}, {5.0, 5.0}, {0.0, 0.0}};
const Problem THREE_REAL{{-1, -1, -1}, {-5.0, -5.0, -5.0}, {5.0, 5.0, 5.0}, {0.0, 0.0, 0.0}};

// Built on the first call, which must come after TWO_MIXED and THREE_REAL are initialised because
// they are copied in. Names must be unique, as they are both lookup key and file stem. Changing an
// entry's options changes its expected files.
const std::vector<RunRecipe>& recipes() {
  static const std::vector<RunRecipe> table = {
      // The reference trace whose numbers were worked out by hand (see
      // golden_runs_test.cpp): the defaults but for 300 generated states.
      {{"two_parameter_run", "a real and an integer parameter, default options"},
       TWO_MIXED,
       [](USER_DEFINES& o) { o.Limit_Generated = 300; },
       quadratic_cost},
      {{"mixed_fixed_sequential", "real, integer, fixed and excluded parameters drawn one at a time"},
       {{-1, 1, -1, -2}, {-5.0, -3.0, 2.0, -4.0}, {5.0, 3.0, 2.0, 4.0}, {0.0, 0.0, 2.0, 1.0}},
       [](USER_DEFINES& o) {
         // The third parameter has both bounds at 2, which makes it the fixed one; it adds (2 -
         // 0.5)^2 = 2.25 to the cost.
         o.Limit_Generated = 250;
         o.Sequential_Parameters = 0;
         o.Include_Integer_Parameters = TRUE;
         o.Acceptance_Frequency_Modulus = 20;
       },
       quadratic_cost},
      {{"curvature_every_point", "Curvature_0 = -1, Reanneal_Cost = 3"},
       THREE_REAL,
       [](USER_DEFINES& o) {
         o.Limit_Generated = 200;
         o.Curvature_0 = -1;
         o.Reanneal_Cost = 3;
         o.Acceptance_Frequency_Modulus = 15;
       },
       quadratic_cost},
      {{"curvature_never", "Curvature_0 = 1, Reanneal_Cost = -3"},
       THREE_REAL,
       [](USER_DEFINES& o) {
         o.Limit_Generated = 200;
         o.Curvature_0 = TRUE;
         o.Reanneal_Cost = -3;
         o.Acceptance_Frequency_Modulus = 15;
       },
       quadratic_cost},
      {{"deviation_sampling", "Number_Cost_Samples = -4 from the caller's point, Reanneal_Cost = 0"},
       THREE_REAL,
       [](USER_DEFINES& o) {
         o.Limit_Generated = 200;
         o.Number_Cost_Samples = -4;
         // The caller's point is the problem's initial vector, here the origin.
         o.User_Initial_Parameters = TRUE;
         o.Reanneal_Cost = 0;
         o.Acceptance_Frequency_Modulus = 25;
       },
       quadratic_cost},
      {{"user_tangents", "the cost function writes the tangents"},
       THREE_REAL,
       [](USER_DEFINES& o) {
         o.Limit_Generated = 200;
         o.User_Tangents = TRUE;
         o.Acceptance_Frequency_Modulus = 0;
         o.Generated_Frequency_Modulus = 50;
       },
       tangent_writing_cost},
      {{"scales_changed_mid_run", "the temperature-scale options change during the loop"},
       TWO_MIXED,
       [](USER_DEFINES& o) {
         // The limit leaves room for evaluation 120, where scale_changing_cost rewrites the
         // scales.
         o.Limit_Generated = 300;
         o.Acceptance_Frequency_Modulus = 30;
       },
       scale_changing_cost},
      {{"nested_run", "a cost evaluation runs a whole minimisation into the same trace"},
       TWO_MIXED,
       [](USER_DEFINES& o) { o.Limit_Generated = 120; },
       nesting_cost},
      {{"immediate_exit", "the cost function asks the run to stop"},
       THREE_REAL,
       [](USER_DEFINES& o) { o.Limit_Generated = 300; },
       stopping_cost},
      {{"cost_decides_acceptance", "the cost function makes the acceptance test; invalid points; no reannealing"},
       TWO_MIXED,
       [](USER_DEFINES& o) {
         o.Limit_Generated = 250;
         o.Reanneal_Parameters = FALSE;
         o.Acceptance_Frequency_Modulus = 10;
       },
       deciding_cost},
      {{"cost_repeating", "the cost repeats at every reannealing point until the run stops"},
       TWO_MIXED,
       [](USER_DEFINES& o) {
         // Limit_Generated keeps its default here, unlike in the other entries.
         o.Maximum_Cost_Repeat = 2;
         o.Acceptance_Frequency_Modulus = 5;
         o.Cost_Precision = 1.0e-6;
       },
       flat_cost},
  };
  return table;
}

// The options record as the module's defaults leave it.
USER_DEFINES default_options(char* qox_out_file) {
  // The record is zeroed first, then filled with defaults; the trace name comes last so that the
  // defaults cannot overwrite it.
  USER_DEFINES options{};
  gateway::GatewaySettings settings;
  gateway::write_option_defaults(settings, options);
  options.Qox_Out_File = qox_out_file;
  return options;
}

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes behind the inserted placeholder, so replaced text is not scanned again. The
// path must not be empty, since an empty pattern matches everywhere.
std::string with_placeholder(std::string text, const std::string& path) {
  const std::string placeholder = "@TRACE_PATH@";
  for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + placeholder.size())) {
    text.replace(at, path.size(), placeholder);
  }
  return text;
}

// The bit pattern separates values that print or compare alike, such as 0.0 and -0.0. The value
// 1.0 under label cost gives "cost[0] = 3ff0000000000000  1".
void write_double(std::ostringstream& out, const char* label, long index, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char line[128];
  std::snprintf(line, sizeof line, "%s[%ld] = %016" PRIx64 "  %.17g\n", label, index, bits, value);
  out << line;
}

void write_vector(std::ostringstream& out, const char* label, const std::vector<double>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) write_double(out, label, static_cast<long>(i), values[i]);
}

}  // namespace

const std::vector<GoldenRun>& golden_runs() {
  static const std::vector<GoldenRun> runs = [] {
    std::vector<GoldenRun> list;
    for (const RunRecipe& recipe : recipes()) list.push_back(recipe.run);
    return list;
  }();
  return runs;
}

// Derived from the source path as the compiler was given it: tests/golden/golden_runs.cpp yields
// tests/golden/runs/. A relative path therefore depends on the working directory, and a path
// without a slash yields just runs/.
std::string golden_directory() {
  const std::string source = __FILE__;
  return source.substr(0, source.find_last_of('/') + 1) + "runs/";
}

GoldenOutcome perform_golden_run(const GoldenRun& run, const std::string& directory) {
  const RunRecipe* recipe = nullptr;
  for (const RunRecipe& candidate : recipes()) {
    // Compares the text, not the pointer, so a GoldenRun built by the caller also matches.
    if (std::strcmp(candidate.run.name, run.name) == 0) recipe = &candidate;
  }
  // An unknown name gives an empty trace and empty outputs, and no run takes place.
  if (recipe == nullptr) return {};

  // A fresh module: no run has opened a trace before this one.
  reset_engine_module_state();
  // The triggers at 30, 80 and 120 test for equality, so a count left over from an earlier run
  // would make them fire at the wrong evaluation or not at all.
  evaluation_count = 0;
  inside_nested_run = false;

  const std::string trace_path = directory + "/" + run.name + ".log";
  // A writable, null-terminated copy of the path that outlives the qox call.
  std::vector<char> trace_name(trace_path.begin(), trace_path.end());
  trace_name.push_back('\0');
  USER_DEFINES options = default_options(trace_name.data());
  options.Acceptance_Test = metropolis_hook;
  recipe->configure(options);

  const Problem& p = recipe->problem;
  // qox takes writable pointers, so it works on copies and the shared table stays intact for later
  // runs.
  std::vector<int> types = p.types;
  std::vector<double> minimum = p.minimum;
  std::vector<double> maximum = p.maximum;
  std::vector<double> x = p.initial;
  long n = static_cast<long>(x.size());
  std::vector<double> tangents(x.size(), 0.0);
  // A square matrix: three parameters need nine entries.
  std::vector<double> curvature(x.size() * x.size(), 0.0);
  // The same starting seed for all entries keeps the results repeatable.
  long seed = 696969;
  resettable_randflt(&seed, 1);
  int valid_flag = 0;
  int exit_status = 0;
  const double cost = qox(recipe->cost_function, randflt, &seed, x.data(), minimum.data(), maximum.data(),
                          tangents.data(), curvature.data(), &n, types.data(), &valid_flag, &exit_status, &options);

  std::ostringstream outputs;
  write_double(outputs, "cost", 0, cost);
  write_vector(outputs, "x", x);
  write_vector(outputs, "tangents", tangents);
  write_vector(outputs, "curvature", curvature);
  // status[0] is the exit status and status[1] the validity flag; an int fits a double exactly.
  write_vector(outputs, "status", {static_cast<double>(exit_status), static_cast<double>(valid_flag)});

  GoldenOutcome outcome;
  // The trace must be read before the file is removed below. Replacing its path makes the text
  // independent of the directory the caller chose.
  outcome.trace = with_placeholder(read_file(trace_path), trace_path);
  outcome.outputs = outputs.str();
  std::remove(trace_path.c_str());
  return outcome;
}

}  // namespace golden
