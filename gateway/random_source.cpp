#include "random_source.h"

#include <cstdint>

#include "truncation.h"

namespace {

constexpr int SHUFFLE_TABLE_SIZE = 256;
constexpr int WARM_UP_DRAWS = 1000;

// One table and one flag for the whole module.
double random_array[SHUFFLE_TABLE_SIZE];
int randflt_initial_flag = 0;

// Signed 64-bit arithmetic that wraps modulo 2^64 as two's complement:
// done in unsigned, where wrap-around is defined, and converted back.
long wrapping_multiply_add(long seed, long factor, long addend) {
  const std::uint64_t product = static_cast<std::uint64_t>(seed) * static_cast<std::uint64_t>(factor);
  return static_cast<long>(product + static_cast<std::uint64_t>(addend));
}

long wrapping_negate(long value) { return static_cast<long>(0u - static_cast<std::uint64_t>(value)); }

}  // namespace

double myrand(long* rand_seed) {
  // The step is taken modulo 2^64 and its remainder kept in 0..65535. A seed
  // of magnitude below 366399397642505 never wraps, so this is its plain
  // remainder. A larger seed may wrap to a negative dividend, whose remainder
  // would be negative: since 65536 divides 2^64, adding 65536 gives the
  // remainder of the step done without wrapping, and every draw stays in [0, 1).
  long remainder = wrapping_multiply_add(*rand_seed, 25173, 13849) % 65536;
  if (remainder < 0) remainder += 65536;
  *rand_seed = remainder;
  return static_cast<double>(*rand_seed) / 65536.0;
}

double resettable_randflt(long* rand_seed, int reset) {
  if (*rand_seed < 0) *rand_seed = wrapping_negate(*rand_seed);

  if (randflt_initial_flag == 0 || reset != 0) {
    // Fill and warm the table on a private copy, so the caller's sequence
    // starts from the very value the fill started from.
    long initial_seed = *rand_seed;
    for (int n = 0; n < SHUFFLE_TABLE_SIZE; ++n) random_array[n] = myrand(&initial_seed);
    randflt_initial_flag = 1;
    for (int n = 0; n < WARM_UP_DRAWS; ++n) randflt(&initial_seed);
    return randflt(rand_seed);
  }

  const double u = myrand(rand_seed);
  // The low 8 bits of the truncated product pick the slot; for a seed in
  // 0..65535 this is the high byte of the new seed.
  const unsigned int kranf =
      static_cast<unsigned int>(static_cast<std::uint64_t>(truncate_to_long(256.0 * u)) & 0xFFu);
  const double rranf = random_array[kranf];
  random_array[kranf] = myrand(rand_seed);
  return rranf;
}

double randflt(long* rand_seed) { return resettable_randflt(rand_seed, 0); }
