// "search polish" (search_polish.h): the quasi-Newton iterations of the
// real polish, its backtracking line search and its difference gradient,
// each batch of points through the record as "search evaluate" makes it,
// with the host's sums, norms and min/max tie rules, so that the polish
// evaluates the same points in the same order as the front end's own loop.
#include "search_polish.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "identified_error.h"
#include "option_snapshot.h"
#include "search_operands.h"

namespace gateway {
namespace {

// The host's max and min of two doubles, as the front end's min(max(x, lb),
// ub) takes them, so that a step is placed bit for bit as it would place
// it: a NaN y gives x; between arrays a tie gives x, between two scalars it
// gives y (which tells -0 from 0).
double host_max(double x, double y, bool scalars) {
  if (std::isnan(y)) return x;
  return scalars ? (x > y ? x : y) : (x >= y ? x : y);
}
double host_min(double x, double y, bool scalars) {
  if (std::isnan(y)) return x;
  return scalars ? (x < y ? x : y) : (x <= y ? x : y);
}

// The parameters a polish moves (rows: index - 1), the bounds of every
// parameter, the ranges of the moving ones, and whether the host takes
// their values as scalars (one moving parameter).
struct PolishBox {
  std::vector<std::size_t> rows;
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<double> width;
  bool scalars = false;
};

// The operands shared by the polish's commands: the point, its cost, the
// box of the moving parameters, and the budget.
struct PolishOperands {
  std::vector<double> x;
  double f = 0.0;
  PolishBox box;
  double budget = 0.0;
};

PolishOperands polish_operands(const StructOperand& operand, std::size_t n) {
  PolishOperands polish;
  char requirement[96];
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu finite values", n);
  polish.x = operand.column("x", n, requirement, is_finite);
  polish.f = operand.number("f", "a real double scalar, not NaN", is_not_nan);
  PolishBox& box = polish.box;
  box.lower = operand.column("lower", n, requirement, is_finite);
  box.upper = operand.column("upper", n, requirement, is_finite);
  const std::vector<double> index =
      operand.column("index", StructOperand::any_length, "a real double column", is_finite);
  const std::size_t m = index.size();
  box.rows.resize(m);
  for (std::size_t j = 0; j < m; ++j) {
    if (!(index[j] >= 1.0 && index[j] <= static_cast<double>(n) && index[j] == std::floor(index[j]))) {
      operand.refuse("index", "a column of whole numbers from 1 to the number of variables");
    }
    box.rows[j] = static_cast<std::size_t>(index[j]) - 1;
  }
  box.scalars = m == 1;
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu values", m);
  box.width = operand.column("width", m, requirement, is_not_nan);
  polish.budget = operand.number("budget", "a real double scalar, not NaN", is_not_nan);
  return polish;
}

// fun at count points (columns of n values) through the record, as one
// batch of "search evaluate": Inf where a point is invalid, and
// vorlin:searchStop when a stop leaves points of the batch unevaluated.
void evaluate_batch(SearchCall& call, const double* points, std::size_t count, double* costs, const char* command) {
  const std::size_t n = call.dimension();
  for (std::size_t k = 0; k < count; ++k) {
    if (!call.inside_box(points + k * n)) refuse_operand(command, "a point of the polish lies outside the box of the record.");
  }
  std::size_t evaluated = 0;
  {
    const PersistentOptionsGuard guard;
    module_state().options_record->Immediate_Exit = 0;
    const SearchCall::EvaluationSession session(call, nullptr);
    for (; evaluated < count; ++evaluated) {
      Evaluation result;
      if (!call.evaluate(points + evaluated * n, result)) break;
      costs[evaluated] = result.usable ? result.cost : INFINITY;
    }
  }
  if (evaluated < count) {
    char message[256];
    std::snprintf(message, sizeof message, "The call was stopped in the polish (%s: %s).", stop_name(call.stop()),
                  stop_description(call.stop()));
    throw IdentifiedError("vorlin:searchStop", message);
  }
}

// The points a polish evaluated, in order, with their costs.
struct PolishBatch {
  std::vector<double> costs;
  std::vector<double> points;  // one column of n values per cost
};

// The host's max of a vector (NaN entries passed over; NaN when all are).
template <typename Term>
double host_vector_max(std::size_t count, Term term) {
  double largest = NAN;
  for (std::size_t j = 0; j < count; ++j) {
    const double value = term(j);
    if (!std::isnan(value) && (std::isnan(largest) || value > largest)) largest = value;
  }
  return largest;
}

// The backtracking line search of polish_real: from x along d over the
// moving parameters, steps 1, 1/4, 1/16, ... projected into the bounds,
// each one batch of "search evaluate", until one gives f(xt) < f and
// f(xt) <= f + 1e-4 * step * slope, budget points were evaluated, a step no
// longer moves x, or step * max(|d| ./ width) falls below 1e-16. The
// evaluated points are added to batch; xt, ft are x, f when no step moved.
bool line_steps(SearchCall& call, const PolishBox& box, const std::vector<double>& x, double f,
                const std::vector<double>& d, double slope, double budget, PolishBatch& batch,
                std::vector<double>& xt, double& ft, const char* command) {
  const std::size_t m = box.rows.size();
  const double reach = host_vector_max(m, [&](std::size_t j) { return std::fabs(d[j]) / box.width[j]; });
  double step = 1.0;
  std::size_t evaluated = 0;
  while (static_cast<double>(evaluated) < budget) {
    xt = x;
    for (std::size_t j = 0; j < m; ++j) {
      const std::size_t i = box.rows[j];
      xt[i] = host_min(host_max(x[i] + step * d[j], box.lower[i], box.scalars), box.upper[i], box.scalars);
    }
    if (xt == x) break;
    evaluate_batch(call, xt.data(), 1, &ft, command);
    ++evaluated;
    batch.costs.push_back(ft);
    batch.points.insert(batch.points.end(), xt.begin(), xt.end());
    if (ft < f && ft <= f + 1e-4 * step * slope) return true;
    step = step * 0.25;
    if (step * reach < 1e-16) break;
  }
  xt = x;
  ft = f;
  return false;
}

// The difference gradient of polish_real over the moving parameters, its
// points evaluated in one batch of "search evaluate" and added to batch:
// forward steps sqrt(eps) * scale (backward at an upper bound, to the
// farther bound where the range is narrower than the step), or with
// central eps^(1/3) * scale both ways wherever both fit, with scale
// max(|x|, 1e-3 * width). False, with nothing evaluated, when the budget
// cannot pay for the points. A difference whose points are not all valid
// gives 0.
bool difference_gradient(SearchCall& call, const PolishBox& box, const std::vector<double>& x, double f,
                         bool central, double budget, PolishBatch& batch, std::vector<double>& g,
                         const char* command) {
  const std::size_t n = x.size();
  const std::size_t m = box.rows.size();
  const std::vector<double>& lb = box.lower;
  const std::vector<double>& ub = box.upper;
  std::vector<double> h(m, 0.0);
  std::vector<char> both(m, 0);
  bool any_out = false;
  std::size_t twice = 0;
  for (std::size_t j = 0; j < m; ++j) {
    const std::size_t i = box.rows[j];
    const double scale = host_max(std::fabs(x[i]), 1e-3 * box.width[j], box.scalars);
    if (central) {
      h[j] = std::pow(DBL_EPSILON, 1.0 / 3.0) * scale;
      both[j] = x[i] + h[j] <= ub[i] && x[i] - h[j] >= lb[i];
    }
    if (both[j]) {
      ++twice;
      continue;
    }
    h[j] = std::sqrt(DBL_EPSILON) * scale;
    if (x[i] + h[j] > ub[i]) h[j] = -h[j];
    if (x[i] + h[j] < lb[i]) {
      // a range narrower than the step: step to the farther bound instead
      any_out = true;
      const double up = ub[i] - x[i];
      const double down = lb[i] - x[i];
      h[j] = -down > up ? down : up;
    }
  }
  g.assign(m, 0.0);
  const std::size_t count = m + twice;
  if (!(budget >= static_cast<double>(count))) return false;
  std::vector<double> points;
  points.reserve(n * count);
  for (std::size_t j = 0; j < m; ++j) {
    points.insert(points.end(), x.begin(), x.end());
    points[j * n + box.rows[j]] = x[box.rows[j]] + h[j];
  }
  std::size_t column = m;
  for (std::size_t j = 0; j < m; ++j) {
    if (!both[j]) continue;
    points.insert(points.end(), x.begin(), x.end());
    points[column * n + box.rows[j]] = x[box.rows[j]] - h[j];
    ++column;
  }
  if (any_out) {
    // no rounding past a bound either
    const bool one_value = n * count == 1;
    for (std::size_t k = 0; k < count; ++k) {
      for (std::size_t i = 0; i < n; ++i) {
        double& value = points[k * n + i];
        value = host_min(host_max(value, lb[i], one_value), ub[i], one_value);
      }
    }
  }
  std::vector<double> costs(count, 0.0);
  evaluate_batch(call, points.data(), count, costs.data(), command);
  std::size_t back = m;
  for (std::size_t j = 0; j < m; ++j) {
    const double fp = costs[j];
    if (!both[j]) {
      if (std::isfinite(fp)) g[j] = (fp - f) / h[j];
      continue;
    }
    const double fm = costs[back++];
    if (std::isfinite(fp) && std::isfinite(fm)) g[j] = (fp - fm) / (2 * h[j]);
  }
  batch.costs.insert(batch.costs.end(), costs.begin(), costs.end());
  batch.points.insert(batch.points.end(), points.begin(), points.end());
  return true;
}

HostArray double_matrix(const std::vector<double>& values, std::size_t rows, std::size_t columns) {
  HostArray matrix = new_double_array(rows, columns);
  if (!values.empty()) std::copy(values.begin(), values.end(), mxGetPr(matrix.get()));
  return matrix;
}

// The host's matrix products as its reference BLAS forms them, for the
// quasi-Newton update below: every sum starts from 0 and adds its terms in
// order of the inner index. Between 1x1 operands the host multiplies
// scalars instead, without the 0 (which tells -0 from 0).
double host_sum_start(double term, bool scalars) { return scalars ? term : 0.0 + term; }

double host_dot(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() == 1) return a[0] * b[0];
  double sum = 0.0;
  for (std::size_t l = 0; l < a.size(); ++l) sum = sum + a[l] * b[l];
  return sum;
}

// The host's 2-norm of a vector: scaled by its largest magnitude as it goes.
double host_norm(const std::vector<double>& v) {
  double scale = 0.0;
  double sum = 1.0;
  for (const double value : v) {
    const double t = std::fabs(value);
    if (scale == t) {
      sum += 1.0;
    } else if (scale < t) {
      sum *= (scale / t) * (scale / t);
      sum += 1.0;
      scale = t;
    } else if (t != 0.0) {
      sum += (t / scale) * (t / scale);
    }
  }
  return scale * std::sqrt(sum);
}

}  // namespace

namespace {

// The iterations of "search polish" from x (cost f) in box, at most budget
// evaluations.
RealPolishOutcome polish_in_box(SearchCall& record, const PolishBox& box, std::vector<double> x, double f,
                                double budget, double tolf, const char* command) {
  const std::size_t n = record.dimension();
  const std::size_t m = box.rows.size();
  std::vector<double> bx = x;
  double bf = f;
  double used = 0.0;
  bool saw_invalid = false;
  long iterations = 0;
  const char* reason = "budget";
  // the count and the best point after a batch: the first lowest cost below bf
  PolishBatch batch;
  const auto take_batch = [&]() {
    const std::size_t count = batch.costs.size();
    used += static_cast<double>(count);
    std::size_t lowest = count;
    for (std::size_t k = 0; k < count; ++k) {
      if (std::isinf(batch.costs[k])) saw_invalid = true;
      if (lowest == count || batch.costs[k] < batch.costs[lowest]) lowest = k;
    }
    if (lowest < count && batch.costs[lowest] < bf) {
      bf = batch.costs[lowest];
      std::copy_n(batch.points.begin() + static_cast<std::ptrdiff_t>(lowest * n), n, bx.begin());
    }
    batch.costs.clear();
    batch.points.clear();
  };
  bool central = false;
  const auto gradient_at = [&](const std::vector<double>& at, double f_at, std::vector<double>& g) {
    const bool ok = difference_gradient(record, box, at, f_at, central, budget - used, batch, g, command);
    take_batch();
    return ok;
  };

  bool has_h = false;
  std::vector<double> H(m * m, 0.0);  // column-major, as the host keeps it
  long stalls = 0;
  long invalid_steps = 0;
  long counted = 0;
  long at_edge = 0;
  std::vector<double> g;
  std::vector<double> gn;
  std::vector<double> xi(m);
  std::vector<double> pg(m);
  std::vector<double> d(m);
  std::vector<double> s(m);
  std::vector<double> y(m);
  std::vector<double> hy(m);
  std::vector<char> held(m);
  std::vector<double> xt;
  double ft = 0.0;
  bool ok = gradient_at(x, f, g);
  while (ok) {
    at_edge = (at_edge + 1) * (invalid_steps > counted ? 1 : 0);
    counted = invalid_steps;
    if (at_edge >= 3) {
      reason = "edge";
      break;
    }
    ++iterations;
    for (std::size_t j = 0; j < m; ++j) {
      const std::size_t i = box.rows[j];
      xi[j] = x[i];
      held[j] = (xi[j] <= box.lower[i] && g[j] > 0) || (xi[j] >= box.upper[i] && g[j] < 0);
      pg[j] = held[j] ? 0.0 : g[j];
    }
    if (host_vector_max(m, [&](std::size_t j) { return std::fabs(pg[j]) * box.width[j]; }) <= 1e-15 * (1 + std::fabs(f))) {
      reason = "stationary";
      break;
    }
    std::fill(d.begin(), d.end(), 0.0);
    if (has_h) {
      // d(~held) = -H(~held, ~held) * pg(~held)
      const bool one_free = std::count(held.begin(), held.end(), 0) == 1;
      for (std::size_t a = 0; a < m; ++a) {
        if (held[a]) continue;
        double sum = 0.0;
        for (std::size_t b = 0; b < m; ++b) {
          if (held[b]) continue;
          sum = one_free ? pg[b] * -H[b * m + a] : sum + pg[b] * -H[b * m + a];
        }
        d[a] = sum;
      }
    }
    if (!has_h || host_dot(pg, d) >= 0) {
      // steepest descent, the largest move a tenth of its range
      has_h = false;
      const double largest = host_vector_max(m, [&](std::size_t j) { return std::fabs(pg[j]) / box.width[j]; });
      const double factor = 0.1 / largest;
      for (std::size_t j = 0; j < m; ++j) d[j] = -pg[j] * factor;
    }
    const long before = invalid_steps;
    const bool moved = line_steps(record, box, x, f, d, host_dot(pg, d), budget - used, batch, xt, ft, command);
    for (const double cost : batch.costs) invalid_steps += std::isinf(cost) ? 1 : 0;
    take_batch();
    if (moved && invalid_steps > before &&
        host_vector_max(m, [&](std::size_t j) { return std::fabs(xt[box.rows[j]] - xi[j]) / box.width[j]; }) >= 1e-3) {
      invalid_steps = before;  // a long step: not stuck at an edge yet
    }
    if (!moved) {
      if (used >= budget) break;
      if (!central) {
        central = true;  // last digits: central differences
        has_h = false;
        ok = gradient_at(x, f, g);
        continue;
      }
      if (has_h) {
        has_h = false;  // retry once along steepest descent
        continue;
      }
      reason = "no descent";
      break;
    }
    const double gain = f - ft;
    for (std::size_t j = 0; j < m; ++j) s[j] = xt[box.rows[j]] - xi[j];
    x = xt;
    f = ft;
    ok = gradient_at(x, f, gn);
    if (!ok) break;
    for (std::size_t j = 0; j < m; ++j) y[j] = gn[j] - g[j];
    const double sy = host_dot(s, y);
    if (sy > 1e-12 * host_norm(s) * host_norm(y)) {
      if (!has_h) {
        const double diagonal = sy / host_dot(y, y);
        std::fill(H.begin(), H.end(), 0.0);
        for (std::size_t j = 0; j < m; ++j) H[j * m + j] = 1.0 * diagonal;
        has_h = true;
      }
      const double rho = 1 / sy;
      const bool scalars = m == 1;
      for (std::size_t a = 0; a < m; ++a) {
        double sum = 0.0;
        for (std::size_t b = 0; b < m; ++b) sum = scalars ? y[b] * H[b * m + a] : sum + y[b] * H[b * m + a];
        hy[a] = sum;
      }
      const double coefficient = rho * rho * host_dot(y, hy) + rho;
      for (std::size_t b = 0; b < m; ++b) {
        for (std::size_t a = 0; a < m; ++a) {
          const double across = host_sum_start(hy[b] * s[a], scalars) + host_sum_start(s[b] * hy[a], scalars);
          const double square = host_sum_start(s[b] * s[a], scalars);
          H[b * m + a] = H[b * m + a] - rho * across + coefficient * square;
        }
      }
    }
    g = gn;
    if (gain <= tolf * (1 + std::fabs(f))) {
      ++stalls;
      if (stalls >= 3) {
        if (central) {
          reason = "converged";
          break;
        }
        central = true;
        stalls = 0;
        ok = gradient_at(x, f, g);
      }
    } else {
      stalls = 0;
    }
  }
  return RealPolishOutcome{std::move(bx), bf, used, iterations, reason, saw_invalid};
}

}  // namespace

RealPolishOutcome polish_reals_through_record(SearchCall& call, const std::vector<std::size_t>& rows,
                                              const std::vector<double>& x, double f, double budget, double tolf,
                                              const char* command) {
  PolishBox box;
  box.rows = rows;
  box.lower = call.problem().lower;
  box.upper = call.problem().upper;
  // width = ub(idx) - lb(idx)
  for (const std::size_t i : rows) box.width.push_back(box.upper[i] - box.lower[i]);
  box.scalars = rows.size() == 1;
  return polish_in_box(call, box, x, f, budget, tolf, command);
}

// The bounded quasi-Newton iterations of polish_real over the moving
// parameters, every point through the record (help polish_real):
//   [bx, bf, used, iterations, reason, sawInvalid] = vorlin('search polish', id, polish)
// polish has the fields of 'search gradient' less central, and tolf. bx, bf
// are the best point evaluated and its cost, never worse than x, f.
void polish_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search polish";
  if (nrhs != 3) refuse_operand(command, "it expects the record id and polish.");
  const std::shared_ptr<SearchCall> call = free_record_of(command, prhs[1]);
  const std::size_t n = call->dimension();
  const StructOperand operand(command, "polish", prhs[2]);
  const PolishOperands polish = polish_operands(operand, n);
  const double tolf = operand.number("tolf", "a real double scalar, not NaN", is_not_nan);
  const RealPolishOutcome outcome = polish_in_box(*call, polish.box, polish.x, polish.f, polish.budget, tolf, command);
  plhs[0] = double_matrix(outcome.bx, n, 1).release();
  if (nlhs >= 2) plhs[1] = new_scalar(outcome.bf).release();
  if (nlhs >= 3) plhs[2] = new_scalar(outcome.used).release();
  if (nlhs >= 4) plhs[3] = new_scalar(static_cast<double>(outcome.iterations)).release();
  if (nlhs >= 5) plhs[4] = mxCreateString(outcome.reason);
  if (nlhs >= 6) plhs[5] = mxCreateLogicalScalar(outcome.saw_invalid);
}

}  // namespace gateway
