/*
 * Blocks come from a pointer shared by the whole process when one is installed, and from calloc
 * otherwise.
 */
#include "run/block_source.h"

#include <cstdlib>

namespace {
qox_block_allocator block_allocator = nullptr;
}

void qox_set_block_allocator(qox_block_allocator allocator) { block_allocator = allocator; }

void* qox_obtain_block(std::size_t count, std::size_t size) {
  return block_allocator != nullptr ? block_allocator(count, size) : std::calloc(count, size);
}
