// The eigendecomposition of the evolution phase's covariance
// (symmetric_eigen.h): Householder reduction to a tridiagonal matrix, whose
// reflections are gathered into the orthogonal matrix, then the implicit QL
// iteration with Wilkinson's shift, whose rotations turn that matrix into
// the eigenvectors. Matrices are column-major.
#include "symmetric_eigen.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace evolution {
namespace {

class Square {
 public:
  Square(std::size_t n, std::vector<double>& m) : n_(n), m_(m) {}
  double& operator()(std::size_t r, std::size_t c) { return m_[r + c * n_]; }

 private:
  std::size_t n_;
  std::vector<double>& m_;
};

// Reduces the symmetric matrix held in v to tridiagonal form: d gets the
// diagonal, e the subdiagonal (e[i] couples rows i - 1 and i; e[0] is 0),
// and v the orthogonal matrix Q of the reduction, A = Q T Q'.
void tridiagonalize(std::size_t n, std::vector<double>& v_data, std::vector<double>& d, std::vector<double>& e) {
  Square v(n, v_data);
  for (std::size_t j = 0; j < n; ++j) d[j] = v(n - 1, j);
  for (std::size_t i = n - 1; i > 0; --i) {
    // the Householder reflection that clears row i left of its subdiagonal
    double scale = 0.0;
    double h = 0.0;
    for (std::size_t k = 0; k < i; ++k) scale += std::fabs(d[k]);
    if (scale == 0.0) {
      e[i] = d[i - 1];
      for (std::size_t j = 0; j < i; ++j) {
        d[j] = v(i - 1, j);
        v(i, j) = 0.0;
        v(j, i) = 0.0;
      }
    } else {
      for (std::size_t k = 0; k < i; ++k) {
        d[k] /= scale;
        h += d[k] * d[k];
      }
      double f = d[i - 1];
      double g = std::sqrt(h);
      if (f > 0.0) g = -g;
      e[i] = scale * g;
      h -= f * g;
      d[i - 1] = f - g;
      for (std::size_t j = 0; j < i; ++j) e[j] = 0.0;
      // the product of the remaining block with the reflection's vector
      for (std::size_t j = 0; j < i; ++j) {
        f = d[j];
        v(j, i) = f;
        g = e[j] + v(j, j) * f;
        for (std::size_t k = j + 1; k < i; ++k) {
          g += v(k, j) * d[k];
          e[k] += v(k, j) * f;
        }
        e[j] = g;
      }
      f = 0.0;
      for (std::size_t j = 0; j < i; ++j) {
        e[j] /= h;
        f += e[j] * d[j];
      }
      const double hh = f / (h + h);
      for (std::size_t j = 0; j < i; ++j) e[j] -= hh * d[j];
      // the two-sided update of the block, its lower triangle
      for (std::size_t j = 0; j < i; ++j) {
        f = d[j];
        g = e[j];
        for (std::size_t k = j; k < i; ++k) v(k, j) -= f * e[k] + g * d[k];
        d[j] = v(i - 1, j);
        v(i, j) = 0.0;
      }
    }
    d[i] = h;
  }
  // gather the reflections into Q
  for (std::size_t i = 0; i + 1 < n; ++i) {
    v(n - 1, i) = v(i, i);
    v(i, i) = 1.0;
    const double h = d[i + 1];
    if (h != 0.0) {
      for (std::size_t k = 0; k <= i; ++k) d[k] = v(k, i + 1) / h;
      for (std::size_t j = 0; j <= i; ++j) {
        double g = 0.0;
        for (std::size_t k = 0; k <= i; ++k) g += v(k, i + 1) * v(k, j);
        for (std::size_t k = 0; k <= i; ++k) v(k, j) -= g * d[k];
      }
    }
    for (std::size_t k = 0; k <= i; ++k) v(k, i + 1) = 0.0;
  }
  for (std::size_t j = 0; j < n; ++j) {
    d[j] = v(n - 1, j);
    v(n - 1, j) = 0.0;
  }
  v(n - 1, n - 1) = 1.0;
  e[0] = 0.0;
}

// Diagonalizes the tridiagonal matrix (d, e) by implicit QL steps, applying
// every rotation to the columns of v; d gets the eigenvalues. Returns false
// when an eigenvalue has not settled within a generous count of steps (a
// matrix with NaN or Inf in it).
bool diagonalize(std::size_t n, std::vector<double>& d, std::vector<double>& e, std::vector<double>& v_data) {
  Square v(n, v_data);
  for (std::size_t i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0;
  const double eps = std::ldexp(1.0, -52);
  double f = 0.0;
  double largest = 0.0;
  for (std::size_t l = 0; l < n; ++l) {
    largest = std::max(largest, std::fabs(d[l]) + std::fabs(e[l]));
    // the first negligible subdiagonal entry at or after l splits the matrix
    std::size_t m = l;
    while (m < n - 1 && !(std::fabs(e[m]) <= eps * largest)) ++m;
    int steps = 0;
    while (m > l && !(std::fabs(e[l]) <= eps * largest)) {
      if (++steps > 60) return false;
      // the shift from the leading 2 x 2 block
      double g = d[l];
      double p = (d[l + 1] - g) / (2.0 * e[l]);
      double r = std::hypot(p, 1.0);
      if (p < 0.0) r = -r;
      d[l] = e[l] / (p + r);
      d[l + 1] = e[l] * (p + r);
      const double dl1 = d[l + 1];
      double h = g - d[l];
      for (std::size_t i = l + 2; i < n; ++i) d[i] -= h;
      f += h;
      // the QL step as a chase of rotations from m up to l
      p = d[m];
      double c = 1.0;
      double c2 = c;
      double c3 = c;
      const double el1 = e[l + 1];
      double s = 0.0;
      double s2 = 0.0;
      for (std::size_t i = m; i-- > l;) {
        c3 = c2;
        c2 = c;
        s2 = s;
        g = c * e[i];
        h = c * p;
        r = std::hypot(p, e[i]);
        e[i + 1] = s * r;
        s = e[i] / r;
        c = p / r;
        p = c * d[i] - s * g;
        d[i + 1] = h + s * (c * g + s * d[i]);
        for (std::size_t k = 0; k < n; ++k) {
          h = v(k, i + 1);
          v(k, i + 1) = s * v(k, i) + c * h;
          v(k, i) = c * v(k, i) - s * h;
        }
      }
      p = -s * s2 * c3 * el1 * e[l] / dl1;
      e[l] = s * p;
      d[l] = c * p;
    }
    d[l] += f;
    e[l] = 0.0;
  }
  return true;
}

}  // namespace

bool symmetric_eigen(std::size_t n, const std::vector<double>& a, std::vector<double>& values,
                     std::vector<double>& vectors) {
  values.assign(n, 0.0);
  vectors.assign(n * n, 0.0);
  if (n == 0) return true;
  std::vector<double> v = a;
  std::vector<double> d(n, 0.0), e(n, 0.0);
  tridiagonalize(n, v, d, e);
  if (!diagonalize(n, d, e, v)) return false;
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&d](std::size_t i, std::size_t j) { return d[i] < d[j]; });
  for (std::size_t k = 0; k < n; ++k) {
    values[k] = d[order[k]];
    std::copy_n(v.begin() + order[k] * n, n, vectors.begin() + k * n);
  }
  return true;
}

}  // namespace evolution
