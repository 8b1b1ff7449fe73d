// The evolution phase of the search: runs of an evolution strategy that
// adapts the covariance of its normal search distribution to the problem's
// own axes (rank-one and rank-mu updates, cumulative step-size control),
// restarted from fresh random points with twice the population each time,
// until its budget is spent or the evaluator says the search must stop.
//
// The strategy works on the free variables (upper > lower) scaled to
// [0, 1]. A drawn point outside the box is reflected into it, and the
// reflected point is what the update learns from. Integer variables are
// rounded when evaluated, and the spread of each integer coordinate is kept
// at least a fifth of one whole step, so that the search never freezes on
// them. A run ends when its spread or its costs have shrunk to nothing, its
// covariance has become degenerate, it has stopped gaining, or it finds no
// valid point for many generations.
//
// All of it is plain C++ (symmetric_eigen.h), so the same seed gives the
// same points on every host. It does not call the host.
#ifndef VORLIN_GATEWAY_EVOLUTION_STRATEGY_H
#define VORLIN_GATEWAY_EVOLUTION_STRATEGY_H

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace evolution {

struct Box {
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<bool> integer;  // whole-number variables
};

struct Plan {
  double budget = 0.0;          // evaluations the phase may spend (a whole number or Inf; never exceeded)
  int first_restart = 0;        // the first run has the population of this restart (0 for a new phase)
  std::vector<double> x0;       // mean of the first run (inside the box), or empty to draw it
  double seed = 0.0;            // seed of the phase's random source
  double best_before = NAN;     // best cost known before the phase (NaN for none)
};

// One run of the strategy.
struct RunSummary {
  double evaluations = 0.0;
  double best = NAN;        // the run's best valid cost, NaN for none
  double best_so_far = NAN; // over the phase and what came before it
};

struct Outcome {
  double used = 0.0;        // evaluations made, those of a stopped batch too
  bool stopped = false;     // the evaluator left a batch unfinished
  std::vector<RunSummary> runs;
};

// Evaluates count points (columns of the box's dimension, whole numbers on
// the integer rows, inside the box) in order, writing their costs (+Inf for
// an invalid point). Returns how many it evaluated: fewer than count when
// the search must stop.
using BatchEvaluator = std::function<std::size_t(const double* points, std::size_t count, double* costs)>;

Outcome evolve(const Box& box, const Plan& plan, const BatchEvaluator& evaluate);

}  // namespace evolution

#endif
