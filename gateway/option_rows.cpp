#include "option_rows.h"

#include <cstring>
#include <type_traits>

namespace gateway {
namespace {

// Shorthands for the table's places.
#define SETTING(field) [](const OptionPlaces& p) { return &p.settings.field; }
#define FIELD(field) [](const OptionPlaces& p) { return &p.record.field; }

const std::vector<OptionRow> rows = {
    {"rand_seed", "  rand_seed = %ld\n", Listing::listed, LongOption{SETTING(rand_seed), 696969}},
    {"test_in_cost_func", "  test_in_cost_func = %ld\n", Listing::int_as_long,
     IntOption{SETTING(test_in_cost_func), 0}},
    {"use_rejected_cost", "  use_rejected_cost = %ld\n", Listing::int_as_long,
     IntOption{SETTING(use_rejected_cost), 0}},
    {"qox_out_file", "  qox_out_file = '%s'\n", Listing::listed,
     TextOption{[](const OptionPlaces& p) { return p.record.Qox_Out_File; }, "qox.log"}},
    {"limit_acceptances", "  limit_acceptances = %ld\n", Listing::listed,
     LongOption{FIELD(Limit_Acceptances), 1000}},
    {"limit_generated", "  limit_generated = %ld\n", Listing::listed, LongOption{FIELD(Limit_Generated), 99999}},
    {"limit_invalid", "  limit_invalid = %d\n", Listing::listed,
     IntOption{FIELD(Limit_Invalid_Generated_States), 1000}},
    {"accepted_to_generated_ratio", "  accepted_to_generated_ratio = %g\n", Listing::listed,
     RealOption{FIELD(Accepted_To_Generated_Ratio), 1.0e-4}},
    {"cost_precision", "  cost_precision = %g\n", Listing::listed, RealOption{FIELD(Cost_Precision), 1.0e-18}},
    {"maximum_cost_repeat", "  maximum_cost_repeat = %d\n", Listing::listed, IntOption{FIELD(Maximum_Cost_Repeat), 5}},
    {"number_cost_samples", "  number_cost_samples = %d\n", Listing::listed, IntOption{FIELD(Number_Cost_Samples), 5}},
    {"temperature_ratio_scale", "  temperature_ratio_scale = %g\n", Listing::listed,
     RealOption{FIELD(Temperature_Ratio_Scale), 1.0e-5}},
    {"cost_parameter_scale_ratio", "  cost_parameter_scale_ratio = %g\n", Listing::listed,
     RealOption{FIELD(Cost_Parameter_Scale_Ratio), 1.0}},
    {"temperature_anneal_scale", "  temperature_anneal_scale = %g\n", Listing::listed,
     RealOption{FIELD(Temperature_Anneal_Scale), 100.0}},
    {"include_integer_parameters", "  include_integer_parameters = %d\n", Listing::listed,
     IntOption{FIELD(Include_Integer_Parameters), 0}},
    {"user_initial_parameters", "  user_initial_parameters = %d\n", Listing::listed,
     IntOption{FIELD(User_Initial_Parameters), 0}},
    {"sequential_parameters", "  sequential_parameters = %ld\n", Listing::listed,
     LongOption{FIELD(Sequential_Parameters), -1}},
    {"initial_parameter_temperature", "  initial_parameter_temperature = %g\n", Listing::listed,
     RealOption{FIELD(Initial_Parameter_Temperature), 1.0}},
    {"acceptance_frequency_modulus", "  acceptance_frequency_modulus = %d\n", Listing::listed,
     IntOption{FIELD(Acceptance_Frequency_Modulus), 100}},
    {"generated_frequency_modulus", "  generated_frequency_modulus = %d\n", Listing::listed,
     IntOption{FIELD(Generated_Frequency_Modulus), 10000}},
    {"reanneal_cost", "  reanneal_cost = %d\n", Listing::listed, IntOption{FIELD(Reanneal_Cost), 1}},
    {"reanneal_parameters", "  reanneal_parameters = %d\n", Listing::listed, IntOption{FIELD(Reanneal_Parameters), 1}},
    {"delta_x", "  delta_x = %g\n", Listing::listed, RealOption{FIELD(Delta_X), 0.001}},
    {"User_Tangents", nullptr, Listing::reset_only, IntOption{FIELD(User_Tangents), 0}},
    {"Curvature_0", nullptr, Listing::reset_only, IntOption{FIELD(Curvature_0), 0}},
};

#undef SETTING
#undef FIELD

}  // namespace

const std::vector<OptionRow>& option_rows() { return rows; }

void write_option_defaults(GatewaySettings& settings, USER_DEFINES& record) {
  const OptionPlaces places{settings, record};
  for (const OptionRow& row : rows) {
    std::visit(
        [&places](const auto& option) {
          using Option = std::decay_t<decltype(option)>;
          if constexpr (std::is_same_v<Option, TextOption>) {
            // The name and its NUL only; the rest of the buffer keeps its content.
            char* const buffer = option.place(places);
            if (buffer != nullptr) std::memcpy(buffer, option.default_value, std::strlen(option.default_value) + 1);
          } else {
            *option.place(places) = option.default_value;
          }
        },
        row.option);
  }
}

}  // namespace gateway
