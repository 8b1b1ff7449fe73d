// The 23 options that "set" lists, shows and changes, their converters and
// their defaults.
#ifndef VORLIN_GATEWAY_OPTION_TABLE_H
#define VORLIN_GATEWAY_OPTION_TABLE_H

#include <cstddef>

#include "mex.h"
#include "qox_usr_qox.h"

namespace gateway {

// Each converter checks the value and stores it into *var, or ends the call
// with an error and leaves *var unchanged.
void set_real_to_option(const mxArray* value, double* var);
void set_int_to_option(const mxArray* value, int* var);
void set_longint_to_option(const mxArray* value, long* var);
// var is a buffer of var_size bytes; a name that does not fit is refused.
void set_string_to_option(const mxArray* value, char* var, std::size_t var_size);

// Writes every default.
void reset_options(long* rand_seed, int* test_in_cost_func, int* use_rejected_cost, USER_DEFINES* USER_OPTIONS);

// vorlin('set'), vorlin('set', name) and vorlin('set', name, value).
void set_command(int nrhs, const mxArray* prhs[]);

}  // namespace gateway

#endif
