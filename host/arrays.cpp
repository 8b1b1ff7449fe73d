// Arrays of the substitute host and the mx operations on them.
#include <algorithm>
#include <cstring>

#include "host_internal.h"

namespace substitute_host {

HostRecord& host_record() {
  static HostRecord record;
  return record;
}

const mxArray* checked_array(const mxArray* array, const char* operation) {
  if (host_record().arrays.count(array) == 0) {
    host_record().misuse.push_back(std::string(operation) + " on an array that is not alive");
    return nullptr;
  }
  return array;
}

mxArray* new_array(ArrayClass array_class, std::size_t rows, std::size_t columns) {
  auto* array = new mxArray_tag;
  array->array_class = array_class;
  array->rows = rows;
  array->columns = columns;
  if (array_class == ArrayClass::Char) {
    array->text.assign(rows * columns, '\0');
  } else {
    array->real.assign(rows * columns, 0.0);
  }
  if (array_class == ArrayClass::ComplexDouble) array->imaginary.assign(rows * columns, 0.0);
  host_record().arrays.insert(array);
  return array;
}

OwnedArray make_double(std::size_t rows, std::size_t columns, const std::vector<double>& column_major) {
  mxArray* array = new_array(ArrayClass::Double, rows, columns);
  std::copy_n(column_major.begin(), std::min(column_major.size(), array->real.size()), array->real.begin());
  return OwnedArray(array);
}

OwnedArray make_scalar(double value) { return make_double(1, 1, {value}); }

OwnedArray make_column(const std::vector<double>& values) { return make_double(values.size(), 1, values); }

OwnedArray make_complex(std::size_t rows, std::size_t columns) {
  return OwnedArray(new_array(ArrayClass::ComplexDouble, rows, columns));
}

OwnedArray make_sparse_column(const std::vector<double>& values) {
  mxArray* array = new_array(ArrayClass::SparseDouble, values.size(), 1);
  array->real.clear();
  for (const double value : values) {
    if (value != 0.0) array->real.push_back(value);
  }
  return OwnedArray(array);
}

OwnedArray make_string(const std::string& text) {
  mxArray* array = new_array(ArrayClass::Char, text.empty() ? 0 : 1, text.size());
  array->text = text;
  return OwnedArray(array);
}

OwnedArray make_logical(bool value) {
  mxArray* array = new_array(ArrayClass::Logical, 1, 1);
  array->real[0] = value ? 1.0 : 0.0;
  return OwnedArray(array);
}

OwnedArray make_int32(int value) {
  mxArray* array = new_array(ArrayClass::Int32, 1, 1);
  array->real[0] = value;
  return OwnedArray(array);
}

OwnedArray make_function_handle(const std::string& name) {
  mxArray* array = new_array(ArrayClass::FunctionHandle, 1, 1);
  array->real.clear();
  array->text = name;
  return OwnedArray(array);
}

std::vector<double> values_of(const mxArray* array) {
  if (checked_array(array, "values_of") == nullptr) return {};
  return array->real;
}

}  // namespace substitute_host

using substitute_host::checked_array;

extern "C" {

std::size_t mxGetM(const mxArray* array) {
  return checked_array(array, "mxGetM") != nullptr ? array->rows : 0;
}

std::size_t mxGetN(const mxArray* array) {
  return checked_array(array, "mxGetN") != nullptr ? array->columns : 0;
}

bool mxIsDouble(const mxArray* array) {
  return checked_array(array, "mxIsDouble") != nullptr &&
         (array->array_class == ArrayClass::Double || array->array_class == ArrayClass::ComplexDouble ||
          array->array_class == ArrayClass::SparseDouble);
}

bool mxIsComplex(const mxArray* array) {
  return checked_array(array, "mxIsComplex") != nullptr && array->array_class == ArrayClass::ComplexDouble;
}

bool mxIsSparse(const mxArray* array) {
  return checked_array(array, "mxIsSparse") != nullptr && array->array_class == ArrayClass::SparseDouble;
}

bool mxIsChar(const mxArray* array) {
  return checked_array(array, "mxIsChar") != nullptr && array->array_class == ArrayClass::Char;
}

bool mxIsNumeric(const mxArray* array) {
  if (checked_array(array, "mxIsNumeric") == nullptr) return false;
  const ArrayClass c = array->array_class;
  return c == ArrayClass::Double || c == ArrayClass::ComplexDouble || c == ArrayClass::SparseDouble ||
         c == ArrayClass::Int32;
}

bool mxIsLogical(const mxArray* array) {
  return checked_array(array, "mxIsLogical") != nullptr && array->array_class == ArrayClass::Logical;
}

bool mxIsClass(const mxArray* array, const char* class_name) {
  if (checked_array(array, "mxIsClass") == nullptr) return false;
  const std::string name(class_name);
  switch (array->array_class) {
    case ArrayClass::Double:
    case ArrayClass::ComplexDouble:
    case ArrayClass::SparseDouble:
      return name == "double";
    case ArrayClass::Char:
      return name == "char";
    case ArrayClass::Logical:
      return name == "logical";
    case ArrayClass::Int32:
      return name == "int32";
    case ArrayClass::FunctionHandle:
      return name == "function_handle";
  }
  return false;
}

std::size_t mxGetNumberOfElements(const mxArray* array) {
  return checked_array(array, "mxGetNumberOfElements") != nullptr ? array->rows * array->columns : 0;
}

bool mxIsInt32(const mxArray* array) {
  return checked_array(array, "mxIsInt32") != nullptr && array->array_class == ArrayClass::Int32;
}

// The substitute host makes no arrays of these classes.
bool mxIsCell(const mxArray* array) {
  checked_array(array, "mxIsCell");
  return false;
}
bool mxIsStruct(const mxArray* array) {
  checked_array(array, "mxIsStruct");
  return false;
}
bool mxIsInt8(const mxArray* array) {
  checked_array(array, "mxIsInt8");
  return false;
}
bool mxIsUint8(const mxArray* array) {
  checked_array(array, "mxIsUint8");
  return false;
}
bool mxIsInt16(const mxArray* array) {
  checked_array(array, "mxIsInt16");
  return false;
}
bool mxIsUint16(const mxArray* array) {
  checked_array(array, "mxIsUint16");
  return false;
}
bool mxIsUint32(const mxArray* array) {
  checked_array(array, "mxIsUint32");
  return false;
}
bool mxIsInt64(const mxArray* array) {
  checked_array(array, "mxIsInt64");
  return false;
}
bool mxIsUint64(const mxArray* array) {
  checked_array(array, "mxIsUint64");
  return false;
}

const char* mxGetClassName(const mxArray* array) {
  if (checked_array(array, "mxGetClassName") == nullptr) return "unknown";
  switch (array->array_class) {
    case ArrayClass::Char:
      return "char";
    case ArrayClass::Logical:
      return "logical";
    case ArrayClass::Int32:
      return "int32";
    case ArrayClass::FunctionHandle:
      return "function_handle";
    default:
      return "double";
  }
}

double mxGetScalar(const mxArray* array) {
  if (checked_array(array, "mxGetScalar") == nullptr) return 0.0;
  if (array->array_class == ArrayClass::Char) return array->text.empty() ? 0.0 : array->text[0];
  return array->real.empty() ? 0.0 : array->real[0];
}

// Copies at most buffer_length - 1 characters and a NUL; 1 when cut short.
int mxGetString(const mxArray* array, char* buffer, mwSize buffer_length) {
  if (checked_array(array, "mxGetString") == nullptr || buffer_length == 0) return 1;
  if (array->array_class != ArrayClass::Char) {
    buffer[0] = '\0';
    return 1;
  }
  const std::size_t copied = std::min<std::size_t>(array->text.size(), buffer_length - 1);
  std::memcpy(buffer, array->text.data(), copied);
  buffer[copied] = '\0';
  return copied < array->text.size() ? 1 : 0;
}

double* mxGetPr(const mxArray* array) {
  if (checked_array(array, "mxGetPr") == nullptr) return nullptr;
  if (array->array_class != ArrayClass::Double && array->array_class != ArrayClass::ComplexDouble &&
      array->array_class != ArrayClass::SparseDouble) {
    substitute_host::host_record().misuse.push_back("mxGetPr on an array that is not of class double");
    return nullptr;
  }
  // The data of an empty array is null, as a real host may give.
  return array->real.empty() ? nullptr : const_cast<double*>(array->real.data());
}

mxArray* mxCreateDoubleMatrix(mwSize rows, mwSize columns, mxComplexity complexity) {
  return substitute_host::new_array(complexity == mxREAL ? ArrayClass::Double : ArrayClass::ComplexDouble, rows,
                                    columns);
}

void mxDestroyArray(mxArray* array) {
  if (array == nullptr) return;
  if (checked_array(array, "mxDestroyArray") == nullptr) return;
  substitute_host::host_record().arrays.erase(array);
  delete array;
}

}  // extern "C"
