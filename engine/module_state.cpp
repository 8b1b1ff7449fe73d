// The engine's module-wide state: the three open counters of the trace
// destination, the shared message buffer, and the source of working memory.
#include <cstdlib>

#include "qox.h"

int qox_open = 0;
int number_qox_open = 0;
int recursive_qox_open = 0;
char exit_msg[160];

namespace {
qox_block_allocator block_allocator = nullptr;
}

void qox_set_block_allocator(qox_block_allocator allocator) { block_allocator = allocator; }

// Used by the run's working memory for every block.
void* qox_obtain_block(std::size_t count, std::size_t size) {
  return block_allocator != nullptr ? block_allocator(count, size) : std::calloc(count, size);
}
