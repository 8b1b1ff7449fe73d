#include "run/trace_destination.h"

#include <cerrno>
#include <cstring>

#include "qox.h"
#include "run/module_state.h"

namespace {

bool names_standard_output(const char* name) { return std::strcmp(name, "STDOUT") == 0; }

bool names_null_device(const char* name) { return std::strcmp(name, "/dev/null") == 0; }

// The null device, opened at its first use and kept open until the module
// is unloaded: a run that writes nothing anyone can read need not pay for
// an open and a close. Null when it cannot be opened; each run then tries
// to open it itself, and reports the failure as for any other file.
FILE* kept_null_device() {
  struct Kept {
    FILE* stream = std::fopen("/dev/null", "w");
    ~Kept() {
      if (stream != nullptr) std::fclose(stream);
    }
  };
  static const Kept kept;
  return kept.stream;
}

// reason is the errno of the failed flush or close, 0 when only an earlier
// write failed (the stream keeps that it failed, not why).
void report_write_failure(const char* name, int reason) {
  char message[sizeof exit_msg + 96];
  if (reason != 0) {
    std::snprintf(message, sizeof message, "The trace file '%s' is incomplete: writing to it failed: %s.", name,
                  std::strerror(reason));
  } else {
    std::snprintf(message, sizeof message, "The trace file '%s' is incomplete: writing to it failed.", name);
  }
  engine_module_state().trace_write_failure = message;
}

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
  } else if (names_null_device(name) && kept_null_device() != nullptr) {
    stream_ = kept_null_device();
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
  discards_ = names_null_device(name);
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
  const bool write_failed_before = std::ferror(stream_) != 0;
  errno = 0;
  const bool flushed = std::fflush(stream_) == 0;
  const int flush_reason = errno;
  if (owns_stream_) {
    errno = 0;
    const bool closed = std::fclose(stream_) == 0;
    const int close_reason = errno;
    if (write_failed_before || !flushed || !closed) {
      report_write_failure(name_.c_str(), !flushed ? flush_reason : close_reason);
    }
  }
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

void qox_append_to_trace(const char* name, const char* text) {
  EngineModuleState& state = engine_module_state();
  FILE* held = nullptr;
  for (const TraceDestination* open_run = state.open_destinations; open_run != nullptr;
       open_run = open_run->enclosing()) {
    if (open_run->name() == name) {
      held = open_run->stream();
      break;
    }
  }
  if (held == nullptr && names_standard_output(name)) held = stdout;
  int reason = 0;
  bool written = false;
  if (held != nullptr) {
    errno = 0;
    written = std::fputs(text, held) >= 0 && std::fflush(held) == 0;
    reason = errno;
  } else {
    FILE* const stream = std::fopen(name, "a");
    reason = errno;
    if (stream != nullptr) {
      errno = 0;
      const bool put = std::fputs(text, stream) >= 0 && std::fflush(stream) == 0;
      reason = errno;
      const bool closed = std::fclose(stream) == 0;
      if (put && !closed) reason = errno;
      written = put && closed;
    }
  }
  if (!written && state.trace_write_failure.empty()) report_write_failure(name, reason);
}

bool qox_take_trace_write_failure(char* message, std::size_t size) {
  std::string& trace_write_failure = engine_module_state().trace_write_failure;
  if (trace_write_failure.empty()) return false;
  if (size > 0) std::snprintf(message, size, "%s", trace_write_failure.c_str());
  trace_write_failure.clear();
  return true;
}
