// "search derivatives" (search_derivatives.h). The points and the formulas
// are those the front end took with its own array statements, operation
// for operation, so the tangents and the Hessian come out bit for bit as
// they did; every point is x with one or two coordinates moved, every other
// coordinate copied (a signed zero too).
#include "search_derivatives.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "option_snapshot.h"
#include "search_commands.h"
#include "search_operands.h"

namespace gateway {
namespace {

// The real free variables and the two offsets of each: central (-h, +h),
// forward (+h, +2h) or backward (-h, -2h).
struct DifferenceSteps {
  std::vector<std::size_t> rows;  // of the real free variables
  std::vector<double> h;
  std::vector<double> lo;
  std::vector<double> hi;
  std::vector<bool> one_sided;
};

DifferenceSteps difference_steps(const SearchProblem& problem, const std::vector<double>& x) {
  const double base_step = std::pow(DBL_EPSILON, 0.25);
  DifferenceSteps steps;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!(problem.types[i] < 0.0 && problem.upper[i] > problem.lower[i])) continue;
    const double h = std::min(base_step * std::max(std::fabs(x[i]), 1.0), (problem.upper[i] - problem.lower[i]) / 4.0);
    const bool forward = x[i] - h < problem.lower[i];
    const bool backward = !forward && x[i] + h > problem.upper[i];
    steps.rows.push_back(i);
    steps.h.push_back(h);
    steps.lo.push_back(forward ? h : -h);
    steps.hi.push_back(forward ? 2.0 * h : backward ? -2.0 * h : h);
    steps.one_sided.push_back(forward || backward);
  }
  return steps;
}

// Point c of the batch: for c < 2m the lo or hi point of variable c / 2,
// then four corners per pair.
class DifferencePoints {
 public:
  DifferencePoints(const std::vector<double>& x, const DifferenceSteps& steps) : x_(x), steps_(steps) {
    const std::size_t m = steps.rows.size();
    for (std::size_t k = 0; k < m; ++k) {
      for (std::size_t l = k + 1; l < m; ++l) pairs_.push_back({k, l});
    }
  }
  std::size_t count() const { return 2 * steps_.rows.size() + 4 * pairs_.size(); }
  std::size_t pairs() const { return pairs_.size(); }
  std::size_t first_of_pair(std::size_t p) const { return pairs_[p].first; }
  std::size_t second_of_pair(std::size_t p) const { return pairs_[p].second; }

  void fill(std::size_t c, double* point) const {
    std::copy(x_.begin(), x_.end(), point);
    const std::size_t m = steps_.rows.size();
    if (c < 2 * m) {
      const std::size_t j = c / 2;
      move(point, j, c % 2 == 0 ? steps_.lo[j] : steps_.hi[j]);
      return;
    }
    const std::size_t corner = (c - 2 * m) % 4;
    const auto& pair = pairs_[(c - 2 * m) / 4];
    move(point, pair.first, corner < 2 ? steps_.hi[pair.first] : steps_.lo[pair.first]);
    move(point, pair.second, corner % 2 == 0 ? steps_.hi[pair.second] : steps_.lo[pair.second]);
  }

 private:
  void move(double* point, std::size_t j, double offset) const {
    const std::size_t i = steps_.rows[j];
    point[i] = x_[i] + offset;
  }
  const std::vector<double>& x_;
  const DifferenceSteps& steps_;
  std::vector<std::pair<std::size_t, std::size_t>> pairs_;
};

// The costs of every point through the record, as one batch of "search
// evaluate" makes them (NaN where a point is invalid); false when a stop
// of the call left points unevaluated.
bool evaluate_points(SearchCall& call, const DifferencePoints& points, std::vector<double>& f, const char* command) {
  const std::size_t n = call.dimension();
  std::vector<double> point(n);
  for (std::size_t c = 0; c < points.count(); ++c) {
    points.fill(c, point.data());
    if (!call.inside_box(point.data())) {
      char what[160];
      std::snprintf(what, sizeof what, "difference point %zu lies outside the box of the record.", c + 1);
      refuse_operand(command, what);
    }
  }
  f.assign(points.count(), NAN);
  const PersistentOptionsGuard guard;
  // A stop request from before the batch is not one of its evaluations.
  module_state().options_record->Immediate_Exit = 0;
  const SearchCall::EvaluationSession session(call, nullptr);
  for (std::size_t c = 0; c < points.count(); ++c) {
    points.fill(c, point.data());
    Evaluation result;
    if (!call.evaluate(point.data(), result)) return false;
    const double cost = result.usable ? result.cost : INFINITY;
    f[c] = std::isinf(cost) ? NAN : cost;
  }
  return true;
}

}  // namespace

void derivatives_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search derivatives";
  if (nrhs != 4) refuse_operand(command, "it expects the record id, x and fx.");
  const std::shared_ptr<SearchCall> call = free_record_of(command, prhs[1]);
  const std::size_t n = call->dimension();
  const mxArray* const x_operand = prhs[2];
  if (!is_real_double(x_operand) || mxGetM(x_operand) != n || mxGetN(x_operand) != 1 ||
      !std::all_of(mxGetPr(x_operand), mxGetPr(x_operand) + n, is_finite) || !call->inside_box(mxGetPr(x_operand))) {
    char what[128];
    std::snprintf(what, sizeof what, "x must be a real double column of %zu finite values inside the box.", n);
    refuse_operand(command, what);
  }
  if (!is_real_double_scalar(prhs[3]) || !std::isfinite(mxGetScalar(prhs[3]))) {
    refuse_operand(command, "fx must be a finite real double scalar.");
  }
  const std::vector<double> x(mxGetPr(x_operand), mxGetPr(x_operand) + n);
  const double fx = mxGetScalar(prhs[3]);

  const DifferenceSteps steps = difference_steps(call->problem(), x);
  const DifferencePoints points(x, steps);
  // What is left of the call must pay for every point: its evaluations,
  // and its time at the pace of the call so far.
  const double elapsed = call->elapsed();
  const double evaluations = static_cast<double>(call->evaluations());
  const double cost = static_cast<double>(points.count());
  const double max_time = call->limits().max_time;
  const double time_left = max_time < INFINITY ? std::max(max_time - elapsed, 0.0) : INFINITY;
  const char* skipped = "";
  if (std::max(call->limits().max_evaluations - evaluations, 0.0) < cost) {
    skipped = "evaluations";
  } else if (call->stopped()) {
    skipped = "stop";
  } else if (cost * (elapsed / std::max(evaluations, 1.0)) > time_left) {
    skipped = "time";
  }
  std::vector<double> f;
  if (*skipped != '\0' || !evaluate_points(*call, points, f, command)) {
    plhs[0] = new_double_array(0, 0).release();
    if (nlhs >= 2) plhs[1] = new_double_array(0, 0).release();
    if (nlhs >= 3) plhs[2] = (*skipped != '\0' ? state_struct(*call, elapsed) : state_struct(*call)).release();
    if (nlhs >= 4) plhs[3] = mxCreateString(skipped);
    return;
  }

  const std::size_t m = steps.rows.size();
  HostArray tangents = new_double_array(n, 1);
  HostArray hessian = new_double_array(n, n);
  double* const t = mxGetPr(tangents.get());
  double* const H = mxGetPr(hessian.get());
  std::fill_n(t, n, NAN);
  std::fill_n(H, n * n, NAN);
  for (std::size_t j = 0; j < m; ++j) {
    const double f_lo = f[2 * j];
    const double f_hi = f[2 * j + 1];
    const double h = steps.h[j];
    const std::size_t i = steps.rows[j];
    if (steps.one_sided[j]) {
      // the step in the direction of the one-sided points
      const double s = steps.hi[j] < 0.0 ? -h : h;
      t[i] = (-3.0 * fx + 4.0 * f_lo - f_hi) / (2.0 * s);
      H[i + i * n] = (fx - 2.0 * f_lo + f_hi) / (h * h);
    } else {
      t[i] = (f_hi - f_lo) / (2.0 * h);
      H[i + i * n] = (f_hi - 2.0 * fx + f_lo) / (h * h);
    }
  }
  for (std::size_t p = 0; p < points.pairs(); ++p) {
    const std::size_t k = points.first_of_pair(p);
    const std::size_t l = points.second_of_pair(p);
    const double* const corner = f.data() + 2 * m + 4 * p;
    const double across = (corner[0] - corner[1] - corner[2] + corner[3]) /
                          ((steps.hi[k] - steps.lo[k]) * (steps.hi[l] - steps.lo[l]));
    H[steps.rows[k] + steps.rows[l] * n] = across;
    H[steps.rows[l] + steps.rows[k] * n] = across;
  }
  plhs[0] = tangents.release();
  if (nlhs >= 2) plhs[1] = hessian.release();
  if (nlhs >= 3) plhs[2] = state_struct(*call).release();
  if (nlhs >= 4) plhs[3] = mxCreateString("");
}

}  // namespace gateway
