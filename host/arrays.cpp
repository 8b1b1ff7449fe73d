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
  } else if (array_class == ArrayClass::Cell) {
    array->members.assign(rows * columns, nullptr);
  } else if (array_class == ArrayClass::Logical) {
    array->logicals.assign(rows * columns, 0);
  } else if (array_class != ArrayClass::Struct) {
    array->real.assign(rows * columns, 0.0);
  }
  if (array_class == ArrayClass::ComplexDouble) array->imaginary.assign(rows * columns, 0.0);
  HostRecord& record = host_record();
  record.arrays.insert(array);
  array->call_depth = record.call_arrays.size();
  if (!record.call_arrays.empty()) record.call_arrays.back().insert(array);
  return array;
}

void leave_call(mxArray* array) {
  HostRecord& record = host_record();
  if (array->call_depth > 0 && array->call_depth <= record.call_arrays.size()) {
    record.call_arrays[array->call_depth - 1].erase(array);
  }
  array->call_depth = 0;
}

void release_array(mxArray* array) {
  for (mxArray* member : array->members) {
    if (member != nullptr && host_record().arrays.count(member) != 0) release_array(member);
  }
  leave_call(array);
  host_record().arrays.erase(array);
  delete array;
}

namespace {

// A member taken into a struct or cell array: it now lives and dies with it.
void adopt(mxArray* member) {
  if (member == nullptr || checked_array(member, "adopting a member") == nullptr) return;
  leave_call(member);
  member->is_member = true;
}

mxArray* duplicate(const mxArray* array) {
  mxArray* copy = new_array(array->array_class, array->rows, array->columns);
  copy->real = array->real;
  copy->imaginary = array->imaginary;
  copy->logicals = array->logicals;
  copy->text = array->text;
  copy->field_names = array->field_names;
  copy->members.assign(array->members.size(), nullptr);
  for (std::size_t k = 0; k < array->members.size(); ++k) {
    if (array->members[k] == nullptr) continue;
    copy->members[k] = duplicate(array->members[k]);
    adopt(copy->members[k]);
  }
  return copy;
}

void make_persistent(mxArray* array) {
  leave_call(array);
  array->persistent = true;
  for (mxArray* member : array->members) {
    if (member != nullptr) make_persistent(member);
  }
}

}  // namespace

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
  array->logicals[0] = value ? 1 : 0;
  return OwnedArray(array);
}

OwnedArray make_int32(int value) {
  mxArray* array = new_array(ArrayClass::Int32, 1, 1);
  array->real[0] = value;
  return OwnedArray(array);
}

OwnedArray make_single(double value) {
  mxArray* array = new_array(ArrayClass::Single, 1, 1);
  array->real[0] = static_cast<double>(static_cast<float>(value));
  return OwnedArray(array);
}

OwnedArray make_struct(std::vector<std::pair<std::string, OwnedArray>> fields) {
  mxArray* array = new_array(ArrayClass::Struct, 1, 1);
  for (auto& field : fields) {
    array->field_names.push_back(field.first);
    mxArray* value = field.second.release();
    adopt(value);
    array->members.push_back(value);
  }
  return OwnedArray(array);
}

OwnedArray make_struct_array(std::size_t rows, std::size_t columns, const std::vector<std::string>& names) {
  mxArray* array = new_array(ArrayClass::Struct, rows, columns);
  array->field_names = names;
  array->members.assign(rows * columns * names.size(), nullptr);
  return OwnedArray(array);
}

OwnedArray make_cell(std::size_t rows, std::size_t columns) { return OwnedArray(new_array(ArrayClass::Cell, rows, columns)); }

OwnedArray make_function_handle(const std::string& name) {
  mxArray* array = new_array(ArrayClass::FunctionHandle, 1, 1);
  array->real.clear();
  array->text = name;
  return OwnedArray(array);
}

std::vector<double> values_of(const mxArray* array) {
  if (checked_array(array, "values_of") == nullptr) return {};
  if (array->array_class == ArrayClass::Logical) return std::vector<double>(array->logicals.begin(), array->logicals.end());
  return array->real;
}

std::string text_of(const mxArray* array) {
  if (checked_array(array, "text_of") == nullptr) return {};
  return array->text;
}

const mxArray* field_of(const mxArray* array, const std::string& name) {
  if (checked_array(array, "field_of") == nullptr || array->array_class != ArrayClass::Struct) return nullptr;
  for (std::size_t k = 0; k < array->field_names.size(); ++k) {
    if (array->field_names[k] == name) return array->members[k];
  }
  return nullptr;
}

std::vector<std::string> field_names_of(const mxArray* array) {
  if (checked_array(array, "field_names_of") == nullptr) return {};
  return array->field_names;
}

long persistent_arrays() {
  long count = 0;
  for (const mxArray* array : host_record().arrays) count += array->persistent && !array->is_member ? 1 : 0;
  return count;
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
         c == ArrayClass::Int32 || c == ArrayClass::Single;
}

bool mxIsSingle(const mxArray* array) {
  return checked_array(array, "mxIsSingle") != nullptr && array->array_class == ArrayClass::Single;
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
    case ArrayClass::Single:
      return name == "single";
    case ArrayClass::FunctionHandle:
      return name == "function_handle";
    case ArrayClass::Struct:
      return name == "struct";
    case ArrayClass::Cell:
      return name == "cell";
  }
  return false;
}

std::size_t mxGetNumberOfElements(const mxArray* array) {
  return checked_array(array, "mxGetNumberOfElements") != nullptr ? array->rows * array->columns : 0;
}

// The substitute host's arrays have two dimensions.
mwSize mxGetNumberOfDimensions(const mxArray* array) {
  checked_array(array, "mxGetNumberOfDimensions");
  return 2;
}

bool mxIsInt32(const mxArray* array) {
  return checked_array(array, "mxIsInt32") != nullptr && array->array_class == ArrayClass::Int32;
}

bool mxIsCell(const mxArray* array) {
  return checked_array(array, "mxIsCell") != nullptr && array->array_class == ArrayClass::Cell;
}
bool mxIsStruct(const mxArray* array) {
  return checked_array(array, "mxIsStruct") != nullptr && array->array_class == ArrayClass::Struct;
}

// The substitute host makes no arrays of these classes.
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
    case ArrayClass::Single:
      return "single";
    case ArrayClass::FunctionHandle:
      return "function_handle";
    case ArrayClass::Struct:
      return "struct";
    case ArrayClass::Cell:
      return "cell";
    default:
      return "double";
  }
}

double mxGetScalar(const mxArray* array) {
  if (checked_array(array, "mxGetScalar") == nullptr) return 0.0;
  if (array->array_class == ArrayClass::Char) return array->text.empty() ? 0.0 : array->text[0];
  if (array->array_class == ArrayClass::Logical) return array->logicals.empty() ? 0.0 : array->logicals[0];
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
  if (array->is_member) {
    substitute_host::host_record().misuse.push_back("mxDestroyArray of an array that a struct or cell holds");
    return;
  }
  substitute_host::release_array(array);
}

mxArray* mxCreateString(const char* text) { return substitute_host::make_string(text).release(); }

mxArray* mxCreateLogicalScalar(bool value) { return substitute_host::make_logical(value).release(); }

mxArray* mxCreateLogicalMatrix(mwSize rows, mwSize columns) {
  return substitute_host::new_array(ArrayClass::Logical, rows, columns);
}

mxLogical* mxGetLogicals(const mxArray* array) {
  if (checked_array(array, "mxGetLogicals") == nullptr) return nullptr;
  if (array->array_class != ArrayClass::Logical) {
    substitute_host::host_record().misuse.push_back("mxGetLogicals on an array that is not logical");
    return nullptr;
  }
  return array->logicals.empty() ? nullptr : const_cast<mxLogical*>(array->logicals.data());
}

mxArray* mxCreateStructMatrix(mwSize rows, mwSize columns, int field_count, const char** field_names) {
  mxArray* array = substitute_host::new_array(ArrayClass::Struct, rows, columns);
  for (int k = 0; k < field_count; ++k) array->field_names.emplace_back(field_names[k]);
  array->members.assign(rows * columns * array->field_names.size(), nullptr);
  return array;
}

int mxGetNumberOfFields(const mxArray* array) {
  if (checked_array(array, "mxGetNumberOfFields") == nullptr || array->array_class != ArrayClass::Struct) return 0;
  return static_cast<int>(array->field_names.size());
}

const char* mxGetFieldNameByNumber(const mxArray* array, int field_number) {
  if (checked_array(array, "mxGetFieldNameByNumber") == nullptr || array->array_class != ArrayClass::Struct ||
      field_number < 0 || static_cast<std::size_t>(field_number) >= array->field_names.size()) {
    return nullptr;
  }
  return array->field_names[static_cast<std::size_t>(field_number)].c_str();
}

mxArray* mxGetFieldByNumber(const mxArray* array, mwIndex index, int field_number) {
  if (checked_array(array, "mxGetFieldByNumber") == nullptr || array->array_class != ArrayClass::Struct) {
    return nullptr;
  }
  const std::size_t fields = array->field_names.size();
  if (field_number < 0 || static_cast<std::size_t>(field_number) >= fields || index >= array->rows * array->columns) {
    substitute_host::host_record().misuse.push_back("mxGetFieldByNumber outside the struct array");
    return nullptr;
  }
  return array->members[index * fields + static_cast<std::size_t>(field_number)];
}

mxArray* mxGetField(const mxArray* array, mwIndex index, const char* field_name) {
  if (checked_array(array, "mxGetField") == nullptr || array->array_class != ArrayClass::Struct) return nullptr;
  for (std::size_t k = 0; k < array->field_names.size(); ++k) {
    if (array->field_names[k] == field_name) return mxGetFieldByNumber(array, index, static_cast<int>(k));
  }
  return nullptr;
}

// As a real host does, the value a field held before is not released.
void mxSetField(mxArray* array, mwIndex index, const char* field_name, mxArray* value) {
  if (checked_array(array, "mxSetField") == nullptr || array->array_class != ArrayClass::Struct) return;
  const std::size_t fields = array->field_names.size();
  for (std::size_t k = 0; k < fields; ++k) {
    if (array->field_names[k] != field_name) continue;
    if (index >= array->rows * array->columns) break;
    substitute_host::adopt(value);
    array->members[index * fields + k] = value;
    return;
  }
  substitute_host::host_record().misuse.push_back(std::string("mxSetField of a field that does not exist: ") +
                                                  field_name);
}

mxArray* mxDuplicateArray(const mxArray* array) {
  if (checked_array(array, "mxDuplicateArray") == nullptr) return nullptr;
  return substitute_host::duplicate(array);
}

void mexMakeArrayPersistent(mxArray* array) {
  if (checked_array(array, "mexMakeArrayPersistent") == nullptr) return;
  substitute_host::make_persistent(array);
}

}  // extern "C"
