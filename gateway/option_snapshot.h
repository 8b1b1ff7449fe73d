// A copy of every persistent option and setting of the module, put back
// when the copy goes out of scope: a run that changes options for itself
// leaves the module as it found it, however the run ends (normal end, an
// error in the cost function, an interrupt, or a run nested inside another
// run's cost function).
#ifndef VORLIN_GATEWAY_OPTION_SNAPSHOT_H
#define VORLIN_GATEWAY_OPTION_SNAPSHOT_H

#include "gateway_state.h"

namespace gateway {

class PersistentOptionsGuard {
 public:
  PersistentOptionsGuard();
  ~PersistentOptionsGuard();
  PersistentOptionsGuard(const PersistentOptionsGuard&) = delete;
  PersistentOptionsGuard& operator=(const PersistentOptionsGuard&) = delete;

  // The seed as it was when the copy was taken.
  long saved_rand_seed() const { return rand_seed_; }

 private:
  long rand_seed_;
  int test_in_cost_func_;
  int use_rejected_cost_;
  // The record's option fields: the twenty that "set" reaches and the two
  // that only "reset" writes (User_Tangents, Curvature_0).
  long limit_acceptances_;
  long limit_generated_;
  int limit_invalid_;
  double accepted_to_generated_ratio_;
  double cost_precision_;
  int maximum_cost_repeat_;
  int number_cost_samples_;
  double temperature_ratio_scale_;
  double cost_parameter_scale_ratio_;
  double temperature_anneal_scale_;
  int include_integer_parameters_;
  int user_initial_parameters_;
  long sequential_parameters_;
  double initial_parameter_temperature_;
  int acceptance_frequency_modulus_;
  int generated_frequency_modulus_;
  int reanneal_cost_;
  int reanneal_parameters_;
  double delta_x_;
  int user_tangents_;
  int curvature_0_;
  char qox_out_file_[QOX_OUT_FILE_SIZE];
};

}  // namespace gateway

#endif
