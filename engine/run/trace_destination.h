// The trace destination of one run: opened at set-up by the module's open
// pattern, shared with an enclosing run that writes to the same file, and
// closed (or only flushed) when the run ends, however it ends.
#ifndef VORLIN_TRACE_DESTINATION_H
#define VORLIN_TRACE_DESTINATION_H

#include <cstdio>
#include <string>

class TraceDestination {
 public:
  TraceDestination() = default;
  ~TraceDestination();
  TraceDestination(const TraceDestination&) = delete;
  TraceDestination& operator=(const TraceDestination&) = delete;

  // Opens the destination named `name` as the open pattern says: counts the
  // run in number_qox_open or recursive_qox_open (run/module_state.h), sets qox_open for an
  // outermost run, and writes the count line of a later run. "STDOUT" is
  // standard output, "/dev/null" a stream kept open for every run; a file
  // that an enclosing run holds open is written through that run's stream.
  // When the file cannot be opened nothing is
  // counted, exit_msg names the file and the reason, and false is returned.
  bool open(const char* name);

  // Ends the run's use of the destination: flushes it, closes it when this
  // run opened it, and clears qox_open as a run's end does. Idempotent.
  void close();

  FILE* stream() const { return stream_; }
  const std::string& name() const { return name_; }
  // The run that opened its trace before this one and is still open.
  const TraceDestination* enclosing() const { return enclosing_; }

  // True when the destination is the null device: nothing written to it can
  // be seen, so the run may leave out its bulkier reports. The run is
  // counted, and writes and flushes its lines, like any other; the device
  // itself stays open from one run to the next.
  bool discards() const { return discards_; }

 private:
  FILE* stream_ = nullptr;
  bool owns_stream_ = false;
  bool is_open_ = false;
  bool discards_ = false;
  // The name as it was when the destination was opened: the record's name
  // may be changed by a cost function while the run goes on.
  std::string name_;
  // The run that opened its trace before this one and is still open.
  TraceDestination* enclosing_ = nullptr;
};

#endif
