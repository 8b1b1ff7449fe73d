// The engine's module-wide state, shared by every run of the loaded module:
// the three open counters of the trace destination, the stack of open
// destinations, the stack of the runs under way and the report of a trace
// that could not be written to its end.
#ifndef VORLIN_RUN_MODULE_STATE_H
#define VORLIN_RUN_MODULE_STATE_H

#include <string>

class TraceDestination;
class EnclosingRunViewRestorer;

struct EngineModuleState {
  int qox_open = 0;            // TRUE while an outermost run that opened the trace is under way
  int number_qox_open = 0;     // runs started while qox_open was FALSE
  int recursive_qox_open = 0;  // runs started while qox_open was TRUE
  // The runs whose trace is open, latest first, linked through the runs'
  // own destination objects. Only runs nested in each other's cost
  // evaluations can be open at once, so the list is a stack.
  TraceDestination* open_destinations = nullptr;
  // The innermost run under way, by the object that restores the record
  // for it; a run that starts while there is one is nested inside it.
  const EnclosingRunViewRestorer* innermost_run = nullptr;
  // The last trace that could not be written to its end, until it is taken
  // (qox_take_trace_write_failure).
  std::string trace_write_failure;
};

EngineModuleState& engine_module_state();

// Puts the engine back as a freshly loaded module has it: no counts, no
// open destination, no run under way, no write failure kept, calloc as the block source and an
// empty message buffer. For tests, between runs only.
void reset_engine_module_state();

#endif
