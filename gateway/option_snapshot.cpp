// Taking and putting back the copy of the persistent options.
#include "option_snapshot.h"

#include <cstring>

namespace gateway {

PersistentOptionsGuard::PersistentOptionsGuard() {
  const USER_DEFINES& o = *USER_QOX_OPTIONS;
  rand_seed_ = rand_seed;
  test_in_cost_func_ = test_in_cost_func;
  use_rejected_cost_ = use_rejected_cost;
  limit_acceptances_ = o.Limit_Acceptances;
  limit_generated_ = o.Limit_Generated;
  limit_invalid_ = o.Limit_Invalid_Generated_States;
  accepted_to_generated_ratio_ = o.Accepted_To_Generated_Ratio;
  cost_precision_ = o.Cost_Precision;
  maximum_cost_repeat_ = o.Maximum_Cost_Repeat;
  number_cost_samples_ = o.Number_Cost_Samples;
  temperature_ratio_scale_ = o.Temperature_Ratio_Scale;
  cost_parameter_scale_ratio_ = o.Cost_Parameter_Scale_Ratio;
  temperature_anneal_scale_ = o.Temperature_Anneal_Scale;
  include_integer_parameters_ = o.Include_Integer_Parameters;
  user_initial_parameters_ = o.User_Initial_Parameters;
  sequential_parameters_ = o.Sequential_Parameters;
  initial_parameter_temperature_ = o.Initial_Parameter_Temperature;
  acceptance_frequency_modulus_ = o.Acceptance_Frequency_Modulus;
  generated_frequency_modulus_ = o.Generated_Frequency_Modulus;
  reanneal_cost_ = o.Reanneal_Cost;
  reanneal_parameters_ = o.Reanneal_Parameters;
  delta_x_ = o.Delta_X;
  user_tangents_ = o.User_Tangents;
  curvature_0_ = o.Curvature_0;
  std::memcpy(qox_out_file_, o.Qox_Out_File, QOX_OUT_FILE_SIZE);
}

PersistentOptionsGuard::~PersistentOptionsGuard() {
  USER_DEFINES& o = *USER_QOX_OPTIONS;
  rand_seed = rand_seed_;
  test_in_cost_func = test_in_cost_func_;
  use_rejected_cost = use_rejected_cost_;
  o.Limit_Acceptances = limit_acceptances_;
  o.Limit_Generated = limit_generated_;
  o.Limit_Invalid_Generated_States = limit_invalid_;
  o.Accepted_To_Generated_Ratio = accepted_to_generated_ratio_;
  o.Cost_Precision = cost_precision_;
  o.Maximum_Cost_Repeat = maximum_cost_repeat_;
  o.Number_Cost_Samples = number_cost_samples_;
  o.Temperature_Ratio_Scale = temperature_ratio_scale_;
  o.Cost_Parameter_Scale_Ratio = cost_parameter_scale_ratio_;
  o.Temperature_Anneal_Scale = temperature_anneal_scale_;
  o.Include_Integer_Parameters = include_integer_parameters_;
  o.User_Initial_Parameters = user_initial_parameters_;
  o.Sequential_Parameters = sequential_parameters_;
  o.Initial_Parameter_Temperature = initial_parameter_temperature_;
  o.Acceptance_Frequency_Modulus = acceptance_frequency_modulus_;
  o.Generated_Frequency_Modulus = generated_frequency_modulus_;
  o.Reanneal_Cost = reanneal_cost_;
  o.Reanneal_Parameters = reanneal_parameters_;
  o.Delta_X = delta_x_;
  o.User_Tangents = user_tangents_;
  o.Curvature_0 = curvature_0_;
  std::memcpy(o.Qox_Out_File, qox_out_file_, QOX_OUT_FILE_SIZE);
}

}  // namespace gateway
