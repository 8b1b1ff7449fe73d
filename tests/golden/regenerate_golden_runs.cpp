// Writes the trace and the outputs of every golden run into
// tests/golden/runs/. Run it only to take a deliberate change of the
// engine's output as the new reference, and read the differences first.
#include <cstdio>
#include <fstream>
#include <string>

#include "golden_runs.h"

int main() {
  char pattern[] = "/tmp/vorlin_golden_XXXXXX";
  const char* directory = mkdtemp(pattern);
  if (directory == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  for (const golden::GoldenRun& run : golden::golden_runs()) {
    const golden::GoldenOutcome outcome = golden::perform_golden_run(run, directory);
    const std::string stem = golden::golden_directory() + run.name;
    std::ofstream(stem + ".log", std::ios::binary) << outcome.trace;
    std::ofstream(stem + ".outputs", std::ios::binary) << outcome.outputs;
    std::printf("%-26s %s\n", run.name, run.description);
  }
  std::remove(directory);
  return 0;
}
