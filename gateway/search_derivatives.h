// The difference tangents and Hessian at a point, through a search record
// ("search derivatives"):
//
//   [tangents, hessian, state, skipped] = vorlin('search derivatives', id, x, fx)
//
// x is a point of the record's box (a column of n finite values) and fx its
// cost. The step of variable i is eps^(1/4) * max(|x(i)|, 1), at most a
// quarter of its range; the differences are central, or one-sided (three
// points, second order) where a bound is nearer than the step. The record
// evaluates, as one batch, the two points of each real free variable, then
// the four corners (hi/hi, hi/lo, lo/hi, lo/lo) of each pair k < l, k
// first: 2 * m^2 points for m real free variables. Integer and fixed
// variables get NaN rows and columns, invalid difference points NaN
// entries. When a stop of the call leaves points unevaluated, tangents and
// hessian are [] (the evaluations made are in the record). state is the
// record's state afterwards, as "search state" gives it.
//
// Nothing is evaluated, and tangents and hessian are [], when what is left
// of the call cannot pay for the points; skipped tells why ('' when they
// were evaluated): 'evaluations' (state.evaluationsLeft is less than their
// count), 'stop' (the call is stopped: state.stop) or 'time' (at the pace
// of the call so far, state.elapsed / max(state.evaluations, 1) seconds
// each, they would take longer than state.timeLeft); state is then the
// state the decision was taken on.
#ifndef VORLIN_GATEWAY_SEARCH_DERIVATIVES_H
#define VORLIN_GATEWAY_SEARCH_DERIVATIVES_H

#include "mex.h"

namespace gateway {

void derivatives_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace gateway

#endif
