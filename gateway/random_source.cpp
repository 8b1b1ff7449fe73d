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

// One congruential step of a seed in 0..65535, as myrand takes it: the
// product never wraps, so the remainder is the low 16 bits.
constexpr std::uint32_t step(std::uint32_t seed) { return (seed * 25173u + 13849u) & 0xFFFFu; }
// Two steps at once: 25173^2 and 25173 * 13849 + 13849 modulo 2^16.
constexpr std::uint32_t MULTIPLIER_TWICE = (25173u * 25173u) & 0xFFFFu;
constexpr std::uint32_t ADDEND_TWICE = (25173u * 13849u + 13849u) & 0xFFFFu;
constexpr std::uint32_t double_step(std::uint32_t seed) { return (seed * MULTIPLIER_TWICE + ADDEND_TWICE) & 0xFFFFu; }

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

namespace {

// Fills and warms the table on a private copy of the seed, so that the
// caller's sequence starts from the very value the fill started from. After
// its first step every seed lies in 0..65535, where a draw's slot, the
// truncated 256 * seed / 65536, is seed / 256. Each warm-up draw takes two
// steps: the first picks the slot, the second refills it; the seed goes
// through both in one step of its own, so the refills do not wait on the
// slots.
void fill_and_warm_table(long seed) {
  random_array[0] = myrand(&seed);
  std::uint32_t current = static_cast<std::uint32_t>(seed);
  for (int n = 1; n < SHUFFLE_TABLE_SIZE; ++n) {
    current = step(current);
    random_array[n] = static_cast<double>(current) / 65536.0;
  }
  for (int n = 0; n < WARM_UP_DRAWS; ++n) {
    const std::uint32_t slot = step(current) >> 8;
    current = double_step(current);
    random_array[slot] = static_cast<double>(current) / 65536.0;
  }
}

}  // namespace

double resettable_randflt(long* rand_seed, int reset) {
  if (*rand_seed < 0) *rand_seed = wrapping_negate(*rand_seed);

  if (randflt_initial_flag == 0 || reset != 0) {
    fill_and_warm_table(*rand_seed);
    randflt_initial_flag = 1;
    return randflt(rand_seed);
  }

  if (*rand_seed >= 0 && *rand_seed <= 0xFFFF) {
    // After its first step every seed lies here, where a step is the low
    // 16 bits of seed * 25173 + 13849 and the draw's slot is the high byte
    // of the stepped seed: the same draw as below, without the division
    // and the truncation.
    const std::uint32_t picked = step(static_cast<std::uint32_t>(*rand_seed));
    const std::uint32_t refill = step(picked);
    const unsigned int slot = picked >> 8;
    const double rranf = random_array[slot];
    random_array[slot] = static_cast<double>(refill) / 65536.0;
    *rand_seed = static_cast<long>(refill);
    return rranf;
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
