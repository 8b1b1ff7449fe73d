// The real polish through a search record ("search polish"): the bounded
// quasi-Newton iterations of polish_real over the moving parameters, every
// batch of points evaluated by the record.
//
//   [bx, bf, used, iterations, reason, sawInvalid] = vorlin('search polish', id, polish)
//
// polish has the fields x, f, lower, upper (the bounds of every parameter),
// index, width (the moving parameters and their ranges), budget and tolf;
// bx, bf are the best point evaluated and its cost, never
// worse than x, f. A stop of the record raises vorlin:searchStop, as
// "search evaluate" does.
#ifndef VORLIN_GATEWAY_SEARCH_POLISH_H
#define VORLIN_GATEWAY_SEARCH_POLISH_H

#include "mex.h"

namespace gateway {

void polish_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace gateway

#endif
