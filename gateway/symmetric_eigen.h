// The eigendecomposition of a symmetric matrix, in plain C++ so that the
// evolution phase draws the same points on every host.
#ifndef VORLIN_GATEWAY_SYMMETRIC_EIGEN_H
#define VORLIN_GATEWAY_SYMMETRIC_EIGEN_H

#include <cstddef>
#include <vector>

namespace evolution {

// The eigendecomposition of the symmetric n x n matrix a (column-major; its
// lower triangle is read): the eigenvalues ascending, and the eigenvectors
// as the columns of vectors in the same order. About 9 n^3 operations, a
// few times fewer than rotating the matrix to diagonal form. Returns false
// when the iteration does not settle (a matrix with NaN or Inf entries);
// values and vectors are then of no use.
bool symmetric_eigen(std::size_t n, const std::vector<double>& a, std::vector<double>& values,
                     std::vector<double>& vectors);

}  // namespace evolution

#endif
