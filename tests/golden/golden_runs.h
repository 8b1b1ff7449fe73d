// The table of golden runs: small whole runs of the engine whose traces and
// outputs are kept in tests/golden/runs/ and must stay byte-identical. The
// same table drives the test that compares and the tool that regenerates
// the files (scripts/regenerate_golden_runs.sh).
#ifndef VORLIN_GOLDEN_RUNS_H
#define VORLIN_GOLDEN_RUNS_H

#include <string>
#include <vector>

namespace golden {

struct GoldenRun {
  const char* name;         // file stem in tests/golden/runs/
  const char* description;  // what the run covers
};

// Every run of the table, in a fixed order.
const std::vector<GoldenRun>& golden_runs();

// What one run produced: its trace, with the trace file's path replaced by
// @TRACE_PATH@, and its five outputs (best cost, point, tangents, curvature,
// exit status and validity flag) with every double written as its bit
// pattern in hex next to its %.17g value.
struct GoldenOutcome {
  std::string trace;
  std::string outputs;
};

// Runs the named entry of the table from a fresh module state, writing its
// trace into `directory`.
GoldenOutcome perform_golden_run(const GoldenRun& run, const std::string& directory);

// tests/golden/runs/, where the expected files live.
std::string golden_directory();

}  // namespace golden

#endif
