// Reading one output of a cost function as a number. Every bridge that calls
// a cost function (by name or through a handle) reads its outputs here, so
// all of them accept and refuse the same classes with the same messages.
#ifndef VORLIN_GATEWAY_COST_OUTPUT_H
#define VORLIN_GATEWAY_COST_OUTPUT_H

#include "mex.h"

namespace gateway {

// The value of a real, full, 1x1 output of class double, logical or one of
// the integer classes, converted to double. Any other output (complex, char,
// single, sparse, empty, a matrix, a cell, a struct, ...) ends the call with
//   Error: The cost function 'NAME' returned WHAT as output K.
// output_number counts from 1.
double cost_output_as_double(const mxArray* output, const char* cost_func_name, int output_number);

}  // namespace gateway

#endif
