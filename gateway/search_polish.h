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

#include <cstddef>
#include <vector>

#include "mex.h"
#include "search_call.h"

namespace gateway {

// What the iterations of the real polish found: the best point evaluated
// and its cost, the evaluations made, the iterations and why they ended,
// and whether some point evaluated was invalid.
struct RealPolishOutcome {
  std::vector<double> bx;
  double bf = 0.0;
  double used = 0.0;
  long iterations = 0;
  const char* reason = "budget";
  bool saw_invalid = false;
};

// The iterations of "search polish" from x (cost f) over the parameters of
// rows (from 0), in the record's box, at most budget evaluations; a stop of
// the record raises vorlin:searchStop (IdentifiedError) as the command does.
RealPolishOutcome polish_reals_through_record(SearchCall& call, const std::vector<std::size_t>& rows,
                                              const std::vector<double>& x, double f, double budget, double tolf,
                                              const char* command);

void polish_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace gateway

#endif
