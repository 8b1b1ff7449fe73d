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

ActiveRun::ActiveRun(RunState& state) : enclosing_(innermost_run) { innermost_run = &state; }

ActiveRun::~ActiveRun() { innermost_run = enclosing_; }

}  // namespace gateway
