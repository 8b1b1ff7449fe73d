// The engine's own cost per generated state, next to a reference loop that
// does the arithmetic of the annealing schedule as written: per parameter
// one random draw and one pow for the candidate and one exp and one pow for
// its temperature, plus one exp and one pow for the cost temperature. (The
// engine takes the temperature's exp and pow once for all the parameters
// that share an annealing index, and the cost temperature's again only when
// its index moves, so it can come out below the reference.) The cost function is trivial and the trace goes to a
// temporary file, so what is left is the engine's own work. After the runs
// a table gives the ratio engine / reference for each number of parameters,
// from the medians when the runs are repeated. On a busy machine the speed
// drifts over the seconds that one benchmark takes; repeating with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// spreads the drift over engine and reference alike.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "option_rows.h"
#include "qox.h"
#include "random_source.h"

namespace {

// Loop candidates evaluated in the current run.
long generated_states = 0;

// A linear cost that accepts every candidate itself, without a draw, so the
// cost function adds next to nothing to the engine's time.
double trivial_cost(double* x, double*, double*, double*, double*, long* n, int*, int*, int*,
                    USER_DEFINES* options) {
  double sum = 0.0;
  for (long i = 0; i < *n; ++i) sum += x[i];
  if (options->User_Acceptance_Flag == FALSE) {
    ++generated_states;
    options->User_Acceptance_Flag = TRUE;
  }
  options->Cost_Acceptance_Flag = TRUE;
  return sum;
}

// Draws made by the engine in the current run.
long engine_draws = 0;
double counting_randflt(long* seed) {
  ++engine_draws;
  return randflt(seed);
}

void never_called_hook(double, double*, double*, long*, const void*) {}

std::string temporary_trace_path() {
  char pattern[] = "/tmp/vorlin_bench_XXXXXX";
  const int descriptor = mkstemp(pattern);
  if (descriptor >= 0) close(descriptor);
  return pattern;
}

constexpr long STATES_PER_RUN = 20000;

// Temperatures that stay near 1e-6 for the whole run: the candidates mostly
// take small steps and seldom leave the bounds (about 8 redraws in 100
// draws, shown as draws_per_parameter), so one draw per parameter is the
// rule, as in the reference. The other options keep the module's
// defaults. Every candidate is accepted, so a reannealing
// point with its derivatives and state report comes every 100 states.
USER_DEFINES bench_options(char* trace_name) {
  USER_DEFINES options{};
  gateway::GatewaySettings settings;
  gateway::write_option_defaults(settings, options);
  options.Limit_Acceptances = 0;
  options.Limit_Generated = STATES_PER_RUN - 1;
  options.Maximum_Cost_Repeat = 0;
  options.Temperature_Ratio_Scale = 1.0 - 1.0e-6;
  options.Initial_Parameter_Temperature = 1.0e-6;
  options.Curvature_0 = TRUE;
  options.Qox_Out_File = trace_name;
  options.Acceptance_Test = never_called_hook;
  return options;
}

// The caller's side of one run with n parameters, from the same seed every
// time.
struct EngineRun {
  EngineRun(long n, char* trace_name)
      : options(bench_options(trace_name)),
        x(n, 0.0),
        lo(n, -10.0),
        hi(n, 10.0),
        tangents(n, 0.0),
        curvature(n * n, 0.0),
        types(n, -1),
        number_parameters(n) {
    resettable_randflt(&seed, 1);
    generated_states = 0;
  }
  // Returns the exit status; generated_states then holds the loop candidates.
  int run(qox_random_generator generator) {
    benchmark::DoNotOptimize(qox(trivial_cost, generator, &seed, x.data(), lo.data(), hi.data(), tangents.data(),
                                 curvature.data(), &number_parameters, types.data(), &flag, &status, &options));
    return status;
  }

  USER_DEFINES options;
  std::vector<double> x, lo, hi, tangents, curvature;
  std::vector<int> types;
  long number_parameters;
  long seed = 696969;
  int flag = 0;
  int status = 0;
};

void BM_Engine(benchmark::State& state) {
  const long n = state.range(0);
  std::string path = temporary_trace_path();
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');

  // The draws are counted in one run outside the timing: every run starts
  // from the same seed and makes the same draws, and the timed runs call the
  // generator directly, as the reference does, without the counter between.
  engine_draws = 0;
  if (EngineRun(n, name.data()).run(counting_randflt) != NORMAL_EXIT) {
    state.SkipWithError("the run did not end normally");
  }
  const long counted_draws = engine_draws;
  const long counted_states = generated_states;

  long total_states = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EngineRun engine(n, name.data());
    state.ResumeTiming();
    const int status = engine.run(randflt);
    total_states += generated_states;
    if (status != NORMAL_EXIT) state.SkipWithError("the run did not end normally");
  }
  std::remove(path.c_str());
  // More than one draw per parameter and state means candidates that fell
  // outside the bounds and were drawn again.
  state.counters["draws_per_parameter"] =
      benchmark::Counter(static_cast<double>(counted_draws) / static_cast<double>(counted_states * n));
  state.counters["states_per_run"] =
      benchmark::Counter(static_cast<double>(total_states), benchmark::Counter::kAvgIterations);
}

// The schedule's unavoidable arithmetic for the same number of states.
void BM_Reference(benchmark::State& state) {
  const long n = state.range(0);
  std::vector<double> x(n, 0.0), initial_temperature(n, 1.0e-6), temperature(n, 1.0e-6);
  std::vector<long> index(n, 1);
  const double scale = 1.0e-6;
  const double inverse_dimension = 1.0 / static_cast<double>(n);
  for (auto _ : state) {
    long seed = 696969;
    resettable_randflt(&seed, 1);
    double cost_temperature = 1.0;
    for (long k = 0; k < STATES_PER_RUN; ++k) {
      for (long i = 0; i < n; ++i) {
        temperature[i] =
            initial_temperature[i] * std::exp(-scale * std::pow(static_cast<double>(index[i]), inverse_dimension));
        const double u = randflt(&seed);
        const double y = u < 0.5 ? -1.0 : 1.0;
        const double z = (std::pow(1.0 + 1.0 / temperature[i], std::fabs(u + u - 1.0)) - 1.0) * (y * temperature[i]);
        x[i] = z * 20.0 + x[i];
        ++index[i];
      }
      cost_temperature = 1.0 * std::exp(-scale * std::pow(static_cast<double>(k), inverse_dimension));
      benchmark::DoNotOptimize(cost_temperature);
    }
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  state.counters["states_per_run"] = benchmark::Counter(static_cast<double>(STATES_PER_RUN));
}

BENCHMARK(BM_Engine)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// Console output as usual, and the time per state of every benchmark kept
// for the final table: the median over the repetitions when there are
// repetitions, otherwise the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.str();
      if (!median && medians.count(name) != 0) continue;
      const auto states = run.counters.find("states_per_run");
      if (states == run.counters.end() || states->second.value <= 0.0) continue;
      // The time per iteration as the console shows it, in seconds.
      const double seconds_per_run = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      nanoseconds_per_state[name] = seconds_per_run / states->second.value * 1.0e9;
      if (median) medians.insert(name);
    }
  }

  void print_ratios() const {
    std::printf("\n%6s %16s %16s %8s\n", "n", "engine ns/state", "ref ns/state", "ratio");
    for (const long n : {1L, 4L, 16L, 64L}) {
      const std::string suffix = "/" + std::to_string(n);
      const auto engine = nanoseconds_per_state.find("BM_Engine" + suffix);
      const auto reference = nanoseconds_per_state.find("BM_Reference" + suffix);
      if (engine == nanoseconds_per_state.end() || reference == nanoseconds_per_state.end()) continue;
      std::printf("%6ld %16.1f %16.1f %8.3f\n", n, engine->second, reference->second,
                  engine->second / reference->second);
    }
  }

 private:
  std::map<std::string, double> nanoseconds_per_state;
  std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
