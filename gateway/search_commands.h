// The commands of the search records behind vorlin_minimize:
//
//   id = vorlin('search open', fun, problem, limits)
//   run = vorlin('search anneal', id, start)
//   [f, state] = vorlin('search evaluate', id, X)
//   [tangents, hessian, state, skipped] = vorlin('search derivatives', id, x, fx)
//   [bx, bf, used, iterations, reason, sawInvalid] = vorlin('search polish', id, polish)
//   state = vorlin('search state', id)
//   state = vorlin('search close', id)
//   vorlin('search discard', id)
//
// The operands are structs read by field name; a missing or bad field is an
// error that names it. The records live in the module state until they are
// closed or discarded, or the module is released.
#ifndef VORLIN_GATEWAY_SEARCH_COMMANDS_H
#define VORLIN_GATEWAY_SEARCH_COMMANDS_H

#include "host_resources.h"
#include "mex.h"

namespace gateway {

class SearchCall;

// The record's state struct, as "search state" gives it (with elapsed: as
// it was at that many seconds).
HostArray state_struct(const SearchCall& call);
HostArray state_struct(const SearchCall& call, double elapsed);

// Runs the search command named cmd; false when cmd names none.
bool search_command(const char* cmd, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace gateway

#endif
