// The gateway's module-wide state: the persistent options record and
// settings that live while the module is loaded, and the stack of run
// states, one per "minimize" under way (a cost function may start a nested
// "minimize"; the bridges always serve the innermost run).
#ifndef VORLIN_GATEWAY_STATE_H
#define VORLIN_GATEWAY_STATE_H

#include "command_name.h"
#include "mex.h"
#include "qox_usr_qox.h"

namespace gateway {

// Persistent state.
extern short initialized;               // first-call set-up completed
extern bool exit_function_registered;   // exit_function handed to mexAtExit
extern USER_DEFINES* USER_QOX_OPTIONS;  // the options record, persistent host memory
extern long rand_seed;                  // the one seed of the random source
extern int test_in_cost_func;           // picks the cost bridge of a run
extern int use_rejected_cost;           // read by the bridges at every evaluation

constexpr int QOX_OUT_FILE_SIZE = 80;  // the record's trace file name buffer

struct ControlledRun;  // the limits and bookkeeping of a controlled run

// What one "minimize" hands its bridge.
struct RunState {
  char cost_func_name[NAME_BUFFER_SIZE] = {};
  // A function handle given instead of a name: called through feval, with
  // the handle in the argument slot just before matlab_cost_func_prhs[0].
  const mxArray* cost_func_handle = nullptr;
  ControlledRun* control = nullptr;  // set only by a controlled run
  int matlab_cost_func_nrhs = 1;
  mxArray** matlab_cost_func_prhs = nullptr;
  double* critical_cost_value = nullptr;
  double* user_acceptance_flag = nullptr;
  qox_cost_function cost_function = nullptr;
};

// The run the bridges serve now. Only valid while a run is active.
RunState& innermost_run_state();
bool run_is_active();

// Makes a run state the innermost one for its own lifetime; on the way out,
// normal or by an error, the enclosing run (if any) is current again. The
// engine itself gives the enclosing run back its view of the options record.
class ActiveRun {
 public:
  explicit ActiveRun(RunState& state);
  ~ActiveRun();
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

 private:
  RunState* const enclosing_;
};

}  // namespace gateway

#endif
