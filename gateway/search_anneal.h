// One annealing run of the engine through a search record ("search
// anneal"): every evaluation of the run is an evaluation of the record.
#ifndef VORLIN_GATEWAY_SEARCH_ANNEAL_H
#define VORLIN_GATEWAY_SEARCH_ANNEAL_H

#include <string>
#include <vector>

#include "host_resources.h"
#include "mex.h"
#include "option_rows.h"
#include "search_call.h"

namespace gateway {

// An engine option that the caller worked out for the run: a number that
// suits the row's type.
struct FittedOption {
  const OptionRow* row;
  double value;
};

// An engine option given by name, as "set" takes it: row is null when
// "set" knows no option of that name, which the run then refuses.
struct GivenOption {
  const char* name;
  const OptionRow* row;
  const mxArray* value;
};

// The given options of a struct operand (its fields, in order), each with
// its row.
std::vector<GivenOption> given_options_of(const mxArray* engine);

// Stores each given option as "set" takes it; one that "set" refuses ends
// the command with an error that names command, operand and option.
void store_given_options(const std::vector<GivenOption>& given, const OptionPlaces& places, const char* command,
                         const char* operand);

struct AnnealStart {
  std::vector<double> x0;
  double share = 0.0;             // most evaluations of this run
  long seed = 0;                  // the engine's rand_seed
  // The engine's options over the option table's defaults: the fitted ones,
  // then the given ones in order. A given one that "set" refuses ends the
  // run before it starts, with an error that names command and operand.
  std::vector<FittedOption> fitted;
  std::vector<GivenOption> given;
  const char* command = "search anneal";
  const char* given_operand = "start.engine";
  std::string trace_file;         // the null device for no trace
};

struct AnnealOutcome {
  bool has_best = false;  // a valid point was evaluated in this run
  double best_cost = 0.0;
  std::vector<double> best_x;
  int engine_status = ENDED_BY_CALLER;
  int engine_flag = 0;
  long evaluations = 0;
  long generated = 0;
  long accepted = 0;
  long seed = 0;
  // "engine" (ended by its own rules), "share" (its share was spent) or the
  // record's stop.
  const char* ended = "engine";
};

// The bridge of an annealing run of a record (the engine's cost-function
// signature).
double search_cost_function(double* x, double* parameter_lower_bound, double* parameter_upper_bound,
                            double* cost_tangents, double* cost_curvature, long* parameter_dimension,
                            int* parameter_int_real, int* cost_flag, int* exit_code, USER_DEFINES* USER_OPTIONS);

// Runs the engine once through the record. The engine starts from the
// option table's defaults with start's options over them, rand_seed =
// start.seed, its curvature off and the trace to start.trace_file; every
// persistent option is put back afterwards, however the run ends. No
// curvature matrix is made: with its curvature off the engine never reads
// or writes one. A record that is stopped, or whose limits allow no more
// evaluations, runs nothing; a run the record ends from outside the engine
// gets a closing block at the end of its trace file.
AnnealOutcome anneal_through_record(SearchCall& call, const AnnealStart& start);

// The run struct of "search anneal": x, fval (NaN for no valid point),
// engineStatus, engineFlag, evaluations, generated, accepted, seed, ended.
HostArray anneal_outcome_struct(const AnnealOutcome& outcome, std::size_t n);

}  // namespace gateway

#endif
