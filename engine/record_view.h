// What a run puts back into the shared options record when it ends, normally
// or by unwinding: the caller's sequential cursor always, and, for a run
// nested inside another run's cost evaluation, the enclosing run's view of
// the record, so that the enclosing run goes on as if nothing had happened.
#ifndef VORLIN_RECORD_VIEW_H
#define VORLIN_RECORD_VIEW_H

#include "qox.h"

class RecordViewKeeper {
 public:
  RecordViewKeeper(USER_DEFINES* OPTIONS, bool nested);
  ~RecordViewKeeper();
  RecordViewKeeper(const RecordViewKeeper&) = delete;
  RecordViewKeeper& operator=(const RecordViewKeeper&) = delete;

 private:
  USER_DEFINES* const OPTIONS_;
  const bool nested_;
  // The caller's value; the generator leaves its running cursor there.
  const long sequential_parameters_;
  // The fields that a run rewrites and that the enclosing run and its cost
  // function read; saved for nested runs only. An outermost run leaves them
  // for its caller to read.
  double* best_cost_ = nullptr;
  double* best_parameters_ = nullptr;
  double* last_cost_ = nullptr;
  double* last_parameters_ = nullptr;
  int user_acceptance_flag_ = 0;
  int cost_acceptance_flag_ = 0;
  double cost_temp_curr_ = 0.0;
  double cost_temp_init_ = 0.0;
  double cost_temp_scale_ = 0.0;
  int locate_cost_ = 0;
  long n_accepted_ = 0;
  long n_generated_ = 0;
  long* random_seed_ = nullptr;
};

#endif
