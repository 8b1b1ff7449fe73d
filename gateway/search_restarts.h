// The annealing runs of vorlin_minimize's schedule through a search record
// ("search restarts"): run 0, the pass along the axes after it and the
// restarts, one after the other, each run fitted to its share of the
// budget, until one of them needs the caller.
//
//   result = vorlin('search restarts', id, plan)
//   result = vorlin('search restarts', id, state)
//
// The caller states the strategy in plan and the module carries it out;
// help vorlin_minimize describes the schedule. The record keeps the plan
// of the first call; a later one may give the loop's state alone (the
// fields of plan.state), against the plan kept. plan has the fields
//   n             the moving variables the runs are fitted to
//   x0            the start of run 0 and of the runs from random points
//   seed          the call's seed (a whole number of magnitude below 2^53)
//   seedStep      run k has the seed seed + seedStep * k (seed - seedStep * k
//                 when that reaches 2^53 in magnitude)
//   firstShare    run 0 gets ceil(firstShare * plan) evaluations
//   restartShare  a restart gets ceil(restartShare * min(left, plan))
//   minRun        and at least minRun, at most what is left of budget
//   plan          the evaluations of one round
//   budget        the evaluations the search may spend (Inf for none)
//   wholeBox, aroundBest, aroundBestWarm, fromRandom
//                 the first and final temperatures [first, final] of run 0,
//                 of every fourth restart around the best point (k = 3, 7,
//                 ...), of the other restarts around it and of the restarts
//                 from random points
//   costRatio     cost_parameter_scale_ratio of the runs around the best point
//   randomOnly    every restart but one right after a sample starts from a
//                 random point
//   engine        engine options ("set" names) over the fitted ones
//   traceFile     the trace of every run ('' for none)
//   polish        a run or a pass that lowers the best cost is polished (by
//                 the caller)
//   functionTolerance, stallLimit
//                 a run that lowers the best cost by no more than
//                 functionTolerance * (1 + |best|) stalls; stallLimit stalled
//                 runs in a row end the search (Inf for never)
//   sweepPoints   the values per variable of the pass along the axes from
//                 the best point once a valid point is known after run 0
//                 (0: no pass)
//   evolution     the evolution phase follows run 0 and the pass (the
//                 caller runs it while state.evolutionPart is 0)
//   polishInside  the module polishes a run's point itself (a problem
//                 without integers to move and without constraints)
//   polishCap     the most evaluations of one polish
//   state         the loop's state: k (the runs made), used, bestX, bestF
//                 (NaN for none), stalled, invalidRuns, afterSample (the
//                 next run starts from the best point a sample found),
//                 evolutionPart (1 right after the evolution's first part),
//                 lastStatus (of the last run) and swept (the pass was made)
//
// The pass takes each moving variable in turn: its values (the middles of
// sweepPoints equal cells of its range; for an integer variable its whole
// numbers, or the middles rounded when there are more; never the value it
// has), with the other variables where the pass has taken them, are one
// batch as "search evaluate" evaluates it, and the variable moves to the
// lowest value found when that lowers the cost. Its phase (start 'axes')
// counts its evaluations; its best is the cost where it ended, and the best
// point is then the record's when that is lower.
//
// With polishInside, a run to polish is polished here, as polish_real
// polishes it through the record (the iterations of "search polish" from
// the run's best point over the moving variables, at most
// min(budget - used, polishCap) evaluations), and its outcome is taken as
// the caller takes a polished run: the phase's polishEvaluations and
// polishBest, the record's count and best point, the stalls. Should the
// polish need the caller's searches along an edge of invalid points or
// one variable at a time, the run is left to the caller untaken, with
// polished holding the iterations made (x, f, used, iterations, reason,
// sawInvalid) for the caller to go on from.
//
// The first run is always made, after the pass when the pass is due.
// Before each further run the command ends when the budget is spent, no
// valid point is known, a sample or a part of the evolution phase would
// come next. A run whose outcome the caller must act on (a polish, a stop
// of the call, the engine's status 7, no evaluations, the stall limit
// reached) ends it too, with its outcome left to the caller; so does a pass
// that lowered the best cost with polish on and budget left, or in which
// the call stopped. result has the fields phases (one element per run or
// pass whose outcome was taken: start 'x0', 'best', 'random' or 'axes',
// seed, evaluations, best, engineStatus, polishEvaluations 0, polishBest
// NaN and bestSoFar), state (the state after those), run (the run left to
// the caller, as 'search anneal' returns it, or []), kind and seed (that
// run's start and seed; 'axes' and NaN for a pass left to the caller, ''
// and NaN for none), polishPass (the pass left is to be polished), polished
// (above, or []) and ended: '' while the search goes on, or why a polish
// made here ended it ('stall', 'engine', or the record's stop).
#ifndef VORLIN_GATEWAY_SEARCH_RESTARTS_H
#define VORLIN_GATEWAY_SEARCH_RESTARTS_H

#include "host_resources.h"
#include "mex.h"
#include "search_call.h"

namespace gateway {

// Runs the command on a record no command is using; plan is the operand
// above. An error of fun ends it as it ends "search anneal".
HostArray restarts_through_record(SearchCall& call, const mxArray* plan);

}  // namespace gateway

#endif
