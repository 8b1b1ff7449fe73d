// The "set" and "reset" commands: the listing, single options, the
// converters and every error of the option table.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "gateway_state.h"
#include "gateway_test_support.h"

namespace gateway_test {
namespace {

using substitute_host::make_complex;
using substitute_host::make_double;
using substitute_host::make_int32;
using substitute_host::make_logical;
using substitute_host::printed_text;

// The listing right after the first call, with the defaults of the table.
const char* const default_listing =
    "  rand_seed = 696969\n"
    "  test_in_cost_func = 0\n"
    "  use_rejected_cost = 0\n"
    "  qox_out_file = 'qox.log'\n"
    "  limit_acceptances = 1000\n"
    "  limit_generated = 99999\n"
    "  limit_invalid = 1000\n"
    "  accepted_to_generated_ratio = 0.0001\n"
    "  cost_precision = 1e-18\n"
    "  maximum_cost_repeat = 5\n"
    "  number_cost_samples = 5\n"
    "  temperature_ratio_scale = 1e-05\n"
    "  cost_parameter_scale_ratio = 1\n"
    "  temperature_anneal_scale = 100\n"
    "  include_integer_parameters = 0\n"
    "  user_initial_parameters = 0\n"
    "  sequential_parameters = -1\n"
    "  initial_parameter_temperature = 1\n"
    "  acceptance_frequency_modulus = 100\n"
    "  generated_frequency_modulus = 10000\n"
    "  reanneal_cost = 1\n"
    "  reanneal_parameters = 1\n"
    "  delta_x = 0.001\n";

using OptionTableTest = GatewayTest;

TEST_F(OptionTableTest, ListingAfterFirstCallShowsEveryDefault) {
  vorlin(0, "set");
  EXPECT_EQ(printed_text(), default_listing);
}

TEST_F(OptionTableTest, ResetRestoresEveryDefaultAndKeepsTheNameBufferTail) {
  // Change one option of each kind, then reset.
  vorlin(0, "set", "rand_seed", -5.0);
  vorlin(0, "set", "test_in_cost_func", -1.0);
  vorlin(0, "set", "qox_out_file", "a_much_longer_trace_name.log");
  vorlin(0, "set", "cost_precision", 0.5);
  vorlin(0, "set", "sequential_parameters", 3.0);
  gateway::module_state().options_record->User_Tangents = 1;
  gateway::module_state().options_record->Curvature_0 = -1;
  gateway::module_state().options_record->Prob_Bias = 0.25;  // not an option: reset leaves it
  vorlin(0, "reset", "ignored operand");
  vorlin(0, "set");
  EXPECT_EQ(printed_text(), default_listing);
  EXPECT_EQ(gateway::module_state().options_record->User_Tangents, 0);
  EXPECT_EQ(gateway::module_state().options_record->Curvature_0, 0);
  EXPECT_EQ(gateway::module_state().options_record->Prob_Bias, 0.25);
  // Only "qox.log" and its NUL were written: the old name's tail is still there.
  EXPECT_STREQ(gateway::module_state().options_record->Qox_Out_File + 8, "onger_trace_name.log");
}

TEST_F(OptionTableTest, OneNameShowsItsLineOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cost_precision", "  cost_precision = 1e-18\n"},
      {"rand_seed", "  rand_seed = 696969\n"},
      {"qox_out_file", "  qox_out_file = 'qox.log'\n"},
      {"sequential_parameters", "  sequential_parameters = -1\n"},
      {"delta_x", "  delta_x = 0.001\n"},
  };
  for (const auto& [name, line] : cases) {
    substitute_host::clear_printed_text();
    vorlin(0, "set", name);
    EXPECT_EQ(printed_text(), line) << name;
  }
}

TEST_F(OptionTableTest, ChangedValuesEchoInTheirOwnFormat) {
  struct Case {
    const char* name;
    double value;
    const char* line;
  };
  const Case cases[] = {
      {"test_in_cost_func", -1.0, "  test_in_cost_func = -1\n"},
      {"rand_seed", -696969.0, "  rand_seed = -696969\n"},  // stored unchanged; the source negates it later
      {"limit_invalid", 2.9, "  limit_invalid = 2\n"},
      {"limit_acceptances", -2.9, "  limit_acceptances = -2\n"},
      {"use_rejected_cost", 7.99, "  use_rejected_cost = 7\n"},
      {"temperature_anneal_scale", 0.125, "  temperature_anneal_scale = 0.125\n"},
  };
  for (const Case& c : cases) {
    vorlin(0, "set", c.name, c.value);
    EXPECT_EQ(printed_text(), "") << "a change prints nothing";
    vorlin(0, "set", c.name);
    EXPECT_EQ(printed_text(), c.line) << c.name;
    substitute_host::clear_printed_text();
  }
}

TEST_F(OptionTableTest, IntAndLongOptionsTruncateTowardZeroAndRefuseWhatDoesNotFitKeepingTheOldValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string int_refusal =
      "Error: The value of 'maximum_cost_repeat' must be a number whose integer part lies in -2147483648 .. "
      "2147483647.";
  const std::string long_refusal =
      "Error: The value of 'limit_generated' must be a number whose integer part lies in -9223372036854775808 .. "
      "9223372036854775807.";
  constexpr int kKeptInt = 17;
  constexpr long kKeptLong = 23;
  vorlin(0, "reset");  // the first call makes the record
  struct Case {
    double value;
    bool int_fits;
    int as_int;
    bool long_fits;
    long as_long;
  };
  const Case cases[] = {
      {2.9, true, 2, true, 2},
      {-2.9, true, -2, true, -2},
      {-0.5, true, 0, true, 0},
      {2147483647.9, true, INT_MAX, true, 2147483647L},
      {-2147483648.9, true, INT_MIN, true, -2147483648L},
      {2147483648.0, false, 0, true, 2147483648L},
      {-2147483649.0, false, 0, true, -2147483649L},
      {-9223372036854775808.0, false, 0, true, LONG_MIN},
      {9223372036854775808.0, false, 0, false, 0},
      {9.3e18, false, 0, false, 0},
      {-9.3e18, false, 0, false, 0},
      {nan, false, 0, false, 0},
      {inf, false, 0, false, 0},
      {-inf, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    gateway::module_state().options_record->Maximum_Cost_Repeat = kKeptInt;
    gateway::module_state().options_record->Limit_Generated = kKeptLong;
    EXPECT_EQ(error_of(0, "set", "maximum_cost_repeat", c.value), c.int_fits ? "(no error)" : int_refusal) << c.value;
    EXPECT_EQ(error_of(0, "set", "limit_generated", c.value), c.long_fits ? "(no error)" : long_refusal) << c.value;
    EXPECT_EQ(gateway::module_state().options_record->Maximum_Cost_Repeat, c.int_fits ? c.as_int : kKeptInt) << c.value;
    EXPECT_EQ(gateway::module_state().options_record->Limit_Generated, c.long_fits ? c.as_long : kKeptLong) << c.value;
  }
}

TEST_F(OptionTableTest, RealConverterKeepsTheValueExactly) {
  const double values[] = {0.1, -1e-300, 5e-324, 1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (const double value : values) {
    vorlin(0, "set", "delta_x", value);
    EXPECT_EQ(std::memcmp(&gateway::module_state().options_record->Delta_X, &value, sizeof value), 0) << value;
  }
  vorlin(0, "set", "delta_x", std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(gateway::module_state().options_record->Delta_X));
}

TEST_F(OptionTableTest, TraceFileNameOfSeventyNineCharactersFitsAndEightyIsRefusedKeepingTheOldName) {
  const std::string longest(79, 'f');
  vorlin(0, "set", "qox_out_file", longest);
  EXPECT_EQ(std::string(gateway::module_state().options_record->Qox_Out_File), longest);
  vorlin(0, "set", "qox_out_file", "kept.log");
  EXPECT_EQ(error_of(0, "set", "qox_out_file", std::string(80, 'g')),
            "Error: The trace file name is too long (at most 79 characters).");
  EXPECT_STREQ(gateway::module_state().options_record->Qox_Out_File, "kept.log");
}

TEST_F(OptionTableTest, EveryErrorOfSetLeavesTheTargetUnchanged) {
  struct Case {
    const char* what;
    std::string message;
    std::function<std::string()> call;
  };
  const std::string not_real = "Error: The second operand must be real.";
  const Case cases[] = {
      {"three operands, valid name", "Error: Too many operands are given.",
       [] { return error_of(0, "set", "delta_x", 1.0, 2.0); }},
      {"three operands, unknown name", "Error: Too many operands are given.",
       [] { return error_of(0, "set", "no_such_option", 1.0, 2.0); }},
      {"numeric name", "Error: The first operand must be an option name.", [] { return error_of(0, "set", 3.0); }},
      {"misspelt name", "Error: The option name is invalid.", [] { return error_of(0, "set", "delta_y"); }},
      {"other capitals", "Error: The option name is invalid.", [] { return error_of(0, "set", "Delta_X", 1.0); }},
      {"trailing blank", "Error: The option name is invalid.", [] { return error_of(0, "set", "delta_x "); }},
      {"name of 80 characters", "Error: The option name is invalid.",
       [] { return error_of(0, "set", std::string("delta_x") + std::string(73, ' ')); }},
      {"1x2 value", not_real, [] { return error_of(0, "set", "delta_x", make_double(1, 2, {1.0, 2.0})); }},
      {"2x1 value", not_real, [] { return error_of(0, "set", "limit_invalid", std::vector<double>{1.0, 2.0}); }},
      {"empty value", not_real, [] { return error_of(0, "set", "rand_seed", make_double(0, 0)); }},
      {"char value", not_real, [] { return error_of(0, "set", "delta_x", "1"); }},
      {"logical value", not_real, [] { return error_of(0, "set", "limit_invalid", make_logical(true)); }},
      {"int32 value", not_real, [] { return error_of(0, "set", "rand_seed", make_int32(4)); }},
      {"complex value", not_real, [] { return error_of(0, "set", "delta_x", make_complex(1, 1)); }},
      {"numeric file name", "Error: The second operand must be a character string.",
       [] { return error_of(0, "set", "qox_out_file", 3.0); }},
  };
  vorlin(0, "set");  // first call: defaults in place
  substitute_host::clear_printed_text();
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.message) << c.what;
  }
  vorlin(0, "set");
  EXPECT_EQ(printed_text(), default_listing) << "a failed set changed an option";
}

}  // namespace
}  // namespace gateway_test
