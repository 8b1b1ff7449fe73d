#include "run/record_view.h"

#include "run/module_state.h"

EnclosingRunViewRestorer::EnclosingRunViewRestorer(USER_DEFINES* OPTIONS)
    : OPTIONS_(OPTIONS),
      enclosing_(engine_module_state().innermost_run),
      sequential_parameters_(OPTIONS->Sequential_Parameters) {
  if (enclosing_ != nullptr) enclosing_view_ = record_view::fields_of(*OPTIONS);
  engine_module_state().innermost_run = this;
}

EnclosingRunViewRestorer::~EnclosingRunViewRestorer() {
  engine_module_state().innermost_run = enclosing_;
  // At a normal end exit processing has already put the cursor back; after
  // an unwinding the record would otherwise keep the run's running cursor.
  OPTIONS_->Sequential_Parameters = sequential_parameters_;
  if (enclosing_ != nullptr) record_view::fields_of(*OPTIONS_) = enclosing_view_;
}
