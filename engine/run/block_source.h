// The source of a run's zero-filled working memory. Tests install an
// allocator that fails on a chosen block; nullptr restores calloc.
#ifndef VORLIN_RUN_BLOCK_SOURCE_H
#define VORLIN_RUN_BLOCK_SOURCE_H

#include <cstddef>

typedef void* (*qox_block_allocator)(std::size_t count, std::size_t size);
void qox_set_block_allocator(qox_block_allocator allocator);
// One zero-filled block from the installed allocator (calloc by default).
void* qox_obtain_block(std::size_t count, std::size_t size);

#endif
