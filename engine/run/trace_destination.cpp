#include "run/trace_destination.h"

#include <cerrno>
#include <cstring>

#include "qox.h"
#include "run/module_state.h"

namespace {

bool names_standard_output(const char* name) { return std::strcmp(name, "STDOUT") == 0; }

}  // namespace

bool TraceDestination::open(const char* name) {
  EngineModuleState& state = engine_module_state();
  int& qox_open = state.qox_open;
  int& number_qox_open = state.number_qox_open;
  int& recursive_qox_open = state.recursive_qox_open;
  TraceDestination*& open_destinations = state.open_destinations;
  const bool nested = qox_open != FALSE;
  // The count this run will have; it is committed only once the destination
  // is open, so that a failed start leaves the counters as they were.
  const int run_count = (nested ? recursive_qox_open : number_qox_open) + 1;

  FILE* shared_stream = nullptr;
  for (const TraceDestination* open_run = open_destinations; open_run != nullptr; open_run = open_run->enclosing_) {
    if (open_run->name_ == name) {
      shared_stream = open_run->stream_;
      break;
    }
  }

  if (names_standard_output(name)) {
    stream_ = stdout;
    owns_stream_ = false;
  } else if (shared_stream != nullptr) {
    // Opening the file a second time would truncate it ("w") or have two
    // streams overwrite each other's text ("a"): write through the open one.
    stream_ = shared_stream;
    owns_stream_ = false;
  } else {
    stream_ = std::fopen(name, run_count == 1 ? "w" : "a");
    if (stream_ == nullptr) {
      const int reason = errno;
      std::snprintf(exit_msg, sizeof exit_msg, "The trace file '%s' cannot be opened: %s.", name,
                    std::strerror(reason));
      return false;
    }
    owns_stream_ = true;
  }

  if (nested) {
    recursive_qox_open = run_count;
  } else {
    qox_open = TRUE;
    number_qox_open = run_count;
  }
  name_ = name;
  enclosing_ = open_destinations;
  open_destinations = this;
  is_open_ = true;

  if (run_count > 1) {
    std::fprintf(stream_, nested ? "\n\n\t\t recursive_qox_open = %d\n" : "\n\n\t\t number_qox_open = %d\n",
                 run_count);
    std::fflush(stream_);
  }
  return true;
}

void TraceDestination::close() {
  if (!is_open_) return;
  EngineModuleState& state = engine_module_state();
  is_open_ = false;
  std::fflush(stream_);
  if (owns_stream_) std::fclose(stream_);
  stream_ = nullptr;

  // Runs end in the reverse order of their start, so this run is the head;
  // searching keeps the list sound whatever the order.
  for (TraceDestination** link = &state.open_destinations; *link != nullptr; link = &(*link)->enclosing_) {
    if (*link == this) {
      *link = enclosing_;
      break;
    }
  }
  enclosing_ = nullptr;

  if (state.recursive_qox_open == 0) state.qox_open = FALSE;
}

TraceDestination::~TraceDestination() { close(); }
