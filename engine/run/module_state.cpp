/*
 * One static record is shared by reference, so a reset by assignment keeps references already
 * handed out valid.
 */
#include "run/module_state.h"

#include "qox.h"
#include "run/block_source.h"

char exit_msg[160];

namespace {
EngineModuleState module_state;
}  // namespace

EngineModuleState& engine_module_state() { return module_state; }

void reset_engine_module_state() {
  module_state = EngineModuleState{};
  qox_set_block_allocator(nullptr);
  exit_msg[0] = '\0';
}
