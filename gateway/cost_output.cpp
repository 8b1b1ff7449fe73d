#include "cost_output.h"

#include <cstdio>

#include "gateway_error.h"

namespace gateway {
namespace {

bool is_integer_class(const mxArray* output) {
  return mxIsInt8(output) || mxIsUint8(output) || mxIsInt16(output) || mxIsUint16(output) || mxIsInt32(output) ||
         mxIsUint32(output) || mxIsInt64(output) || mxIsUint64(output);
}

[[noreturn]] void refuse(const char* cost_func_name, int output_number, const char* what) {
  char message[256];
  std::snprintf(message, sizeof message, "Error: The cost function '%s' returned %s as output %d.", cost_func_name,
                what, output_number);
  raise_gateway_error(message);
}

}  // namespace

double cost_output_as_double(const mxArray* output, const char* cost_func_name, int output_number) {
  // Tested from the most telling description to the least: a 2x2 cell is
  // described as a cell, not as a matrix.
  if (mxIsCell(output)) refuse(cost_func_name, output_number, "a cell array");
  if (mxIsStruct(output)) refuse(cost_func_name, output_number, "a struct");
  if (mxIsChar(output)) refuse(cost_func_name, output_number, "a char array");
  if (mxIsSparse(output)) refuse(cost_func_name, output_number, "a sparse array");
  if (mxIsComplex(output)) refuse(cost_func_name, output_number, "a complex value");
  if (!mxIsDouble(output) && !mxIsLogical(output) && !is_integer_class(output)) {
    char what[96];
    std::snprintf(what, sizeof what, "a value of class '%.60s'", mxGetClassName(output));
    refuse(cost_func_name, output_number, what);
  }
  const std::size_t rows = mxGetM(output);
  const std::size_t columns = mxGetN(output);
  if (rows == 0 || columns == 0) refuse(cost_func_name, output_number, "an empty array");
  if (rows != 1 || columns != 1) {
    char what[96];
    std::snprintf(what, sizeof what, "a %zux%zu array instead of a scalar", rows, columns);
    refuse(cost_func_name, output_number, what);
  }
  return mxGetScalar(output);
}

}  // namespace gateway
