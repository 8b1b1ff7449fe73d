// vorlin('minimize', name, x0, lower, upper, types, extra...).
#ifndef VORLIN_GATEWAY_MINIMIZE_COMMAND_H
#define VORLIN_GATEWAY_MINIMIZE_COMMAND_H

#include "mex.h"

namespace gateway {

// Runs one minimisation and stores max(nlhs, 1) of its five outputs in plhs.
void minimize_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace gateway

#endif
