// The gateway's module-wide state and the stack of cost calls.
#include "gateway_state.h"

namespace gateway {

namespace {
GatewayModuleState state;
// Innermost run under way; each ActiveRun remembers the one it encloses.
MatlabCostCall* innermost_call = nullptr;
}  // namespace

GatewayModuleState& module_state() { return state; }

void release_module_state() {
  if (state.options_record != nullptr) {
    mxFree(state.options_record->Qox_Out_File);
    mxFree(state.options_record);
  }
  state = GatewayModuleState{};
}

MatlabCostCall& innermost_cost_call() { return *innermost_call; }

bool run_is_active() { return innermost_call != nullptr; }

ActiveRun::ActiveRun(MatlabCostCall& call) : enclosing_(innermost_call) { innermost_call = &call; }

ActiveRun::~ActiveRun() { innermost_call = enclosing_; }

}  // namespace gateway
