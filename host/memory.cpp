// Host memory: zero-filled blocks whose failure can be injected, and the
// count of what is alive.
#include <cstdlib>

#include "host_internal.h"

namespace substitute_host {

void fail_calloc_at(long k) { host_record().calloc_failure_countdown = k; }

long calloc_calls() { return host_record().calloc_calls; }

long live_arrays() { return static_cast<long>(host_record().arrays.size()); }

long live_blocks() { return static_cast<long>(host_record().blocks.size()); }

long live_temporary_blocks() {
  long count = 0;
  for (const auto& entry : host_record().blocks) count += entry.second.persistent ? 0 : 1;
  return count;
}

std::vector<std::string> misuse_reports() { return host_record().misuse; }

void reset_counters() {
  HostRecord& record = host_record();
  record.calloc_calls = 0;
  record.calloc_failure_countdown = 0;
  record.function_calls = 0;
  record.exit_registrations = 0;
  record.fail_exit_registration = false;
  record.misuse.clear();
  record.warnings.clear();
}

}  // namespace substitute_host

using substitute_host::host_record;

extern "C" {

// A request of zero bytes gives null, as a real host may: the caller has to
// ask for at least one element when it needs a block.
void* mxCalloc(std::size_t count, std::size_t element_size) {
  substitute_host::HostRecord& record = host_record();
  ++record.calloc_calls;
  if (record.calloc_failure_countdown > 0 && --record.calloc_failure_countdown == 0) return nullptr;
  if (count == 0 || element_size == 0) return nullptr;
  void* block = std::calloc(count, element_size);
  if (block != nullptr) record.blocks[block] = substitute_host::BlockRecord{count * element_size, false};
  return block;
}

void mxFree(void* block) {
  if (block == nullptr) return;
  auto& blocks = host_record().blocks;
  const auto found = blocks.find(block);
  if (found == blocks.end()) {
    host_record().misuse.push_back("mxFree of a block that is not alive");
    return;
  }
  blocks.erase(found);
  std::free(block);
}

void mexMakeMemoryPersistent(void* block) {
  auto& blocks = host_record().blocks;
  const auto found = blocks.find(block);
  if (found == blocks.end()) {
    host_record().misuse.push_back("mexMakeMemoryPersistent of a block that is not alive");
    return;
  }
  found->second.persistent = true;
}

}  // extern "C"
