// The converters of the 23 options that "set" lists, shows and changes, the
// "set" command and the reset to the defaults of the option table.
#ifndef VORLIN_GATEWAY_OPTION_TABLE_H
#define VORLIN_GATEWAY_OPTION_TABLE_H

#include <cstddef>

#include "mex.h"
#include "option_rows.h"
#include "qox_usr_qox.h"

namespace gateway {

// Each converter checks the value and stores it into *var, or ends the call
// with an error and leaves *var unchanged.
void set_real_to_option(const mxArray* value, double* var);
void set_int_to_option(const mxArray* value, int* var);
void set_longint_to_option(const mxArray* value, long* var);
// var is a buffer of var_size bytes; a name that does not fit is refused.
void set_string_to_option(const mxArray* value, char* var, std::size_t var_size);

// Writes every default of the option table into the module's settings and
// options record.
void reset_options();

// vorlin('set'), vorlin('set', name) and vorlin('set', name, value).
void set_command(int nrhs, const mxArray* prhs[]);

// The row that vorlin('set', name, value) changes, or null when "set" knows
// no option of that name.
const OptionRow* listed_option_row(const char* name);

// Stores value into the row's place as vorlin('set', name, value) does,
// with its checks and its errors.
void store_option_value(const OptionRow& row, const OptionPlaces& places, const mxArray* value);

// Stores a number as "set" stores a real double scalar of that value, with
// the same range checks, without a host array: for the options a caller
// works out itself. The row must be a numeric one.
void store_option_number(const OptionRow& row, const OptionPlaces& places, double value);

}  // namespace gateway

#endif
