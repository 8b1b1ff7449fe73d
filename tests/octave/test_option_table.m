% The option table: the full listing with its defaults, one option shown,
% values stored with truncation toward zero, the minimum of the type for a
% NaN or out-of-range value, the trace file name and "reset".

default_listing = [
  "  rand_seed = 696969\n" ...
  "  test_in_cost_func = 0\n" ...
  "  use_rejected_cost = 0\n" ...
  "  qox_out_file = 'qox.log'\n" ...
  "  limit_acceptances = 1000\n" ...
  "  limit_generated = 99999\n" ...
  "  limit_invalid = 1000\n" ...
  "  accepted_to_generated_ratio = 0.0001\n" ...
  "  cost_precision = 1e-18\n" ...
  "  maximum_cost_repeat = 5\n" ...
  "  number_cost_samples = 5\n" ...
  "  temperature_ratio_scale = 1e-05\n" ...
  "  cost_parameter_scale_ratio = 1\n" ...
  "  temperature_anneal_scale = 100\n" ...
  "  include_integer_parameters = 0\n" ...
  "  user_initial_parameters = 0\n" ...
  "  sequential_parameters = -1\n" ...
  "  initial_parameter_temperature = 1\n" ...
  "  acceptance_frequency_modulus = 100\n" ...
  "  generated_frequency_modulus = 10000\n" ...
  "  reanneal_cost = 1\n" ...
  "  reanneal_parameters = 1\n" ...
  "  delta_x = 0.001\n"];

% Right after the module is loaded.
expect_equal(evalc("vorlin('set')"), default_listing, "the listing of a freshly loaded module");

% One option on its own.
expect_equal(evalc("vorlin('set', 'cost_precision')"), "  cost_precision = 1e-18\n", "one option shown");
expect_equal(evalc("vorlin('set', 'qox_out_file')"), "  qox_out_file = 'qox.log'\n", "the trace file name shown");

% Changing prints nothing; showing reads the stored value back.
%   option, value, echo of the stored value
int_min = "-2147483648";
long_min = "-9223372036854775808";
stored = {
  "rand_seed",                   2.9,      "2"
  "rand_seed",                   -2.9,     "-2"
  "rand_seed",                   -9223372036854775808, long_min
  "rand_seed",                   -696969,  "-696969"
  "test_in_cost_func",           -1,       "-1"
  "use_rejected_cost",           2.9,      "2"
  "limit_acceptances",           2.9,      "2"
  "limit_acceptances",           -2.9,     "-2"
  "limit_generated",             123456789012, "123456789012"
  "limit_invalid",               2.9,      "2"
  "limit_invalid",               -2.9,     "-2"
  "limit_invalid",               2147483647.9, "2147483647"
  "limit_invalid",               -2147483648.5, "-2147483648"
  "limit_invalid",               -2147483648.9, int_min
  "number_cost_samples",         -5.5,     "-5"
  "include_integer_parameters",  0.9,      "0"
  "user_initial_parameters",     1.5,      "1"
  "sequential_parameters",       -2.9,     "-2"
  "acceptance_frequency_modulus", 7.99,    "7"
  "generated_frequency_modulus", -0.5,     "0"
  "reanneal_cost",               -4.2,     "-4"
  "accepted_to_generated_ratio", 0.25,     "0.25"
  "cost_precision",              NaN,      "nan"
  "temperature_ratio_scale",     Inf,      "inf"
  "cost_parameter_scale_ratio",  -Inf,     "-inf"
  "temperature_anneal_scale",    2.9,      "2.9"
  "initial_parameter_temperature", 1e-300, "1e-300"
  "delta_x",                     -2.9,     "-2.9"
};
for k = 1:rows(stored)
  [name, value, echo] = stored{k, :};
  expect_equal(evalc("vorlin('set', name, value)"), "", sprintf("the output of setting %s", name));
  expect_equal(evalc("vorlin('set', name)"), sprintf("  %s = %s\n", name, echo), ...
               sprintf("%s after storing %.17g", name, value));
end

% An int or long option refuses NaN, the infinities and every value whose
% truncation toward zero lies outside its type, and keeps its old value.
int_range = "-2147483648 .. 2147483647";
long_range = "-9223372036854775808 .. 9223372036854775807";
%   option, refused value, range in the message
refused = {
  "rand_seed",                   NaN,        long_range
  "rand_seed",                   Inf,        long_range
  "rand_seed",                   -Inf,       long_range
  "rand_seed",                   2^63,       long_range
  "rand_seed",                   -2^63 * (1 + eps), long_range
  "rand_seed",                   1e19,       long_range
  "test_in_cost_func",           NaN,        int_range
  "use_rejected_cost",           Inf,        int_range
  "limit_acceptances",           NaN,        long_range
  "limit_generated",             1e300,      long_range
  "limit_invalid",               NaN,        int_range
  "limit_invalid",               2147483648, int_range
  "limit_invalid",               -2147483649, int_range
  "maximum_cost_repeat",         Inf,        int_range
  "number_cost_samples",         NaN,        int_range
  "number_cost_samples",         -Inf,       int_range
  "include_integer_parameters",  NaN,        int_range
  "user_initial_parameters",     NaN,        int_range
  "sequential_parameters",       NaN,        long_range
  "acceptance_frequency_modulus", -Inf,      int_range
  "generated_frequency_modulus", 4294967296, int_range
  "reanneal_cost",               NaN,        int_range
  "reanneal_parameters",         NaN,        int_range
};
for k = 1:rows(refused)
  [name, value, range] = refused{k, :};
  before = evalc("vorlin('set', name)");
  expect_vorlin_error(@() vorlin("set", name, value), ...
                      sprintf("Error: The value of '%s' must be a number whose integer part lies in %s.", name, range));
  expect_equal(evalc("vorlin('set', name)"), before, sprintf("%s kept after refusing %.17g", name, value));
end
% The edges of the long range: -2^63 itself fits.
vorlin("set", "rand_seed", -2^63);
expect_equal(evalc("vorlin('set', 'rand_seed')"), sprintf("  rand_seed = %s\n", long_min), "rand_seed at -2^63");

% A double option keeps more than the echo shows: the trace prints it with
% seven digits.
vorlin("set", "delta_x", 0.0012345678);
vorlin("set", "qox_out_file", "exact.log");
vorlin("set", "limit_acceptances", 3);
vorlin("set", "limit_generated", 0);
vorlin("set", "rand_seed", 5);
[~, ~, ~, ~, status] = vorlin("minimize", "bowl_cost", [0.5; 0.5], [0; 0], [1; 1], [-1; -1]);
trace = file_text("exact.log");
expect_true(! isempty(strfind(trace, "OPTIONS->Delta_X =  0.001234568\n")), ...
            "the trace shows the stored delta_x");

% The trace file name: 79 characters fit, 80 are refused and the old name
% stays.
name_79 = [repmat("t", 1, 75) ".log"];
vorlin("set", "qox_out_file", name_79);
expect_equal(evalc("vorlin('set', 'qox_out_file')"), sprintf("  qox_out_file = '%s'\n", name_79), "a 79-character name");
name_80 = [repmat("u", 1, 76) ".log"];
expect_vorlin_error(@() vorlin("set", "qox_out_file", name_80), ...
                    "Error: The trace file name is too long (at most 79 characters).");
expect_vorlin_error(@() vorlin("set", "qox_out_file", repmat("v", 1, 300)), ...
                    "Error: The trace file name is too long (at most 79 characters).");
expect_equal(evalc("vorlin('set', 'qox_out_file')"), sprintf("  qox_out_file = '%s'\n", name_79), ...
             "the name kept after a refused one");
% A shorter name after a longer one is the whole new name.
vorlin("set", "qox_out_file", "b.log");
expect_equal(evalc("vorlin('set', 'qox_out_file')"), "  qox_out_file = 'b.log'\n", "a short name after a long one");
vorlin("set", "qox_out_file", "");
expect_equal(evalc("vorlin('set', 'qox_out_file')"), "  qox_out_file = ''\n", "an empty name");

% "reset" brings every default back, whatever was stored.
vorlin("set", "test_in_cost_func", 1);
vorlin("set", "use_rejected_cost", 1);
vorlin("reset");
expect_equal(evalc("vorlin('set')"), default_listing, "the listing after reset");
