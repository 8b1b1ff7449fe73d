// The converters of the option values and the "set" command that walks the
// option table.
#include "option_table.h"

#include <cstring>
#include <type_traits>
#include <variant>

#include "command_name.h"
#include "gateway_error.h"
#include "gateway_state.h"
#include "option_value_checks.h"
#include "truncation.h"

namespace gateway {
namespace {

// A numeric option takes one real double scalar.
double real_scalar_or_error(const mxArray* value) {
  if (mxGetM(value) != 1 || mxGetN(value) != 1 || !mxIsDouble(value) || mxIsComplex(value)) {
    raise_gateway_error("Error: The second operand must be real.");
  }
  return mxGetScalar(value);
}

}  // namespace

void store_option_value(const OptionRow& row, const OptionPlaces& places, const mxArray* value) {
  std::visit(
      [&](const auto& option) {
        using Option = std::decay_t<decltype(option)>;
        if constexpr (std::is_same_v<Option, LongOption>) {
          require_long_option_value(row.name, real_scalar_or_error(value));
          set_longint_to_option(value, option.place(places));
        } else if constexpr (std::is_same_v<Option, IntOption>) {
          require_int_option_value(row.name, real_scalar_or_error(value));
          set_int_to_option(value, option.place(places));
        } else if constexpr (std::is_same_v<Option, RealOption>) {
          set_real_to_option(value, option.place(places));
        } else {
          set_string_to_option(value, option.place(places), QOX_OUT_FILE_SIZE);
        }
      },
      row.option);
}

void store_option_number(const OptionRow& row, const OptionPlaces& places, double value) {
  std::visit(
      [&](const auto& option) {
        using Option = std::decay_t<decltype(option)>;
        if constexpr (std::is_same_v<Option, LongOption>) {
          require_long_option_value(row.name, value);
          *option.place(places) = truncate_to_long(value);
        } else if constexpr (std::is_same_v<Option, IntOption>) {
          require_int_option_value(row.name, value);
          *option.place(places) = truncate_to_int(value);
        } else if constexpr (std::is_same_v<Option, RealOption>) {
          *option.place(places) = value;
        } else {
          raise_gateway_error("Internal Error: a number for the trace file name.");
        }
      },
      row.option);
}

const OptionRow* listed_option_row(const char* name) {
  for (const OptionRow& row : option_rows()) {
    if (row.listing != Listing::reset_only && std::strcmp(name, row.name) == 0) return &row;
  }
  return nullptr;
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The echo format of each row takes the value of the row's own type.
void echo_value(const OptionRow& row, const OptionPlaces& places) {
  std::visit(
      [&](const auto& option) {
        using Option = std::decay_t<decltype(option)>;
        if constexpr (std::is_same_v<Option, IntOption>) {
          const int current = *option.place(places);
          if (row.listing == Listing::int_as_long) {
            mexPrintf(row.echo_format, static_cast<long>(current));
          } else {
            mexPrintf(row.echo_format, current);
          }
        } else if constexpr (std::is_same_v<Option, TextOption>) {
          mexPrintf(row.echo_format, static_cast<const char*>(option.place(places)));
        } else {
          mexPrintf(row.echo_format, *option.place(places));
        }
      },
      row.option);
}
#pragma GCC diagnostic pop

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

void reset_options() {
  GatewayModuleState& state = module_state();
  write_option_defaults(state.settings, *state.options_record);
}

void set_command(int nrhs, const mxArray* prhs[]) {
  if (nrhs > 3) raise_gateway_error("Error: Too many operands are given.");
  char cmd[NAME_BUFFER_SIZE] = {};
  if (nrhs >= 2) {
    if (!mxIsChar(prhs[1])) raise_gateway_error("Error: The first operand must be an option name.");
    read_name(prhs[1], cmd);
  }
  int option_matched = 0;
  GatewayModuleState& state = module_state();
  const OptionPlaces places{state.settings, *state.options_record};
  for (const OptionRow& row : option_rows()) {
    if (row.listing == Listing::reset_only) continue;
    if (nrhs != 1 && std::strcmp(cmd, row.name) != 0) continue;
    option_matched = 1;
    if (nrhs == 3) {
      store_option_value(row, places, prhs[2]);
    } else {
      echo_value(row, places);
    }
  }
  if (option_matched == 0) raise_gateway_error("Error: The option name is invalid.");
}

}  // namespace gateway
