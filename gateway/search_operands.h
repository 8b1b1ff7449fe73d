// What the search commands share: their operands read by field name (every
// missing or malformed field an error that names it), the records found by
// id in the module state, and the structs they hand back.
#ifndef VORLIN_GATEWAY_SEARCH_OPERANDS_H
#define VORLIN_GATEWAY_SEARCH_OPERANDS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include <string>

#include "engine_run.h"
#include "gateway_error.h"
#include "gateway_state.h"
#include "host_resources.h"
#include "mex.h"
#include "option_rows.h"
#include "search_call.h"

namespace gateway {

[[noreturn]] inline void refuse_operand(const char* command, const char* what) {
  char message[256];
  std::snprintf(message, sizeof message, "Error: '%s': %s", command, what);
  raise_gateway_error(message);
}

inline bool is_real_double(const mxArray* array) {
  return mxIsDouble(array) && !mxIsComplex(array) && !mxIsSparse(array);
}

inline bool is_real_double_scalar(const mxArray* array) {
  return is_real_double(array) && mxGetM(array) == 1 && mxGetN(array) == 1;
}

// A 1x1 struct operand, read field by field. Every missing field and every
// field of the wrong class, shape or value is an error that names it.
class StructOperand {
 public:
  StructOperand(const char* command, const char* name, const mxArray* operand)
      : command_(command), name_(name), operand_(operand) {
    if (!mxIsStruct(operand) || mxGetNumberOfElements(operand) != 1) {
      char what[128];
      std::snprintf(what, sizeof what, "%s must be a 1x1 struct.", name);
      refuse_operand(command, what);
    }
  }

  const mxArray* field(const char* field) const {
    const mxArray* const value = mxGetField(operand_, 0, field);
    if (value == nullptr) {
      char what[128];
      std::snprintf(what, sizeof what, "%s.%s is missing.", name_, field);
      refuse_operand(command_, what);
    }
    return value;
  }

  [[noreturn]] void refuse(const char* field, const char* requirement) const {
    char what[224];
    std::snprintf(what, sizeof what, "%s.%s must be %s.", name_, field, requirement);
    refuse_operand(command_, what);
  }

  // A real double scalar for which accept is true.
  double number(const char* field, const char* requirement, bool (*accept)(double)) const {
    const mxArray* const value = this->field(field);
    if (!is_real_double_scalar(value) || !accept(mxGetScalar(value))) refuse(field, requirement);
    return mxGetScalar(value);
  }

  // A logical scalar, or a real double scalar 0 or 1.
  bool flag(const char* field) const {
    const mxArray* const value = this->field(field);
    if (mxIsLogical(value) && mxGetNumberOfElements(value) == 1) return mxGetScalar(value) != 0.0;
    if (is_real_double_scalar(value) && (mxGetScalar(value) == 0.0 || mxGetScalar(value) == 1.0)) {
      return mxGetScalar(value) != 0.0;
    }
    refuse(field, "a logical scalar");
  }

  // The name of a trace file: a character row of at most 79 characters,
  // '' for none (the null device).
  std::string trace_file(const char* field) const {
    const mxArray* const trace = this->field(field);
    if (!mxIsChar(trace) || (mxGetNumberOfElements(trace) != 0 && mxGetM(trace) != 1)) {
      refuse(field, "a character row ('' for none)");
    }
    if (mxGetNumberOfElements(trace) + 1 > QOX_OUT_FILE_SIZE) refuse(field, "a name of at most 79 characters");
    if (mxGetNumberOfElements(trace) == 0) return null_device_name();
    char name[QOX_OUT_FILE_SIZE];
    mxGetString(trace, name, sizeof name);
    return name;
  }

  // A real double column of n values (any length when n is none), each
  // accepted by accept.
  static constexpr std::size_t any_length = static_cast<std::size_t>(-1);
  std::vector<double> column(const char* field, std::size_t n, const char* requirement,
                             bool (*accept)(double)) const {
    const mxArray* const value = this->field(field);
    if (!is_real_double(value) || mxGetN(value) != 1 || (n != any_length && mxGetM(value) != n)) {
      refuse(field, requirement);
    }
    const std::size_t rows = mxGetM(value);
    std::vector<double> values(rows);
    if (rows > 0) std::copy_n(mxGetPr(value), rows, values.begin());
    if (!std::all_of(values.begin(), values.end(), accept)) refuse(field, requirement);
    return values;
  }

 private:
  const char* command_;
  const char* name_;
  const mxArray* operand_;
};

inline bool is_finite(double value) { return std::isfinite(value); }
inline bool is_not_nan(double value) { return !std::isnan(value); }
inline bool is_non_negative(double value) { return value >= 0.0; }
inline bool is_finite_non_negative(double value) { return value >= 0.0 && value < INFINITY; }
inline bool is_parameter_type(double value) { return value == -1.0 || value == 1.0; }
inline bool is_fun_outputs(double value) { return value == 0.0 || value == 1.0 || value == 2.0 || value == 3.0; }

inline bool is_function_handle(const mxArray* array) { return mxIsClass(array, "function_handle"); }

// The record id operand: a real double scalar.
inline long record_id_of(const char* command, const mxArray* operand) {
  if (!is_real_double_scalar(operand)) refuse_operand(command, "the record id must be a real double scalar.");
  const double id = mxGetScalar(operand);
  // An id that is not a whole positive number names no record.
  return id >= 1.0 && id < 9.0e15 && id == std::floor(id) ? static_cast<long>(id) : 0;
}

inline std::shared_ptr<SearchCall> find_record(long id) {
  auto& records = module_state().search_calls;
  const auto found = records.find(id);
  return found != records.end() ? found->second : nullptr;
}

inline std::shared_ptr<SearchCall> record_of(const char* command, const mxArray* operand) {
  const long id = record_id_of(command, operand);
  std::shared_ptr<SearchCall> record = find_record(id);
  if (!record) {
    char what[128];
    std::snprintf(what, sizeof what, "there is no search record %.17g.", mxGetScalar(operand));
    refuse_operand(command, what);
  }
  return record;
}

// A record that an evaluating command may use: not in use by another one
// (fun or progress evaluating through its own record).
inline std::shared_ptr<SearchCall> free_record_of(const char* command, const mxArray* operand) {
  std::shared_ptr<SearchCall> record = record_of(command, operand);
  if (record->in_use()) {
    char what[160];
    std::snprintf(what, sizeof what, "search record %.17g is in use by a command under way.", mxGetScalar(operand));
    refuse_operand(command, what);
  }
  return record;
}

// ---- the structs handed back

inline HostArray new_scalar(double value) {
  HostArray scalar = new_double_array(1, 1);
  *mxGetPr(scalar.get()) = value;
  return scalar;
}

// n values as a column, or n NaN when there are none.
inline HostArray column_or_nan(const std::vector<double>& values, bool has_values, std::size_t n) {
  HostArray column = new_double_array(n, 1);
  if (n > 0) {
    if (has_values) {
      std::copy_n(values.begin(), n, mxGetPr(column.get()));
    } else {
      std::fill_n(mxGetPr(column.get()), n, NAN);
    }
  }
  return column;
}

// A 1x1 struct filled field by field; each value is owned by the struct
// once set.
class OutputStruct {
 public:
  template <std::size_t Count>
  explicit OutputStruct(const char* const (&names)[Count])
      : array_(mxCreateStructMatrix(1, 1, static_cast<int>(Count), const_cast<const char**>(names))) {}
  void set(const char* name, HostArray value) { mxSetField(array_.get(), 0, name, value.release()); }
  void set(const char* name, double value) { set(name, new_scalar(value)); }
  void set_text(const char* name, const char* text) { set(name, HostArray(mxCreateString(text))); }
  HostArray release() { return std::move(array_); }

 private:
  HostArray array_;
};

}  // namespace gateway

#endif
