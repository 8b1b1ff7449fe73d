// Inner working of the substitute host: the array layout and the record of
// what is alive, shared by the host's own sources only.
#ifndef VORLIN_SUBSTITUTE_HOST_INTERNAL_H
#define VORLIN_SUBSTITUTE_HOST_INTERNAL_H

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "substitute_host.h"

enum class ArrayClass { Double, ComplexDouble, SparseDouble, Char, Logical, Int32, FunctionHandle };

struct mxArray_tag {
  ArrayClass array_class = ArrayClass::Double;
  std::size_t rows = 0;
  std::size_t columns = 0;
  // Numeric elements, column-major (also logical and int32 values); a
  // sparse array keeps only its non-zero elements, as a real host does.
  std::vector<double> real;
  std::vector<double> imaginary;
  std::string text;  // characters of a char array, column-major; a handle's function name
};

namespace substitute_host {

struct BlockRecord {
  std::size_t bytes = 0;
  bool persistent = false;
};

// Everything the host keeps between operations.
struct HostRecord {
  std::set<const mxArray*> arrays;
  std::map<void*, BlockRecord> blocks;
  std::vector<std::string> misuse;
  std::string printed;
  std::vector<std::string> warnings;  // "identifier: text", in order
  long calloc_calls = 0;
  long calloc_failure_countdown = 0;  // 0: no failure pending
  long function_calls = 0;
  bool fail_exit_registration = false;
  long exit_registrations = 0;
  void (*exit_function)(void) = nullptr;
  std::string last_error_identifier;
};

HostRecord& host_record();
// The array if it is alive; otherwise records the misuse and returns null.
const mxArray* checked_array(const mxArray* array, const char* operation);
mxArray* new_array(ArrayClass array_class, std::size_t rows, std::size_t columns);
// Calls the function registered under name, as mexCallMATLAB does.
void call_registered(const std::string& name, int nlhs, mxArray* plhs[], const std::vector<mxArray*>& inputs);

}  // namespace substitute_host

#endif
