// The evolution phase through a search record ("search evolve"): every
// generation is one batch of evaluations of the record, as "search
// evaluate" makes them.
//
//   result = vorlin('search evolve', id, plan)
//
// plan has the fields budget (evaluations the phase may spend, a whole
// number or Inf), firstRestart (the first run has the population of that
// restart: 4+floor(3*ln(n)) times 2^firstRestart), x0 (the mean of the
// first run, a point inside the box, or [] to draw it), seed (of the
// phase's random source) and bestF (the best cost known before, NaN for
// none). result has the fields used (evaluations made), stop ('' or the
// record's stop) and phases: one element per run, with start 'evolution',
// seed, evaluations, best (the run's best cost, NaN for none), engineStatus
// NaN, polishEvaluations 0, polishBest NaN and bestSoFar.
#ifndef VORLIN_GATEWAY_SEARCH_EVOLVE_H
#define VORLIN_GATEWAY_SEARCH_EVOLVE_H

#include "host_resources.h"
#include "mex.h"
#include "search_call.h"

namespace gateway {

// Runs the phase on the record, a record no command is using; plan is the
// operand above. An error of fun ends the phase as it ends "search
// evaluate".
HostArray evolve_through_record(SearchCall& call, const mxArray* plan);

}  // namespace gateway

#endif
