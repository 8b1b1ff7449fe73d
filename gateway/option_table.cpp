// The option table and the "set" command that walks it.
#include "option_table.h"

#include <cstring>

#include "command_name.h"
#include "gateway_error.h"
#include "gateway_state.h"
#include "option_value_checks.h"
#include "truncation.h"

namespace gateway {
namespace {

enum class OptionType { Long, Int, IntShownAsLong, Real, String };

struct OptionRow {
  const char* name;
  OptionType type;
  const char* echo_format;
  void* (*target)(USER_DEFINES& options);  // points at a value of the row's type
};

// The table in its fixed order, which is the order of the full listing.
const OptionRow option_table[] = {
    {"rand_seed", OptionType::Long, "  rand_seed = %ld\n", [](USER_DEFINES&) -> void* { return &rand_seed; }},
    {"test_in_cost_func", OptionType::IntShownAsLong, "  test_in_cost_func = %ld\n",
     [](USER_DEFINES&) -> void* { return &test_in_cost_func; }},
    {"use_rejected_cost", OptionType::IntShownAsLong, "  use_rejected_cost = %ld\n",
     [](USER_DEFINES&) -> void* { return &use_rejected_cost; }},
    {"qox_out_file", OptionType::String, "  qox_out_file = '%s'\n",
     [](USER_DEFINES& o) -> void* { return o.Qox_Out_File; }},
    {"limit_acceptances", OptionType::Long, "  limit_acceptances = %ld\n",
     [](USER_DEFINES& o) -> void* { return &o.Limit_Acceptances; }},
    {"limit_generated", OptionType::Long, "  limit_generated = %ld\n",
     [](USER_DEFINES& o) -> void* { return &o.Limit_Generated; }},
    {"limit_invalid", OptionType::Int, "  limit_invalid = %d\n",
     [](USER_DEFINES& o) -> void* { return &o.Limit_Invalid_Generated_States; }},
    {"accepted_to_generated_ratio", OptionType::Real, "  accepted_to_generated_ratio = %g\n",
     [](USER_DEFINES& o) -> void* { return &o.Accepted_To_Generated_Ratio; }},
    {"cost_precision", OptionType::Real, "  cost_precision = %g\n",
     [](USER_DEFINES& o) -> void* { return &o.Cost_Precision; }},
    {"maximum_cost_repeat", OptionType::Int, "  maximum_cost_repeat = %d\n",
     [](USER_DEFINES& o) -> void* { return &o.Maximum_Cost_Repeat; }},
    {"number_cost_samples", OptionType::Int, "  number_cost_samples = %d\n",
     [](USER_DEFINES& o) -> void* { return &o.Number_Cost_Samples; }},
    {"temperature_ratio_scale", OptionType::Real, "  temperature_ratio_scale = %g\n",
     [](USER_DEFINES& o) -> void* { return &o.Temperature_Ratio_Scale; }},
    {"cost_parameter_scale_ratio", OptionType::Real, "  cost_parameter_scale_ratio = %g\n",
     [](USER_DEFINES& o) -> void* { return &o.Cost_Parameter_Scale_Ratio; }},
    {"temperature_anneal_scale", OptionType::Real, "  temperature_anneal_scale = %g\n",
     [](USER_DEFINES& o) -> void* { return &o.Temperature_Anneal_Scale; }},
    {"include_integer_parameters", OptionType::Int, "  include_integer_parameters = %d\n",
     [](USER_DEFINES& o) -> void* { return &o.Include_Integer_Parameters; }},
    {"user_initial_parameters", OptionType::Int, "  user_initial_parameters = %d\n",
     [](USER_DEFINES& o) -> void* { return &o.User_Initial_Parameters; }},
    {"sequential_parameters", OptionType::Long, "  sequential_parameters = %ld\n",
     [](USER_DEFINES& o) -> void* { return &o.Sequential_Parameters; }},
    {"initial_parameter_temperature", OptionType::Real, "  initial_parameter_temperature = %g\n",
     [](USER_DEFINES& o) -> void* { return &o.Initial_Parameter_Temperature; }},
    {"acceptance_frequency_modulus", OptionType::Int, "  acceptance_frequency_modulus = %d\n",
     [](USER_DEFINES& o) -> void* { return &o.Acceptance_Frequency_Modulus; }},
    {"generated_frequency_modulus", OptionType::Int, "  generated_frequency_modulus = %d\n",
     [](USER_DEFINES& o) -> void* { return &o.Generated_Frequency_Modulus; }},
    {"reanneal_cost", OptionType::Int, "  reanneal_cost = %d\n",
     [](USER_DEFINES& o) -> void* { return &o.Reanneal_Cost; }},
    {"reanneal_parameters", OptionType::Int, "  reanneal_parameters = %d\n",
     [](USER_DEFINES& o) -> void* { return &o.Reanneal_Parameters; }},
    {"delta_x", OptionType::Real, "  delta_x = %g\n", [](USER_DEFINES& o) -> void* { return &o.Delta_X; }},
};

// A numeric option takes one real double scalar.
double real_scalar_or_error(const mxArray* value) {
  if (mxGetM(value) != 1 || mxGetN(value) != 1 || !mxIsDouble(value) || mxIsComplex(value)) {
    raise_gateway_error("Error: The second operand must be real.");
  }
  return mxGetScalar(value);
}

void store_value(const OptionRow& row, void* target, const mxArray* value) {
  switch (row.type) {
    case OptionType::Long:
      require_long_option_value(row.name, real_scalar_or_error(value));
      set_longint_to_option(value, static_cast<long*>(target));
      break;
    case OptionType::Int:
    case OptionType::IntShownAsLong:
      require_int_option_value(row.name, real_scalar_or_error(value));
      set_int_to_option(value, static_cast<int*>(target));
      break;
    case OptionType::Real:
      set_real_to_option(value, static_cast<double*>(target));
      break;
    case OptionType::String:
      set_string_to_option(value, static_cast<char*>(target), QOX_OUT_FILE_SIZE);
      break;
  }
}

void echo_value(const OptionRow& row, const void* target) {
  switch (row.type) {
    case OptionType::Long:
      mexPrintf(row.echo_format, *static_cast<const long*>(target));
      break;
    case OptionType::Int:
      mexPrintf(row.echo_format, *static_cast<const int*>(target));
      break;
    case OptionType::IntShownAsLong:
      mexPrintf(row.echo_format, static_cast<long>(*static_cast<const int*>(target)));
      break;
    case OptionType::Real:
      mexPrintf(row.echo_format, *static_cast<const double*>(target));
      break;
    case OptionType::String:
      mexPrintf(row.echo_format, static_cast<const char*>(target));
      break;
  }
}

}  // namespace

void set_real_to_option(const mxArray* value, double* var) { *var = real_scalar_or_error(value); }

// "set" refuses a value that does not truncate into the type before it gets
// here; called on its own, a NaN or a value outside the int range gives
// INT_MIN (see truncation.h).
void set_int_to_option(const mxArray* value, int* var) { *var = truncate_to_int(real_scalar_or_error(value)); }

// As above, with LONG_MIN.
void set_longint_to_option(const mxArray* value, long* var) {
  *var = truncate_to_long(real_scalar_or_error(value));
}

// A name that does not fit the buffer is refused rather than cut: a cut name
// would silently send the trace to another file. The old name is kept.
void set_string_to_option(const mxArray* value, char* var, std::size_t var_size) {
  if (!mxIsChar(value)) raise_gateway_error("Error: The second operand must be a character string.");
  if (mxGetN(value) + 1 > var_size) {
    raise_gateway_error("Error: The trace file name is too long (at most 79 characters).");
  }
  mxGetString(value, var, mxGetN(value) + 1);
}

void reset_options(long* rand_seed, int* test_in_cost_func, int* use_rejected_cost, USER_DEFINES* USER_OPTIONS) {
  *rand_seed = 696969;
  *test_in_cost_func = 0;
  *use_rejected_cost = 0;
  USER_OPTIONS->Limit_Acceptances = 1000;
  USER_OPTIONS->Limit_Generated = 99999;
  USER_OPTIONS->Limit_Invalid_Generated_States = 1000;
  USER_OPTIONS->Accepted_To_Generated_Ratio = 1.0e-4;
  USER_OPTIONS->Cost_Precision = 1.0e-18;
  USER_OPTIONS->Maximum_Cost_Repeat = 5;
  USER_OPTIONS->Number_Cost_Samples = 5;
  USER_OPTIONS->Temperature_Ratio_Scale = 1.0e-5;
  USER_OPTIONS->Cost_Parameter_Scale_Ratio = 1.0;
  USER_OPTIONS->Temperature_Anneal_Scale = 100.0;
  USER_OPTIONS->Include_Integer_Parameters = 0;
  USER_OPTIONS->User_Initial_Parameters = 0;
  USER_OPTIONS->Sequential_Parameters = -1;
  USER_OPTIONS->Initial_Parameter_Temperature = 1.0;
  USER_OPTIONS->Acceptance_Frequency_Modulus = 100;
  USER_OPTIONS->Generated_Frequency_Modulus = 10000;
  USER_OPTIONS->Reanneal_Cost = 1;
  USER_OPTIONS->Reanneal_Parameters = 1;
  USER_OPTIONS->Delta_X = 0.001;
  USER_OPTIONS->User_Tangents = 0;
  USER_OPTIONS->Curvature_0 = 0;
  // The name and its NUL only; the rest of the buffer keeps its content.
  std::memcpy(USER_OPTIONS->Qox_Out_File, "qox.log", sizeof "qox.log");
}

void set_command(int nrhs, const mxArray* prhs[]) {
  if (nrhs > 3) raise_gateway_error("Error: Too many operands are given.");
  char cmd[NAME_BUFFER_SIZE] = {};
  if (nrhs >= 2) {
    if (!mxIsChar(prhs[1])) raise_gateway_error("Error: The first operand must be an option name.");
    read_name(prhs[1], cmd);
  }
  int option_matched = 0;
  USER_DEFINES& options = *USER_QOX_OPTIONS;
  for (const OptionRow& row : option_table) {
    if (nrhs != 1 && std::strcmp(cmd, row.name) != 0) continue;
    option_matched = 1;
    void* const target = row.target(options);
    if (nrhs == 3) {
      store_value(row, target, prhs[2]);
    } else {
      echo_value(row, target);
    }
  }
  if (option_matched == 0) raise_gateway_error("Error: The option name is invalid.");
}

}  // namespace gateway
