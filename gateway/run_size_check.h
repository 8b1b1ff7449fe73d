// The check that the outputs of a run with n parameters can be made at all,
// made before anything is allocated.
#ifndef VORLIN_GATEWAY_RUN_SIZE_CHECK_H
#define VORLIN_GATEWAY_RUN_SIZE_CHECK_H

#include <cstddef>

namespace gateway {

// Ends the call with an "Error: ..." message when the n-by-n curvature
// matrix, the largest output, is beyond what the process can obtain: its
// byte count does not fit a size_t, or a block of that size is refused.
void require_curvature_matrix_fits(std::size_t n);

}  // namespace gateway

#endif
