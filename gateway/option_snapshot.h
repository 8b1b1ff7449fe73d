// A copy of every persistent option and setting of the module, put back
// when the copy goes out of scope: a run that changes options for itself
// leaves the module as it found them, however the run ends (normal end, an
// error in the cost function, an interrupt, or a run nested inside another
// run's cost function).
#ifndef VORLIN_GATEWAY_OPTION_SNAPSHOT_H
#define VORLIN_GATEWAY_OPTION_SNAPSHOT_H

#include "gateway_state.h"
#include "option_rows.h"

namespace gateway {

class PersistentOptionsGuard {
 public:
  PersistentOptionsGuard();
  ~PersistentOptionsGuard();
  PersistentOptionsGuard(const PersistentOptionsGuard&) = delete;
  PersistentOptionsGuard& operator=(const PersistentOptionsGuard&) = delete;

 private:
  // Every row of the option table (the listed ones and those that only
  // "reset" writes) is copied from the module's places into these and back.
  GatewaySettings settings_;
  USER_DEFINES record_;
  char qox_out_file_[QOX_OUT_FILE_SIZE];
};

}  // namespace gateway

#endif
