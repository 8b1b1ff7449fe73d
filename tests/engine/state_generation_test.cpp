// State generation: the generating distribution, the redraw and rounding
// rules, fixed parameters, both modes, the sequential cursor and the cap on
// the redraw loop.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qox.h"
#include "steps/state_generation.h"
#include "test_support.h"

namespace {

using test_support::ScriptedRandom;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A generator that answers by a rule of the call number, for the long runs
// of draws that a scripted list cannot hold.
class RuleRandom {
 public:
  using Rule = double (*)(long call);
  static void use(Rule rule) {
    rule_() = rule;
    calls_() = 0;
  }
  static double next(long* /*seed*/) { return rule_()(calls_()++); }
  static long calls() { return calls_(); }

 private:
  static Rule& rule_() {
    static Rule rule = nullptr;
    return rule;
  }
  static long& calls_() {
    static long calls = 0;
    return calls;
  }
};

// The vectors of one call of generate_new_state; every parameter starts
// real, at temperature 1, with bounds [0, 1] and last value 0.5.
class GenerationFixture : public testing::Test {
 protected:
  static constexpr double kUntouched = 100.0;  // outside every bound used here

  void resize(long n) {
    n_ = n;
    minimum_.assign(n, 0.0);
    maximum_.assign(n, 1.0);
    temperature_.assign(n, 1.0);
    type_.assign(n, -1);
    last_.assign(n, 0.5);
    candidate_.assign(n, kUntouched);
  }

  // One parameter in [minimum, maximum], last at LAST, in all-parameter mode.
  void use_one_parameter(double minimum, double maximum, double last) {
    resize(1);
    options_.Sequential_Parameters = -2;
    minimum_[0] = minimum;
    maximum_[0] = maximum;
    last_[0] = last;
  }

  int generate(qox_random_generator generator = ScriptedRandom::next) {
    STATE candidate_state{123.0, candidate_.data()};
    STATE last_state{456.0, last_.data()};
    const std::vector<double> last_before = last_;
    const int result = generate_new_state(generator, &seed_, minimum_.data(), maximum_.data(), temperature_.data(),
                                          &n_, type_.data(), &candidate_state, &last_state, &options_);
    EXPECT_EQ(candidate_state.cost, 123.0) << "the candidate's cost is the caller's";
    EXPECT_EQ(last_state.cost, 456.0);
    EXPECT_EQ(last_, last_before) << "the last accepted state is only read";
    return result;
  }

  char file_name_[8] = "qox.log";
  USER_DEFINES options_ = test_support::default_options(file_name_);
  long seed_ = 0;
  long n_ = 0;
  std::vector<double> minimum_, maximum_, temperature_, last_, candidate_;
  std::vector<int> type_;
};

TEST(GeneratingDistribution, OneDrawShapedByTheTemperature) {
  struct Case {
    double uniform, temperature, expected;
  };
  const Case cases[] = {
      {0.5, 1.0, 0.0},  // the centre gives 0, with the positive sign
      {1.0, 1.0, 1.0},
      {0.0, 1.0, -1.0},
      {0.0, 0.5, -1.0},  // (3^1 - 1) * -0.5
      {0.75, 1.0, std::sqrt(2.0) - 1.0},
      {0.25, 0.25, (std::sqrt(5.0) - 1.0) * -0.25},
      {0.75, 0.25, (std::sqrt(5.0) - 1.0) * 0.25},
  };
  for (const Case& c : cases) {
    ScriptedRandom::script({c.uniform});
    long seed = 7;
    EXPECT_EQ(draw_from_generating_distribution(ScriptedRandom::next, &seed, c.temperature, 1.0 + 1.0 / c.temperature),
              c.expected)
        << "u = " << c.uniform << ", T = " << c.temperature;
    EXPECT_EQ(ScriptedRandom::calls(), 1);
    EXPECT_EQ(seed, 8) << "the caller's seed is handed to the generator";
  }
}

// One parameter in all-parameter mode: the scripted uniforms, the value the
// parameter ends with and the number of draws it took. A uniform of 0.5 makes
// the draw equal to the last accepted value, so "last" is the raw draw.
struct RoundingCase {
  const char* name;
  double minimum, maximum;
  int type;
  double last;
  std::deque<double> uniforms;
  double expected;
};

// Cases that carry their own name print it, in messages and in test names.
template <class Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.name; }

class RedrawAndRounding : public GenerationFixture, public testing::WithParamInterface<RoundingCase> {};

TEST_P(RedrawAndRounding, GivesTheExpectedValueWithTheExpectedDraws) {
  const RoundingCase& c = GetParam();
  use_one_parameter(c.minimum, c.maximum, c.last);
  type_[0] = c.type;
  ScriptedRandom::script(c.uniforms);
  EXPECT_EQ(generate(), TRUE);
  EXPECT_EQ(candidate_[0], c.expected);
  EXPECT_EQ(ScriptedRandom::calls(), static_cast<long>(c.uniforms.size()));
  EXPECT_EQ(seed_, static_cast<long>(c.uniforms.size()));
}

INSTANTIATE_TEST_SUITE_P(
    StateGeneration, RedrawAndRounding,
    testing::Values(
        RoundingCase{"CentreKeepsTheLastValue", 0.0, 10.0, -1, 4.25, {0.5}, 4.25},
        // 0 is below 0 + EPS_DOUBLE: drawn again; the second draw lands on the
        // maximum 1, which 1 - EPS_DOUBLE does not move, so it is kept.
        RoundingCase{"DrawOnZeroMinimumIsDrawnAgain", 0.0, 1.0, -1, 0.0, {0.5, 1.0}, 1.0},
        RoundingCase{"BoundOfOneSixteenthIsInside", 0.0625, 1.0, -1, 0.0625, {0.5}, 0.0625},
        RoundingCase{"RealTypeMinusTwoIsNotRounded", -5.0, 5.0, -2, 2.49, {0.5}, 2.49},
        RoundingCase{"IntegerLowDrawRaisedToMinimum", 0.0, 3.0, 1, -0.4, {0.5}, 0.0},
        RoundingCase{"IntegerHighDrawLoweredToMaximum", 0.0, 3.0, 1, 3.45, {0.5}, 3.0},
        RoundingCase{"IntegerHalfRoundsUp", 0.0, 3.0, 1, 1.5, {0.5}, 2.0},
        RoundingCase{"IntegerBelowHalfRoundsDown", 0.0, 3.0, 2, 2.49, {0.5}, 2.0},
        RoundingCase{"NegativeHalfRoundsAwayFromZero", -5.0, 5.0, 1, -1.5, {0.5}, -2.0},
        RoundingCase{"NegativeRoundsTowardNearest", -5.0, 5.0, 1, -2.4, {0.5}, -2.0},
        RoundingCase{"SmallNegativeRoundsToZero", -5.0, 5.0, 1, -0.4, {0.5}, 0.0},
        RoundingCase{"IntegerClampedToBoundThatIsNotWhole", 0.3, 4.7, 1, 4.6, {0.5}, 4.7},
        // Past the range of long the conversion gives its minimum, as the
        // hardware conversion always did; the bounds then hold it.
        RoundingCase{"IntegerBeyondTheLongRange", -1e20, 1e20, 1, 1e19, {0.5}, -9223372036854775808.0},
        RoundingCase{"IntegerBeyondTheLongRangeClamped", -1e10, 1e20, 1, 1e19, {0.5}, -1e10},
        // 3.6 lies past the widened maximum 3.5; the second draw, -4 + 3.6,
        // lies inside and rounds to 0.
        RoundingCase{"IntegerOutsideWidenedBoundsIsDrawnAgain", 0.0, 3.0, 1, 3.6, {0.5, 0.0}, 0.0}),
    case_name<RoundingCase>);

using StateGeneration = GenerationFixture;

TEST_F(StateGeneration, EachParameterDrawsAtItsOwnTemperatureAndRange) {
  resize(2);
  options_.Sequential_Parameters = -2;
  last_ = {0.0, 0.0};
  maximum_ = {1.0, 2.0};
  temperature_ = {1.0, 0.25};
  ScriptedRandom::script({0.75, 0.75});
  EXPECT_EQ(generate(), TRUE);
  EXPECT_EQ(candidate_[0], (std::sqrt(2.0) - 1.0) * 1.0 + 0.0);
  EXPECT_EQ(candidate_[1], ((std::sqrt(5.0) - 1.0) * 0.25) * 2.0 + 0.0);
}

TEST_F(StateGeneration, AllParameterModeSpendsNoDrawOnAFixedParameter) {
  resize(3);
  options_.Sequential_Parameters = -2;
  minimum_[1] = maximum_[1] = 2.0;
  last_ = {0.25, 2.0, 0.75};
  candidate_[1] = 2.0;  // the value set-up put there
  ScriptedRandom::script({0.5, 0.5});
  EXPECT_EQ(generate(), TRUE);
  EXPECT_EQ(candidate_, (std::vector<double>{0.25, 2.0, 0.75}));
  EXPECT_EQ(ScriptedRandom::calls(), 2);
  EXPECT_EQ(options_.Sequential_Parameters, -2) << "all-parameter mode leaves the cursor alone";
}

TEST_F(StateGeneration, SequentialModeCyclesFromTheUsersStartingParameter) {
  resize(3);
  options_.Sequential_Parameters = 1 - 1;  // user value 1, reset before the series
  const long expected_order[] = {1, 2, 0, 1, 2};
  for (const long expected : expected_order) {
    candidate_.assign(3, kUntouched);
    ScriptedRandom::script({0.5});
    EXPECT_EQ(generate(), TRUE);
    EXPECT_EQ(options_.Sequential_Parameters, expected);
    for (long i = 0; i < 3; ++i) {
      EXPECT_EQ(candidate_[i], i == expected ? 0.5 : kUntouched) << "slot " << i << ", cursor " << expected;
    }
    EXPECT_EQ(ScriptedRandom::calls(), 1);
  }
}

TEST_F(StateGeneration, SequentialModeEndsWithoutDrawingWhenTheLastParameterIsFixed) {
  resize(3);
  minimum_[2] = maximum_[2] = 0.0;
  options_.Sequential_Parameters = 1;
  ScriptedRandom::script({});
  EXPECT_EQ(generate(), TRUE);
  EXPECT_EQ(options_.Sequential_Parameters, 2);
  EXPECT_EQ(candidate_, std::vector<double>(3, kUntouched));

  ScriptedRandom::script({0.5});
  EXPECT_EQ(generate(), TRUE);
  EXPECT_EQ(options_.Sequential_Parameters, 0);
  EXPECT_EQ(candidate_[0], 0.5);
}

TEST_F(StateGeneration, SequentialModeSkipsAFixedParameterInsideTheRange) {
  resize(3);
  minimum_[1] = maximum_[1] = 0.0;
  options_.Sequential_Parameters = 0;
  ScriptedRandom::script({0.5});
  EXPECT_EQ(generate(), TRUE);
  EXPECT_EQ(options_.Sequential_Parameters, 2);
  EXPECT_EQ(candidate_, (std::vector<double>{kUntouched, kUntouched, 0.5}));
}

// A cost function may store any value in the cursor during a run. Values
// from -1 to n - 2 step on by one; n - 1 and everything above wrap to 0.
TEST_F(StateGeneration, SequentialCursorNeverNamesASlotPastTheArrays) {
  struct Case {
    long before, after;
  };
  const Case cases[] = {{-1, 0}, {0, 1}, {1, 2}, {2, 0}, {3, 0}, {8, 0}, {LONG_MAX, 0}};
  for (const Case& c : cases) {
    resize(3);
    options_.Sequential_Parameters = c.before;
    ScriptedRandom::script({0.5});
    EXPECT_EQ(generate(), TRUE);
    EXPECT_EQ(options_.Sequential_Parameters, c.after) << "from " << c.before;
    EXPECT_EQ(candidate_[c.after], 0.5) << "from " << c.before;
  }
}

TEST_F(StateGeneration, AnyCursorBelowMinusOneDrawsEveryParameter) {
  for (const long cursor : {-2L, -1000L, LONG_MIN}) {
    resize(2);
    options_.Sequential_Parameters = cursor;
    ScriptedRandom::script({0.5, 0.5});
    EXPECT_EQ(generate(), TRUE);
    EXPECT_EQ(candidate_, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(options_.Sequential_Parameters, cursor);
  }
}

// Inputs for which no draw can land inside the bounds: the generator gives
// up after MAXIMUM_DRAWS_PER_PARAMETER draws and leaves the slot as it was.
struct HopelessCase {
  const char* name;
  double maximum, temperature, last;
  RuleRandom::Rule rule;
};

void PrintTo(const HopelessCase& c, std::ostream* os) { *os << c.name; }

class DrawLimit : public GenerationFixture, public testing::WithParamInterface<HopelessCase> {};

TEST_P(DrawLimit, GivesUpAtTheCapLeavingTheSlot) {
  const HopelessCase& c = GetParam();
  use_one_parameter(0.0, c.maximum, c.last);
  temperature_[0] = c.temperature;
  RuleRandom::use(c.rule);
  EXPECT_EQ(generate(RuleRandom::next), FALSE);
  EXPECT_EQ(RuleRandom::calls(), MAXIMUM_DRAWS_PER_PARAMETER);
  EXPECT_EQ(candidate_[0], kUntouched);
}

INSTANTIATE_TEST_SUITE_P(
    StateGeneration, DrawLimit,
    testing::Values(
        // Not fixed (1.5e-18 >= EPS_DOUBLE) but narrower than 2 * EPS_DOUBLE.
        HopelessCase{"RangeNarrowerThanTwiceEps", 1.5e-18, 1.0, 0.0, [](long) { return 0.5; }},
        HopelessCase{"GeneratorReturnsNaN", 1.0, 1.0, 0.5, [](long) { return kNaN; }},
        // 1 + 1/T rounds to 1: every draw is the last value, which sits on 0.
        HopelessCase{"HugeTemperatureNextToABound", 1.0, 9007199254740992.0, 0.0,
                     [](long call) { return call % 2 == 0 ? 0.9 : 0.1; }}),
    case_name<HopelessCase>);

TEST_F(StateGeneration, ValueFoundOnTheLastAllowedDrawIsKept) {
  use_one_parameter(0.0, 1.0, 0.5);
  RuleRandom::use([](long call) { return call < MAXIMUM_DRAWS_PER_PARAMETER - 1 ? kNaN : 0.5; });
  EXPECT_EQ(generate(RuleRandom::next), TRUE);
  EXPECT_EQ(RuleRandom::calls(), MAXIMUM_DRAWS_PER_PARAMETER);
  EXPECT_EQ(candidate_[0], 0.5);
}

TEST_F(StateGeneration, GivingUpStopsAtOnceWithTheLaterParametersUntouched) {
  resize(3);
  options_.Sequential_Parameters = -2;
  maximum_[1] = 1.5e-18;  // no value fits
  last_[1] = 0.0;
  RuleRandom::use([](long) { return 0.5; });
  EXPECT_EQ(generate(RuleRandom::next), FALSE);
  EXPECT_EQ(RuleRandom::calls(), 1 + MAXIMUM_DRAWS_PER_PARAMETER);
  EXPECT_EQ(candidate_, (std::vector<double>{0.5, kUntouched, kUntouched}));
}

}  // namespace
