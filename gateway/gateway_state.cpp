// The gateway's module-wide state and the run-state stack.
#include "gateway_state.h"

namespace gateway {

short initialized = 0;
bool exit_function_registered = false;
USER_DEFINES* USER_QOX_OPTIONS = nullptr;
long rand_seed = 696969;
int test_in_cost_func = 0;
int use_rejected_cost = 0;

namespace {
// Innermost run under way; each ActiveRun remembers the one it encloses.
RunState* innermost_run = nullptr;
}  // namespace

RunState& innermost_run_state() { return *innermost_run; }

bool run_is_active() { return innermost_run != nullptr; }

RecordRunView save_run_view(const USER_DEFINES& options) {
  return RecordRunView{options.Best_Cost,       options.Best_Parameters,      options.Last_Cost,
                       options.Last_Parameters, options.User_Acceptance_Flag, options.Cost_Acceptance_Flag,
                       options.Cost_Temp_Curr,  options.Cost_Temp_Init,       options.Cost_Temp_Scale,
                       options.Locate_Cost,     options.N_Accepted,           options.N_Generated,
                       options.Random_Seed};
}

void restore_run_view(const RecordRunView& view, USER_DEFINES& options) {
  options.Best_Cost = view.Best_Cost;
  options.Best_Parameters = view.Best_Parameters;
  options.Last_Cost = view.Last_Cost;
  options.Last_Parameters = view.Last_Parameters;
  options.User_Acceptance_Flag = view.User_Acceptance_Flag;
  options.Cost_Acceptance_Flag = view.Cost_Acceptance_Flag;
  options.Cost_Temp_Curr = view.Cost_Temp_Curr;
  options.Cost_Temp_Init = view.Cost_Temp_Init;
  options.Cost_Temp_Scale = view.Cost_Temp_Scale;
  options.Locate_Cost = view.Locate_Cost;
  options.N_Accepted = view.N_Accepted;
  options.N_Generated = view.N_Generated;
  options.Random_Seed = view.Random_Seed;
}

ActiveRun::ActiveRun(RunState& state, USER_DEFINES& options)
    : enclosing_(innermost_run), options_(options), enclosing_view_(save_run_view(options)) {
  innermost_run = &state;
}

ActiveRun::~ActiveRun() {
  innermost_run = enclosing_;
  // An outermost run leaves the record as the engine left it, for the caller.
  if (enclosing_ != nullptr) restore_run_view(enclosing_view_, options_);
}

}  // namespace gateway
