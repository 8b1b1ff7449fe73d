// The constraint layer of a constrained call's record: after fun, the record
// calls nonlcon ([c, ceq] = nonlcon(x)) at the same point, and the layer
// checks c and ceq, turns the point into a search cost and a feasibility
// flag, and keeps what the constrained polish and the call's outcome read:
// the best feasible point, the least infeasible one and the latest points
// with their constraint values.
//
// A point is feasible when fun's valid is true, its cost has a magnitude
// below 1e18, and max([0; c; |ceq|]) <= tolerance. Its search cost is the
// cost itself. An infeasible point with a usable cost gets
// f + weight * (sum(max(c, 0)) + sum(|ceq|)), the weight being 1 + |f| of
// the first such point; any other point gets NaN (invalid). The sums run
// from 0 in the order of the elements, so every value is the one the front
// end's own arithmetic gives.
#ifndef VORLIN_GATEWAY_CONSTRAINT_LAYER_H
#define VORLIN_GATEWAY_CONSTRAINT_LAYER_H

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "mex.h"

namespace gateway {

// nonlcon's outputs at one point, as doubles, in the order of their
// elements.
struct ConstraintValues {
  std::vector<double> c;
  std::vector<double> ceq;
};

// What the layer made of one point.
struct ConstrainedPoint {
  double search_cost = NAN;  // NaN: the point is invalid
  bool feasible = false;
  double violation = 0.0;    // max([0; c; |ceq|])
};

// The points evaluated since the last take, oldest first; each of the
// per-point vectors holds `count` entries (x and the constraint values a
// column of n, c_count and ceq_count per point).
struct RecentPoints {
  std::size_t count = 0;
  std::vector<double> x;
  std::vector<double> f;
  std::vector<double> c;
  std::vector<double> ceq;
  std::vector<double> violation;
  std::vector<bool> feasible;
};

// "x = [0.5 0.25]" as the messages show a point: its values as a row, five
// significant digits each, cut to 60 characters.
std::string shown_point(const double* x, std::size_t n);

// The caller's rule for a call that asks a function for more outputs than
// it gives: the host's identifiers, or the messages of Octave's forms.
bool asks_too_many_outputs_of_nonlcon(const std::string& identifier, const std::string& message);

class ConstraintLayer {
 public:
  // n parameters; the latest 4 * (n + 1) + 16 points are kept.
  ConstraintLayer(double tolerance, std::size_t n);

  double tolerance() const { return tolerance_; }
  bool has_sizes() const { return has_sizes_; }  // false until nonlcon first answered
  std::size_t c_count() const { return c_count_; }
  std::size_t ceq_count() const { return ceq_count_; }
  std::size_t kept() const { return keep_; }

  // c and ceq as nonlcon returned them at x; an output the layer cannot use
  // raises vorlin:badConstraints (an IdentifiedError) with a message that
  // names it and the point. The first answer fixes the number of elements
  // of each.
  void read(const mxArray* c, const mxArray* ceq, const double* x, ConstraintValues& values);

  // Ends the call: nonlcon gave fewer than two outputs.
  [[noreturn]] static void refuse_too_few_outputs(const std::string& nonlcon_name);

  // The point x with fun's cost f and valid flag and nonlcon's values (of
  // the sizes of the first answer, which fix them when read did not): its
  // search cost and feasibility, and the layer's points updated.
  ConstrainedPoint judge(const double* x, double f, bool valid, const ConstraintValues& values);

  bool has_best() const { return has_best_; }
  const std::vector<double>& best_x() const { return best_x_; }
  double best_f() const { return best_f_; }
  double best_violation() const { return best_violation_; }
  bool has_least() const { return has_least_; }
  const std::vector<double>& least_x() const { return least_x_; }
  double least_f() const { return least_f_; }
  double least_violation() const { return least_violation_; }

  // The points judged since the last take (at most the latest kept), and
  // from now on none.
  RecentPoints take();

 private:
  void fix_sizes(std::size_t c_count, std::size_t ceq_count);
  void check_shape(const mxArray* v, const char* name, const double* x) const;
  void convert(const mxArray* v, const char* name, std::size_t expected, const double* x,
               std::vector<double>& values) const;

  double tolerance_;
  std::size_t n_;
  std::size_t keep_;
  bool has_sizes_ = false;
  std::size_t c_count_ = 0;
  std::size_t ceq_count_ = 0;
  double weight_ = NAN;  // 1 + |f| of the first infeasible point with a usable cost

  bool has_best_ = false;
  std::vector<double> best_x_;
  double best_f_ = NAN;
  double best_violation_ = NAN;
  bool has_least_ = false;
  std::vector<double> least_x_;
  double least_f_ = NAN;
  double least_violation_ = INFINITY;

  // The ring of the latest points: slot k holds x at [k * n, (k + 1) * n),
  // its c then ceq at [k * m, (k + 1) * m) with m = c_count + ceq_count.
  std::size_t next_ = 0;
  std::size_t fresh_ = 0;
  std::vector<double> ring_x_;
  std::vector<double> ring_f_;
  std::vector<double> ring_values_;
  std::vector<double> ring_violation_;
  std::vector<bool> ring_feasible_;
};

}  // namespace gateway

#endif
