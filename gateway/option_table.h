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

}  // namespace gateway

#endif
