// The shuffled random source: exact sequences after a reset, the congruential
// step, the first-draw rebuild and seeds at the edges of the 64-bit range.
// Values not in the worked example below were worked out apart from this code,
// with exact integer arithmetic modulo 2^64.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "random_source.h"

namespace {

struct Draw {
  double value;
  long seed_after;
};

// Seed 696969: the reset's result, then five ordinary draws.
const std::vector<Draw> kSequenceFrom696969 = {
    {0.2300262451171875, 40679}, {0.8872528076171875, 28629}, {0.3262786865234375, 38099},
    {0.4368438720703125, 29025}, {0.9308319091796875, 11519}, {0.6346282958984375, 37677},
};

void expect_sequence_after_reset(long seed, const std::vector<Draw>& expected) {
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const double value = k == 0 ? resettable_randflt(&seed, 1) : randflt(&seed);
    EXPECT_EQ(value, expected[k].value) << "draw " << k;
    EXPECT_EQ(seed, expected[k].seed_after) << "draw " << k;
  }
}

class SameSequenceAsSeed696969 : public testing::TestWithParam<long> {};

TEST_P(SameSequenceAsSeed696969, ResetAndFiveDraws) { expect_sequence_after_reset(GetParam(), kSequenceFrom696969); }

// 41609 is 696969 modulo 65536; a negative seed is negated first.
INSTANTIATE_TEST_SUITE_P(RandomSource, SameSequenceAsSeed696969, testing::Values(696969L, 41609L, -696969L));

struct Step {
  long seed_before;
  long seed_after;
  double result;
};

TEST(RandomSource, CongruentialStepKeepsTheRemainderOfTheWrappedDividendInRange) {
  const Step steps[] = {
      // The first three steps of the table fill from 696969.
      {696969, 40854, 0.623382568359375},
      {40854, 40679, 0.6207122802734375},
      {40679, 26316, 0.40155029296875},
      // Seed 0 is valid.
      {0, 13849, 13849.0 / 65536.0},
      // 25173 * 2^62 wraps to 2^62, a multiple of 65536.
      {4611686018427387904L, 13849, 13849.0 / 65536.0},
      // 25173 * 3 * 2^61 wraps to a negative product; -51687 + 65536 is the
      // remainder of the unwrapped 25173 * 3 * 2^61 + 13849.
      {6917529027641081856L, 13849, 13849.0 / 65536.0},
      {LONG_MIN, 13849, 13849.0 / 65536.0},
      // The last seed below 366399397642505 does not wrap; the next ones do,
      // and their wrapped remainders (-49130, -23957) were negative.
      {366399397642504L, 56769, 56769.0 / 65536.0},
      {366399397642505L, 16406, 16406.0 / 65536.0},
      {366399397642506L, 41579, 41579.0 / 65536.0},
      {LONG_MAX, 54212, 54212.0 / 65536.0},
      // A negative seed never reaches the step from randflt; on its own it
      // also gives a remainder in range (-16794 + 65536).
      {-51687, 48742, 48742.0 / 65536.0},
  };
  for (const Step& step : steps) {
    long seed = step.seed_before;
    EXPECT_EQ(myrand(&seed), step.result) << "from " << step.seed_before;
    EXPECT_EQ(seed, step.seed_after) << "from " << step.seed_before;
  }
}

TEST(RandomSource, FirstDrawAfterLoadFillsTheTableWithoutAReset) {
  long seed = 696969;
  EXPECT_EQ(randflt(&seed), 0.2300262451171875);
  EXPECT_EQ(seed, 40679);
  EXPECT_EQ(randflt(&seed), 0.8872528076171875);
  EXPECT_EQ(seed, 28629);
}

TEST(RandomSource, ResetRebuildsTheTableAfterOtherDraws) {
  long other = 12345;
  for (int k = 0; k < 50; ++k) randflt(&other);
  expect_sequence_after_reset(696969, kSequenceFrom696969);
  // A second reset discards the shuffled table and starts over.
  expect_sequence_after_reset(696969, kSequenceFrom696969);
}

TEST(RandomSource, SeedZeroGivesAFixedSequence) {
  expect_sequence_after_reset(0, {{0.06866455078125, 48742},
                                  {0.692291259765625, 17180},
                                  {0.743743896484375, 61346},
                                  {0.957244873046875, 31096}});
}

TEST(RandomSource, MinimumSeedGivesTheSequenceOfSeedZero) {
  // -2^63 has no positive counterpart and stays negative when negated; it is
  // a multiple of 65536, so its first step lands where seed 0's does.
  expect_sequence_after_reset(LONG_MIN, {{0.06866455078125, 48742},
                                         {0.692291259765625, 17180},
                                         {0.743743896484375, 61346},
                                         {0.957244873046875, 31096}});
}

TEST(RandomSource, SeedsThatOverflowTheProductWrapAround) {
  expect_sequence_after_reset(4611686018427400249L, {{0.2411956787109375, 11031},
                                                      {0.3255462646484375, 42629},
                                                      {0.2679901123046875, 49667},
                                                      {0.7227935791015625, 33041}});
  // A multiple of 65536 whose product wraps negative: the sequence of seed 0.
  expect_sequence_after_reset(6917529027641081856L, {{0.06866455078125, 48742}, {0.692291259765625, 17180}});
}

// Every seed gives the sequence of its magnitude modulo 65536 (-2^63 that of
// 0), and every draw, of the table fill and after it, lies in [0, 1). The
// seeds are those next to the first one whose first step wraps, the extremes
// of the long range, and large seeds whose draws were negative before.
TEST(RandomSource, EverySeedDrawsInTheUnitIntervalWithTheSequenceOfItsResidue) {
  const long seeds[] = {366399397642504L, 366399397642505L, 366399397642506L, -366399397642505L,
                        9000000000000000000L,  LONG_MAX,        LONG_MIN + 1,     LONG_MIN,
                        6917529027641081856L};
  constexpr int kDraws = 3000;
  for (const long seed : seeds) {
    const unsigned long magnitude =
        seed < 0 ? 0ul - static_cast<unsigned long>(seed) : static_cast<unsigned long>(seed);
    long residue_seed = static_cast<long>(magnitude % 65536ul);
    std::vector<double> expected;
    for (int k = 0; k < kDraws; ++k) {
      expected.push_back(k == 0 ? resettable_randflt(&residue_seed, 1) : randflt(&residue_seed));
    }
    // The one table is shared, so the large seed's sequence follows its own reset.
    long large_seed = seed;
    for (int k = 0; k < kDraws; ++k) {
      const double value = k == 0 ? resettable_randflt(&large_seed, 1) : randflt(&large_seed);
      ASSERT_GE(value, 0.0) << "seed " << seed << ", draw " << k;
      ASSERT_LT(value, 1.0) << "seed " << seed << ", draw " << k;
      ASSERT_EQ(value, expected[k]) << "seed " << seed << ", draw " << k;
    }
    EXPECT_EQ(large_seed, residue_seed) << seed;
  }
}

// The reset of every seed residue gives the sequence of the plain
// definition: the table filled by 256 steps from the seed, then 1000 draws
// of its own, each step taken as (25173 s + 13849) mod 65536 and every slot
// picked as the truncated 256 times the draw. 300 draws after the reset
// reach slots that the warm-up left at every stage.
TEST(RandomSource, EveryResidueResetsAsThePlainDefinition) {
  auto plain_step = [](long& s) {
    s = (25173 * s + 13849) % 65536;
    return static_cast<double>(s) / 65536.0;
  };
  auto plain_draw = [&](long& s, double (&table)[256]) {
    const int slot = static_cast<int>(256.0 * plain_step(s));
    const double value = table[slot];
    table[slot] = plain_step(s);
    return value;
  };
  constexpr int kDraws = 300;
  for (long residue = 0; residue < 65536; ++residue) {
    double table[256];
    long fill = residue;
    for (double& slot : table) slot = plain_step(fill);
    for (int k = 0; k < 1000; ++k) plain_draw(fill, table);
    long plain = residue;
    long seed = residue;
    for (int k = 0; k < kDraws; ++k) {
      const double expected = plain_draw(plain, table);
      const double value = k == 0 ? resettable_randflt(&seed, 1) : randflt(&seed);
      ASSERT_EQ(value, expected) << "seed " << residue << ", draw " << k;
      ASSERT_EQ(seed, plain) << "seed " << residue << ", draw " << k;
    }
  }
}

// 327680000041609 = 5000000000 * 65536 + 41609: congruent to 696969 modulo
// 65536, and 25173 * s + 13849 stays below 2^63, so only the first step sees
// the large value.
INSTANTIATE_TEST_SUITE_P(RandomSourceLargeSeed, SameSequenceAsSeed696969, testing::Values(327680000041609L));

}  // namespace
