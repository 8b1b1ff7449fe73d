// The evolution phase's strategy and its random source, on their own: the
// draws of the source, the eigendecomposition, and the strategy on problems
// with a known minimum through an evaluator that records every point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "evolution_strategy.h"
#include "seeded_stream.h"
#include "symmetric_eigen.h"

namespace {

using evolution::Box;
using evolution::Outcome;
using evolution::Plan;
using evolution::SeededStream;

// The draws the front end's own source made before the phase moved into the
// module (printed with 17 digits): the port must give them bit for bit.
TEST(SeededStream, GivesTheReferenceDrawsBitForBit) {
  struct Request {
    bool normal;
    std::size_t count;
  };
  struct Case {
    double seed;
    std::vector<Request> requests;
    std::vector<double> expected;  // the draws of all requests in order
  };
  const std::vector<Case> cases = {
      {696969,
       {{false, 4}, {true, 5}, {true, 4}},
       {0.77995277815311503, 0.90799693771625856, 0.812178323993067, 0.62063831172616057, -1.6073072211411963,
        1.3529016827765263, 0.69263160075232377, 0.64871431968951965, -0.847584416855657, -0.7482175273663102,
        0.14025388498279376, -0.59100253130727476, -0.32187109064161462}},
      // a negative seed and a fractional part
      {-3.7, {{false, 3}}, {0.96693379161384529, 0.35861982660493125, 0.92504683631890505}},
      // a seed beyond 2^52 is taken modulo 2^52
      {std::ldexp(1.0, 60) + 12345.0 * 1024.0, {{false, 2}}, {0.0088971754332352014, 0.78411370872038666}},
  };
  for (const Case& c : cases) {
    SeededStream stream(c.seed);
    std::vector<double> all, draws;
    for (const Request& request : c.requests) {
      if (request.normal) {
        stream.normals(request.count, draws);
      } else {
        stream.uniforms(request.count, draws);
      }
      all.insert(all.end(), draws.begin(), draws.end());
    }
    ASSERT_EQ(all.size(), c.expected.size()) << "seed " << c.seed;
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], c.expected[i]) << "seed " << c.seed << " draw " << i;
  }
  // far into a stream
  SeededStream stream(7);
  std::vector<double> draws;
  stream.uniforms(100000, draws);
  EXPECT_EQ(draws[99998], 0.75572257453408964);
  EXPECT_EQ(draws[99999], 0.14570660953645678);
}

TEST(SeededStream, DrawsAreUniformAndNormal) {
  SeededStream stream(3);
  std::vector<double> z;
  stream.normals(200000, z);
  double sum = 0.0, squares = 0.0;
  for (double v : z) {
    sum += v;
    squares += v * v;
  }
  EXPECT_NEAR(sum / z.size(), 0.0, 0.01);
  EXPECT_NEAR(squares / z.size(), 1.0, 0.01);
  std::vector<double> u;
  stream.uniforms(200000, u);
  std::vector<int> bins(10, 0);
  for (double v : u) {
    ASSERT_TRUE(v > 0.0 && v < 1.0);
    ++bins[static_cast<std::size_t>(v * 10)];
  }
  for (int b : bins) EXPECT_NEAR(b, 20000, 600);
}

TEST(SymmetricEigen, DecomposesIllConditionedMatrices) {
  for (std::size_t n : {1u, 2u, 5u, 12u, 30u}) {
    // Q diag(d) Q' with Q from Householder reflections and d over 12 decades
    std::vector<double> q(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) q[i + i * n] = 1.0;
    for (std::size_t h = 0; h < n; ++h) {
      std::vector<double> v(n);
      double norm2 = 0.0;
      for (std::size_t i = 0; i < n; ++i) norm2 += (v[i] = std::sin(1.0 + i + 7.0 * h));
      norm2 = 0.0;
      for (double vi : v) norm2 += vi * vi;
      for (std::size_t c = 0; c < n; ++c) {
        double dot = 0.0;
        for (std::size_t i = 0; i < n; ++i) dot += v[i] * q[i + c * n];
        for (std::size_t i = 0; i < n; ++i) q[i + c * n] -= 2.0 * v[i] * dot / norm2;
      }
    }
    std::vector<double> d(n), a(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) d[i] = std::pow(10.0, n == 1 ? 0.0 : 12.0 * ((i * 7) % n) / (n - 1.0));
    for (std::size_t c = 0; c < n; ++c) {
      for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t k = 0; k < n; ++k) a[r + c * n] += q[r + k * n] * d[k] * q[c + k * n];
      }
    }
    std::vector<double> values, vectors;
    ASSERT_TRUE(evolution::symmetric_eigen(n, a, values, vectors));
    ASSERT_EQ(values.size(), n);
    for (std::size_t i = 1; i < n; ++i) EXPECT_LE(values[i - 1], values[i]) << "n " << n;
    double largest = 0.0;
    for (double di : d) largest = std::max(largest, di);
    for (std::size_t i = 0; i < n; ++i) {
      // each pair an eigenpair: A v = lambda v, v of unit length
      double residual = 0.0, length = 0.0;
      for (std::size_t r = 0; r < n; ++r) {
        double av = 0.0;
        for (std::size_t k = 0; k < n; ++k) av += a[r + k * n] * vectors[k + i * n];
        residual = std::max(residual, std::fabs(av - values[i] * vectors[r + i * n]));
        length += vectors[r + i * n] * vectors[r + i * n];
      }
      EXPECT_LT(residual, 1e-13 * largest) << "n " << n << " pair " << i;
      EXPECT_NEAR(length, 1.0, 1e-14) << "n " << n << " pair " << i;
    }
    // the small eigenvalues to their own precision, as the ends of a run judge them
    std::vector<double> sorted = d;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(values[0], sorted[0], 1e-3 * sorted[0]) << "n " << n;
  }
}

// Matrices the reduction meets at the ends of a run: a diagonal one (every
// reflection empty), repeated eigenvalues, a zero matrix; and a matrix with
// a NaN, which must be reported rather than loop.
TEST(SymmetricEigen, HandlesDiagonalRepeatedAndBrokenMatrices) {
  struct Case {
    std::size_t n;
    std::vector<double> a;       // column-major
    std::vector<double> values;  // expected, ascending
  };
  const std::vector<Case> cases = {
      {3, {3, 0, 0, 0, 1, 0, 0, 0, 2}, {1, 2, 3}},
      {3, {2, 1, 1, 1, 2, 1, 1, 1, 2}, {1, 1, 4}},  // J + I
      {2, {0, 0, 0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<double> values, vectors;
    ASSERT_TRUE(evolution::symmetric_eigen(c.n, c.a, values, vectors));
    for (std::size_t i = 0; i < c.n; ++i) EXPECT_NEAR(values[i], c.values[i], 1e-14) << "n " << c.n << " value " << i;
    // the vectors orthonormal
    for (std::size_t i = 0; i < c.n; ++i) {
      for (std::size_t j = 0; j < c.n; ++j) {
        double dot = 0.0;
        for (std::size_t r = 0; r < c.n; ++r) dot += vectors[r + i * c.n] * vectors[r + j * c.n];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-14) << "n " << c.n << " pair " << i << ", " << j;
      }
    }
  }
  std::vector<double> broken = {1, 0.5, 0.5, NAN}, values, vectors;
  EXPECT_FALSE(evolution::symmetric_eigen(2, broken, values, vectors) &&
               std::isfinite(values[0]) && std::isfinite(values[1]));
}

// An evaluator that records every point and can stop after a number of
// evaluations.
struct Recorder {
  double (*cost)(const std::vector<double>&);
  std::size_t dimension;
  std::size_t stop_after = static_cast<std::size_t>(-1);
  std::vector<std::vector<double>> points = {};
  double best = INFINITY;
  std::vector<double> best_x = {};

  evolution::BatchEvaluator evaluator() {
    return [this](const double* x, std::size_t count, double* costs) {
      std::size_t k = 0;
      for (; k < count && points.size() < stop_after; ++k) {
        points.emplace_back(x + k * dimension, x + (k + 1) * dimension);
        costs[k] = cost(points.back());
        if (costs[k] < best) {
          best = costs[k];
          best_x = points.back();
        }
      }
      return k;
    };
  }
};

double sphere(const std::vector<double>& x) {
  double s = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) s += (x[i] - 0.1 * i) * (x[i] - 0.1 * i);
  return s;
}

// a quadratic with axes over six decades, turned away from the coordinates
double rotated_ellipsoid(const std::vector<double>& x) {
  const std::size_t n = x.size();
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double turned = 0.0;
    for (std::size_t j = 0; j < n; ++j) turned += std::cos(1.0 + i * n + j * 0.7) * (x[j] - 0.3);
    s += std::pow(10.0, 6.0 * i / (n - 1.0)) * turned * turned;
  }
  return s;
}

// integers at 7 and -3, the reals at 0.25 from them; an invalid half
double mixed(const std::vector<double>& x) {
  if (x[3] > 1.5) return INFINITY;
  return (x[0] - 7) * (x[0] - 7) + (x[1] + 3) * (x[1] + 3) + (x[2] - 0.25 * x[0]) * (x[2] - 0.25 * x[0]) +
         (x[3] - 1.0) * (x[3] - 1.0);
}

Box box_of(std::size_t n, double lower, double upper) {
  Box box;
  box.lower.assign(n, lower);
  box.upper.assign(n, upper);
  box.integer.assign(n, false);
  return box;
}

TEST(Evolve, SolvesTheSphereAndARotatedEllipsoid) {
  struct Case {
    const char* name;
    double (*cost)(const std::vector<double>&);
    std::size_t n;
    double budget;
    double good;
  };
  for (const Case& c : {Case{"sphere", sphere, 5, 4000, 1e-10}, Case{"rotated ellipsoid", rotated_ellipsoid, 8, 12000, 1e-8}}) {
    Recorder recorder{c.cost, c.n};
    Plan plan;
    plan.budget = c.budget;
    plan.seed = 5;
    const Box box = box_of(c.n, -2, 2);
    const Outcome outcome = evolution::evolve(box, plan, recorder.evaluator());
    EXPECT_LT(recorder.best, c.good) << c.name;
    EXPECT_EQ(outcome.used, static_cast<double>(recorder.points.size())) << c.name;
    EXPECT_FALSE(outcome.stopped) << c.name;
    double sum = 0.0, lowest = INFINITY;
    for (const evolution::RunSummary& run : outcome.runs) {
      sum += run.evaluations;
      lowest = std::min(lowest, run.best);
    }
    EXPECT_EQ(sum, outcome.used) << c.name << ": the runs' evaluations add up";
    EXPECT_EQ(lowest, recorder.best) << c.name;
    EXPECT_EQ(outcome.runs.back().best_so_far, recorder.best) << c.name;
  }
}

TEST(Evolve, KeepsBoundsIntegersAndFixedVariables) {
  Box box;
  box.lower = {-20, -20, -20, -4, 2};
  box.upper = {20, 20, 20, 4, 2};  // the last variable is fixed
  box.integer = {true, true, false, false, false};
  Recorder recorder{mixed, 5};
  Plan plan;
  plan.budget = 6000;
  plan.seed = 11;
  plan.x0 = {0, 0, 0, 0, 2};
  evolution::evolve(box, plan, recorder.evaluator());
  for (const std::vector<double>& x : recorder.points) {
    for (std::size_t i = 0; i < 5; ++i) ASSERT_TRUE(x[i] >= box.lower[i] && x[i] <= box.upper[i]);
    ASSERT_EQ(x[0], std::round(x[0]));
    ASSERT_EQ(x[1], std::round(x[1]));
  }
  ASSERT_EQ(recorder.best_x.size(), 5u);
  EXPECT_EQ(recorder.best_x[0], 7.0);
  EXPECT_EQ(recorder.best_x[1], -3.0);
  EXPECT_NEAR(recorder.best_x[2], 1.75, 1e-5);
  EXPECT_NEAR(recorder.best_x[3], 1.0, 1e-5);
}

TEST(Evolve, TheBudgetAndAStopAreHardCaps) {
  for (double budget : {0.0, 1.0, 2.0, 5.0, 17.0, 100.0, 1234.0}) {
    Recorder recorder{rotated_ellipsoid, 8};
    Plan plan;
    plan.budget = budget;
    plan.seed = 3;
    const Outcome outcome = evolution::evolve(box_of(8, -2, 2), plan, recorder.evaluator());
    EXPECT_LE(recorder.points.size(), budget) << "budget " << budget;
    EXPECT_EQ(outcome.used, static_cast<double>(recorder.points.size())) << "budget " << budget;
    EXPECT_FALSE(outcome.stopped);
  }
  // an evaluator that stops mid-batch, at the end of a batch (the next batch
  // sees the stop), and at the first point
  for (std::size_t cap : {0u, 3u, 11u, 40u, 333u}) {
    Recorder recorder{rotated_ellipsoid, 8};
    recorder.stop_after = cap;
    Plan plan;
    plan.budget = 5000;
    plan.seed = 3;
    const Outcome outcome = evolution::evolve(box_of(8, -2, 2), plan, recorder.evaluator());
    EXPECT_EQ(recorder.points.size(), cap);
    EXPECT_EQ(outcome.used, static_cast<double>(cap)) << "cap " << cap;
    EXPECT_TRUE(outcome.stopped) << "cap " << cap;
    ASSERT_FALSE(outcome.runs.empty());
    // the stopped batch is left to the evaluator's own best
    const double run_best = outcome.runs.back().best;
    EXPECT_TRUE(std::isnan(run_best) || run_best >= recorder.best) << "cap " << cap;
  }
}

TEST(Evolve, TheSameSeedGivesTheSamePoints) {
  auto run = [](double seed) {
    Recorder recorder{mixed, 5};
    Box box;
    box.lower = {-20, -20, -20, -4, 2};
    box.upper = {20, 20, 20, 4, 2};
    box.integer = {true, true, false, false, false};
    Plan plan;
    plan.budget = 3000;
    plan.seed = seed;
    plan.first_restart = 1;
    evolution::evolve(box, plan, recorder.evaluator());
    return recorder.points;
  };
  const auto first = run(21);
  EXPECT_EQ(first, run(21));
  EXPECT_NE(first, run(22));
}

}  // namespace
