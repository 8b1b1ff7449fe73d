// The shape check of the point, bounds and types operands of a minimisation.
#ifndef VORLIN_GATEWAY_COLUMN_OPERANDS_H
#define VORLIN_GATEWAY_COLUMN_OPERANDS_H

#include <cstddef>

#include "mex.h"

namespace gateway {

// COUNT operands that are columns of one length, real and full doubles. A
// sparse column's data holds only its non-zero elements, so reading n values
// from it would read past its end.
inline bool are_equal_columns(const mxArray* const* operands, int count) {
  const std::size_t rows = mxGetM(operands[0]);
  for (int k = 0; k < count; ++k) {
    const mxArray* operand = operands[k];
    if (mxGetN(operand) != 1 || mxGetM(operand) != rows || !mxIsDouble(operand) || mxIsComplex(operand) ||
        mxIsSparse(operand)) {
      return false;
    }
  }
  return true;
}

}  // namespace gateway

#endif
