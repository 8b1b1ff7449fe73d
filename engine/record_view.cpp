#include "record_view.h"

RecordViewKeeper::RecordViewKeeper(USER_DEFINES* OPTIONS, bool nested)
    : OPTIONS_(OPTIONS), nested_(nested), sequential_parameters_(OPTIONS->Sequential_Parameters) {
  if (!nested_) return;
  best_cost_ = OPTIONS->Best_Cost;
  best_parameters_ = OPTIONS->Best_Parameters;
  last_cost_ = OPTIONS->Last_Cost;
  last_parameters_ = OPTIONS->Last_Parameters;
  user_acceptance_flag_ = OPTIONS->User_Acceptance_Flag;
  cost_acceptance_flag_ = OPTIONS->Cost_Acceptance_Flag;
  cost_temp_curr_ = OPTIONS->Cost_Temp_Curr;
  cost_temp_init_ = OPTIONS->Cost_Temp_Init;
  cost_temp_scale_ = OPTIONS->Cost_Temp_Scale;
  locate_cost_ = OPTIONS->Locate_Cost;
  n_accepted_ = OPTIONS->N_Accepted;
  n_generated_ = OPTIONS->N_Generated;
  random_seed_ = OPTIONS->Random_Seed;
}

RecordViewKeeper::~RecordViewKeeper() {
  // At a normal end exit processing has already put the cursor back; after
  // an unwinding the record would otherwise keep the run's running cursor.
  OPTIONS_->Sequential_Parameters = sequential_parameters_;
  if (!nested_) return;
  OPTIONS_->Best_Cost = best_cost_;
  OPTIONS_->Best_Parameters = best_parameters_;
  OPTIONS_->Last_Cost = last_cost_;
  OPTIONS_->Last_Parameters = last_parameters_;
  OPTIONS_->User_Acceptance_Flag = user_acceptance_flag_;
  OPTIONS_->Cost_Acceptance_Flag = cost_acceptance_flag_;
  OPTIONS_->Cost_Temp_Curr = cost_temp_curr_;
  OPTIONS_->Cost_Temp_Init = cost_temp_init_;
  OPTIONS_->Cost_Temp_Scale = cost_temp_scale_;
  OPTIONS_->Locate_Cost = locate_cost_;
  OPTIONS_->N_Accepted = n_accepted_;
  OPTIONS_->N_Generated = n_generated_;
  OPTIONS_->Random_Seed = random_seed_;
}
