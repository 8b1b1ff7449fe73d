// The evolution phase (evolution_strategy.h). Matrices are column-major.
#include "evolution_strategy.h"

#include <algorithm>
#include <numeric>

#include "seeded_stream.h"
#include "symmetric_eigen.h"

namespace evolution {

namespace {

constexpr double SIGMA0 = 0.3;

// What the runs of one phase share: the free variables and their scaling.
struct Space {
  std::size_t dimension = 0;            // all variables
  std::vector<std::size_t> free;        // the rows with upper > lower
  std::vector<double> lower, span;      // of the free rows
  std::vector<bool> whole;              // a free row is an integer variable
  bool any_whole = false;
  std::vector<double> spread_floor;     // the least spread of an integer coordinate, scaled
  const Box* box = nullptr;
};

struct RunEnd {
  double used = 0.0;
  double best = NAN;
  bool stopped = false;
};

// y = M x for the n x n matrix M
void times(std::size_t n, const std::vector<double>& m, const double* x, double* y) {
  for (std::size_t r = 0; r < n; ++r) y[r] = 0.0;
  for (std::size_t c = 0; c < n; ++c) {
    const double xc = x[c];
    for (std::size_t r = 0; r < n; ++r) y[r] += m[r + c * n] * xc;
  }
}

// Widens an integer coordinate whose spread fell below its floor; the
// scaling of a row and a column keeps C positive definite.
void keep_integer_spread(const Space& space, double sigma, std::vector<double>& C) {
  const std::size_t n = space.free.size();
  std::vector<double> scale(n, 1.0);
  bool any_low = false;
  for (std::size_t i = 0; i < n; ++i) {
    const double spread = sigma * std::sqrt(C[i + i * n]);
    if (space.whole[i] && spread < space.spread_floor[i]) {
      scale[i] = space.spread_floor[i] / spread;
      any_low = true;
    }
  }
  if (!any_low) return;
  for (std::size_t c = 0; c < n; ++c) {
    for (std::size_t r = 0; r < n; ++r) C[r + c * n] = (scale[r] * scale[c]) * C[r + c * n];
  }
}

// One run from the scaled mean m with lambda points a generation, within
// budget evaluations.
RunEnd one_run(const Space& space, std::vector<double> m, std::size_t lambda, double budget, SeededStream& stream,
               const BatchEvaluator& evaluate) {
  const std::size_t n = space.free.size();
  const double nd = static_cast<double>(n);
  const std::size_t mu = lambda / 2;
  std::vector<double> w(mu);
  for (std::size_t i = 0; i < mu; ++i) w[i] = std::log(static_cast<double>(mu) + 0.5) - std::log(static_cast<double>(i + 1));
  double w_sum = 0.0;
  for (double wi : w) w_sum += wi;
  double w_squares = 0.0;
  for (double& wi : w) {
    wi = wi / w_sum;
    w_squares += wi * wi;
  }
  const double mueff = 1.0 / w_squares;
  const double cc = (4.0 + mueff / nd) / (nd + 4.0 + 2.0 * mueff / nd);
  const double cs = (mueff + 2.0) / (nd + mueff + 5.0);
  const double c1 = 2.0 / ((nd + 1.3) * (nd + 1.3) + mueff);
  const double cmu = std::min(1.0 - c1, 2.0 * (mueff - 2.0 + 1.0 / mueff) / ((nd + 2.0) * (nd + 2.0) + mueff));
  const double damps = 1.0 + 2.0 * std::max(0.0, std::sqrt((mueff - 1.0) / (nd + 1.0)) - 1.0) + cs;
  const double chin = std::sqrt(nd) * (1.0 - 1.0 / (4.0 * nd) + 1.0 / (21.0 * nd * nd));
  // the factors of the updates, once per run
  const double keep_c = 1.0 - c1 - cmu;
  const double path_s = std::sqrt(cs * (2.0 - cs) * mueff);
  const double path_c = std::sqrt(cc * (2.0 - cc) * mueff);
  const double lost_c = cc * (2.0 - cc);
  const double hsig_bound = 1.4 + 2.0 / (nd + 1.0);
  const double step_rate = cs / damps;

  double sigma = SIGMA0;
  std::vector<double> pc(n, 0.0), ps(n, 0.0);
  std::vector<double> B(n * n, 0.0), C(n * n, 0.0), inv_sqrt_c(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) B[i + i * n] = C[i + i * n] = inv_sqrt_c[i + i * n] = 1.0;
  std::vector<double> D(n, 1.0);
  std::vector<double> inverse_d(n, 1.0);  // 1 / D, taken once a decomposition
  long decomposed_at = 0;
  const long decompose_every = std::max(1L, static_cast<long>(std::floor(1.0 / ((c1 + cmu) * nd * 10.0))));
  // generations of history that the ends of a run look at
  const double ratio = nd / static_cast<double>(lambda);
  const long flat_window = 10 + static_cast<long>(std::ceil(30.0 * ratio));
  const long stall_window = 120 + static_cast<long>(std::ceil(60.0 * ratio));
  std::vector<double> recent(static_cast<std::size_t>(flat_window), NAN);
  RunEnd end;
  long best_at = 0;
  int no_valid = 0;
  long generation = 0;
  // normal draws for several generations at once
  const std::size_t block = std::max<std::size_t>(1, 4096 / (n * lambda));
  std::vector<double> Z;
  std::size_t drawn = 0;
  std::size_t columns = 0;

  const std::size_t dimension = space.dimension;
  const Box& box = *space.box;
  std::vector<double> X(n * lambda), full(dimension * lambda), f(lambda), y(n), m_old(n), step(n), ps_step(n);
  std::vector<double> A(n * mu), rank_mu(n);
  std::vector<std::size_t> order(lambda);
  std::vector<double> eigen_values, eigen_vectors;
  // full points: the fixed variables at their bound
  for (std::size_t k = 0; k < lambda; ++k) std::copy(box.lower.begin(), box.lower.end(), full.begin() + k * dimension);

  while (end.used < budget) {
    ++generation;
    const std::size_t count = static_cast<std::size_t>(std::min(static_cast<double>(lambda), budget - end.used));
    if (drawn + count > columns) {
      stream.normals(n * lambda * block, Z);
      columns = lambda * block;
      drawn = 0;
    }
    bool outside = false;
    for (std::size_t k = 0; k < count; ++k) {
      const double* z = &Z[(drawn + k) * n];
      for (std::size_t i = 0; i < n; ++i) y[i] = D[i] * z[i];
      double* x = &X[k * n];
      times(n, B, y.data(), x);
      for (std::size_t i = 0; i < n; ++i) {
        x[i] = m[i] + sigma * x[i];
        if (x[i] < 0.0 || x[i] > 1.0) outside = true;
      }
    }
    drawn += count;
    if (outside) {
      // fold into [0, 1] by reflection at the faces
      for (std::size_t j = 0; j < n * count; ++j) {
        double r = std::fmod(X[j], 2.0);
        if (r < 0.0) r += 2.0;
        if (r > 1.0) r = 2.0 - r;
        X[j] = r;
      }
    }
    for (std::size_t k = 0; k < count; ++k) {
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t row = space.free[i];
        double v = std::min(std::max(space.lower[i] + space.span[i] * X[i + k * n], box.lower[row]), box.upper[row]);
        if (space.whole[i]) v = std::min(std::max(std::round(v), box.lower[row]), box.upper[row]);
        full[row + k * dimension] = v;
      }
    }
    const std::size_t evaluated = evaluate(full.data(), count, f.data());
    end.used += static_cast<double>(evaluated);
    if (evaluated < count) {
      end.stopped = true;  // the evaluator holds the best point
      break;
    }
    if (count < mu) {
      const double low = *std::min_element(f.begin(), f.begin() + count);
      if (std::isfinite(low) && !(low >= end.best)) end.best = low;
      break;
    }
    std::iota(order.begin(), order.begin() + count, 0);
    // the mu lowest costs ascending, ties in the order evaluated: what a
    // stable sort puts first, without sorting the rest
    const auto lower_cost = [&f](std::size_t i, std::size_t j) { return f[i] < f[j] || (f[i] == f[j] && i < j); };
    std::nth_element(order.begin(), order.begin() + (mu - 1), order.begin() + count, lower_cost);
    std::sort(order.begin(), order.begin() + mu, lower_cost);
    const double f_best = f[order[0]];
    // the run's best cost; a gain below 1e-12 relative is no gain for the
    // end on stalling
    if (std::isfinite(f_best)) {
      if (std::isnan(end.best) || f_best < end.best - 1e-12 * (1.0 + std::fabs(end.best))) best_at = generation;
      if (!(f_best >= end.best)) end.best = f_best;
      no_valid = 0;
    } else {
      if (++no_valid >= 20) break;  // nothing valid around this mean
    }
    m_old = m;
    for (std::size_t i = 0; i < n; ++i) {
      double sum = 0.0;
      for (std::size_t j = 0; j < mu; ++j) sum += X[i + order[j] * n] * w[j];
      m[i] = sum;
    }
    for (std::size_t i = 0; i < n; ++i) step[i] = (m[i] - m_old[i]) / sigma;
    times(n, inv_sqrt_c, step.data(), ps_step.data());
    double ps_squares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      ps[i] = (1.0 - cs) * ps[i] + path_s * ps_step[i];
      ps_squares += ps[i] * ps[i];
    }
    const double ps_norm = std::sqrt(ps_squares);
    const double hsig =
        ps_norm / std::sqrt(1.0 - std::pow(1.0 - cs, 2.0 * static_cast<double>(generation))) / chin < hsig_bound ? 1.0
                                                                                                                : 0.0;
    for (std::size_t i = 0; i < n; ++i) pc[i] = (1.0 - cc) * pc[i] + hsig * path_c * step[i];
    for (std::size_t j = 0; j < mu; ++j) {
      for (std::size_t i = 0; i < n; ++i) A[i + j * n] = (X[i + order[j] * n] - m_old[i]) / sigma;
    }
    double diag_max = -INFINITY;
    for (std::size_t c = 0; c < n; ++c) {
      // the rank-mu sums of column c, every row's sum over j in the same
      // order; the rows side by side do not wait on one another
      std::fill(rank_mu.begin(), rank_mu.end(), 0.0);
      for (std::size_t j = 0; j < mu; ++j) {
        const double a_cj = A[c + j * n];
        for (std::size_t r = 0; r < n; ++r) rank_mu[r] += (A[r + j * n] * w[j]) * a_cj;
      }
      for (std::size_t r = 0; r < n; ++r) {
        double& crc = C[r + c * n];
        crc = keep_c * crc + c1 * (pc[r] * pc[c] + (1.0 - hsig) * lost_c * crc) + cmu * rank_mu[r];
      }
      diag_max = std::max(diag_max, C[c + c * n]);
    }
    sigma = sigma * std::exp(std::min(1.0, step_rate * (ps_norm / chin - 1.0)));
    // a spread wider than the box learns nothing more
    sigma = std::min(sigma, 1.0 / std::sqrt(diag_max));
    if (space.any_whole) keep_integer_spread(space, sigma, C);
    if (generation - decomposed_at >= decompose_every) {
      decomposed_at = generation;
      for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t r = c + 1; r < n; ++r) C[r + c * n] = C[c + r * n];
      }
      bool degenerate = false;
      for (double entry : C) degenerate = degenerate || !std::isfinite(entry);
      if (degenerate) break;  // the covariance has degenerated
      degenerate = !symmetric_eigen(n, C, eigen_values, eigen_vectors);
      for (double e : eigen_values) degenerate = degenerate || !std::isfinite(e);
      const double e_min = eigen_values.front();
      const double e_max = eigen_values.back();
      if (degenerate || e_min <= 0.0 || e_max > 1e14 * e_min) break;  // the covariance has degenerated
      B = eigen_vectors;
      for (std::size_t i = 0; i < n; ++i) {
        D[i] = std::sqrt(eigen_values[i]);
        inverse_d[i] = 1.0 / D[i];
      }
      // C^(-1/2) = B D^-1 B', a column at a time: every entry's sum over k
      // in the same order, the rows side by side
      for (std::size_t c = 0; c < n; ++c) {
        double* const column = &inv_sqrt_c[c * n];
        std::fill(column, column + n, 0.0);
        for (std::size_t k = 0; k < n; ++k) {
          const double* const b_k = &B[k * n];
          const double scale_k = inverse_d[k];
          const double b_ck = b_k[c];
          for (std::size_t r = 0; r < n; ++r) column[r] += b_k[r] * scale_k * b_ck;
        }
      }
    }
    // the ends of a run
    recent[static_cast<std::size_t>((generation - 1) % flat_window)] = f_best;
    if (sigma * *std::max_element(D.begin(), D.end()) < 1e-12 && !space.any_whole) break;
    if (generation >= flat_window && std::isfinite(f_best)) {
      double high = -INFINITY;
      double low = INFINITY;
      for (double r : recent) {
        high = std::max(high, r);
        low = std::min(low, r);
      }
      for (std::size_t k = 0; k < count; ++k) {
        if (!std::isfinite(f[k])) continue;
        high = std::max(high, f[k]);
        low = std::min(low, f[k]);
      }
      if (high - low <= 1e-12 * (1.0 + std::fabs(f_best))) break;
    }
    if (generation - best_at > stall_window) break;  // no gain for many generations
  }
  return end;
}

}  // namespace

Outcome evolve(const Box& box, const Plan& plan, const BatchEvaluator& evaluate) {
  Space space;
  space.box = &box;
  space.dimension = box.lower.size();
  for (std::size_t row = 0; row < space.dimension; ++row) {
    if (!(box.upper[row] > box.lower[row])) continue;
    space.free.push_back(row);
    space.lower.push_back(box.lower[row]);
    space.span.push_back(box.upper[row] - box.lower[row]);
    space.whole.push_back(box.integer[row]);
    space.spread_floor.push_back(box.integer[row] ? 0.2 / space.span.back() : 0.0);
    space.any_whole = space.any_whole || box.integer[row];
  }
  Outcome outcome;
  const std::size_t n = space.free.size();
  if (n == 0) return outcome;  // nothing to search
  SeededStream stream(plan.seed);
  const double lambda0 = 4.0 + std::floor(3.0 * std::log(static_cast<double>(n)));
  double best_so_far = plan.best_before;
  std::vector<double> mean(n);
  for (int restart = 0; outcome.used < plan.budget && !outcome.stopped; ++restart) {
    const double lambda = lambda0 * std::pow(2.0, restart + plan.first_restart);
    if (restart > 0 && plan.budget - outcome.used < 2.0 * lambda && !outcome.runs.empty()) {
      break;  // too little left for a run of this size
    }
    if (restart == 0 && !plan.x0.empty()) {
      for (std::size_t i = 0; i < n; ++i) mean[i] = (plan.x0[space.free[i]] - space.lower[i]) / space.span[i];
    } else {
      stream.uniforms(n, mean);
    }
    const RunEnd end =
        one_run(space, mean, static_cast<std::size_t>(lambda), plan.budget - outcome.used, stream, evaluate);
    outcome.used += end.used;
    outcome.stopped = end.stopped;
    if (!std::isnan(end.best) && (std::isnan(best_so_far) || end.best < best_so_far)) best_so_far = end.best;
    outcome.runs.push_back(RunSummary{end.used, end.best, best_so_far});
    if (end.used == 0.0) break;
  }
  return outcome;
}

}  // namespace evolution
