// The seeded random source of the evolution phase (seeded_stream.h).
#include "seeded_stream.h"

#include <cmath>

namespace evolution {
namespace {

// Each modulus is below 2^31 and each multiplier below 2^16, so state times multiplier stays below
// 2^47 and fits a 64-bit integer.
constexpr std::int64_t MODULUS_1 = 2147483563;
constexpr std::int64_t MODULUS_2 = 2147483399;
constexpr std::int64_t MULTIPLIER_1 = 40014;
constexpr std::int64_t MULTIPLIER_2 = 40692;
constexpr double SEED_RANGE = 4503599627370496.0;  // 2^52
constexpr double NEGATIVE_SEED_SHIFT = 104729.0;
const double TWO_PI = 2.0 * 3.141592653589793;

}  // namespace

SeededStream::SeededStream(double seed) {
  // Every value below stays under 2^53: the double arithmetic is exact.
  const double s = std::fmod(std::floor(std::fabs(seed)), SEED_RANGE) + (seed < 0.0 ? NEGATIVE_SEED_SHIFT : 0.0);
  // The remainder plus 1 lies in 1..2147483562; a state of 0 would stay 0 under multiplication.
  state1_ = static_cast<std::int64_t>(std::fmod(s, 2147483562.0)) + 1;
  // Mixing in the quotient separates seeds that share state1_: seeds 0 and 2147483562 both give
  // state1_ = 1, but state2_ is 1 and 69234.
  state2_ = static_cast<std::int64_t>(std::fmod(std::floor(s / 2147483562.0) * 69069.0 + s, 2147483398.0)) + 1;
}

double SeededStream::next_uniform() {
  state1_ = state1_ * MULTIPLIER_1 % MODULUS_1;
  state2_ = state2_ * MULTIPLIER_2 % MODULUS_2;
  std::int64_t z = (state1_ - state2_) % 2147483562;
  if (z < 0) z += 2147483562;
  // With 0 mapped to the top value, z lies in 1..2147483562, so the quotient is never 0 or 1 and
  // the logarithm in normals stays finite.
  if (z == 0) z = 2147483562;
  return static_cast<double>(z) / 2147483563.0;
}

void SeededStream::uniforms(std::size_t count, std::vector<double>& out) {
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = next_uniform();
}

void SeededStream::normals(std::size_t count, std::vector<double>& out) {
  const std::size_t pairs = (count + 1) / 2;
  // An odd count still uses whole pairs: count 3 takes four uniforms.
  uniforms(2 * pairs, scratch_);
  out.resize(count);
  for (std::size_t i = 0; i < pairs; ++i) {
    const double radius = std::sqrt(-2.0 * std::log(scratch_[i]));
    const double angle = TWO_PI * scratch_[pairs + i];
    out[i] = radius * std::cos(angle);
    if (pairs + i < count) out[pairs + i] = radius * std::sin(angle);
  }
}

}  // namespace evolution
