// Everything one run of the engine works with: the caller's arguments, the
// run's working memory, its trace stream and the few plain values that
// set-up and the annealing loop share.
#ifndef VORLIN_RUN_ANNEALING_RUN_H
#define VORLIN_RUN_ANNEALING_RUN_H

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "qox.h"
#include "run/run_memory.h"

struct RunArguments {
  qox_cost_function user_cost_function;
  qox_random_generator user_random_generator;
  long* seed;
  double* parameter_initial_final;
  double* parameter_minimum;
  double* parameter_maximum;
  double* tangents;
  double* curvature;
  long* number_parameters;
  int* parameter_type;
  int* valid_state_generated_flag;
  int* exit_status;
  USER_DEFINES* OPTIONS;
};

// The bits of a double: the schedules' memories compare their inputs bit for
// bit, so that a value is reused only where computing it again would give
// the same bits.
inline std::uint64_t bits_of(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct AnnealingRun {
  AnnealingRun(const RunArguments& arguments, RunMemory& memory, FILE* ptr_qox_out, bool trace_discarded = false)
      : in(arguments), mem(memory), ptr_qox_out(ptr_qox_out), trace_discarded(trace_discarded) {}

  const RunArguments in;
  RunMemory& mem;
  FILE* const ptr_qox_out;
  // The trace goes to the null device: the reports written once per new
  // best or per state, which compute nothing, are left out.
  const bool trace_discarded;

  double xnumber_parameters = 0.0;  // D, the number of parameters that are not fixed
  double temperature_scale = 0.0;   // the common parameter scale, printed only
  long repeated_invalid_states = 0;
  int index_cost_repeat = 0;
  double final_cost = 0.0;

  // The option values, bit for bit, from which the temperature scales were
  // last derived; the scales are derived again only when one of them changes.
  struct ScaleInputs {
    std::uint64_t temperature_ratio_scale;
    std::uint64_t temperature_anneal_scale;
    std::uint64_t cost_parameter_scale_ratio;
    bool operator==(const ScaleInputs& other) const {
      return temperature_ratio_scale == other.temperature_ratio_scale &&
             temperature_anneal_scale == other.temperature_anneal_scale &&
             cost_parameter_scale_ratio == other.cost_parameter_scale_ratio;
    }
  };
  ScaleInputs scale_inputs{};
  bool scales_derived = false;

  // The cost temperature's last inputs, bit for bit, and the temperature
  // they gave: its index moves only on an acceptance, so most iterations
  // would compute the same value again.
  struct CostTemperatureInputs {
    std::uint64_t initial_temperature;
    std::uint64_t scale;
    std::uint64_t inverse_dimension;
    long index;
    bool operator==(const CostTemperatureInputs& other) const {
      return initial_temperature == other.initial_temperature && scale == other.scale &&
             inverse_dimension == other.inverse_dimension && index == other.index;
    }
  };
  CostTemperatureInputs cost_temperature_inputs{};
  double cost_temperature = 0.0;
  bool cost_temperature_known = false;

  long n() const { return *in.number_parameters; }
  void set_exit_status(int status) const { *in.exit_status = status; }
};

// The sequential cursor's reset value: the caller's value minus 1. The
// smallest long has no predecessor; any value below -1 means the same
// all-parameter mode, so it is kept as it is.
inline long sequential_restart(long start_sequence) {
  return start_sequence > -9223372036854775807L - 1 ? start_sequence - 1 : start_sequence;
}

#endif
