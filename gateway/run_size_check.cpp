#include "run_size_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gateway_error.h"

namespace gateway {

void require_curvature_matrix_fits(std::size_t n) {
  if (n == 0) return;
  const std::size_t max_elements = SIZE_MAX / sizeof(double);
  const bool count_fits = n <= max_elements / n;
  bool obtainable = false;
  if (count_fits) {
    // A trial block, released at once and never touched: the host's own
    // allocation of the matrix would fail the same way, with a message of
    // its own and after part of the run's outputs were made.
    void* const trial = std::malloc(n * n * sizeof(double));
    obtainable = trial != nullptr;
    std::free(trial);
  }
  if (obtainable) return;
  char message[200];
  std::snprintf(message, sizeof message,
                "Error: %zu parameters need a %zux%zu curvature matrix (%.3g bytes), which cannot be allocated.", n,
                n, n, static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(sizeof(double)));
  raise_gateway_error(message);
}

}  // namespace gateway
