// Owners of what the gateway obtains from the host during one call: arrays
// and mxCalloc blocks are released when their owner goes out of scope, so an
// error at any point (the gateway's own, or one raised by the host inside a
// cost evaluation) leaves nothing behind. A successful call hands its
// outputs over with release().
#ifndef VORLIN_GATEWAY_HOST_RESOURCES_H
#define VORLIN_GATEWAY_HOST_RESOURCES_H

#include <cstddef>
#include <memory>

#include "mex.h"

namespace gateway {

struct HostArrayRelease {
  void operator()(mxArray* array) const { mxDestroyArray(array); }
};
using HostArray = std::unique_ptr<mxArray, HostArrayRelease>;

struct HostBlockRelease {
  void operator()(void* block) const { mxFree(block); }
};
template <typename T>
using HostBlock = std::unique_ptr<T, HostBlockRelease>;

// A real double array of the given size, owned by the caller.
inline HostArray new_double_array(std::size_t rows, std::size_t columns) {
  return HostArray(mxCreateDoubleMatrix(rows, columns, mxREAL));
}

// A zero-filled block of count elements, owned by the caller; null when the
// host has none to give. A request for no elements asks for one, so that a
// block of length zero counts as allocated.
template <typename T>
HostBlock<T> new_host_block(std::size_t count) {
  return HostBlock<T>(static_cast<T*>(mxCalloc(count > 0 ? count : 1, sizeof(T))));
}

}  // namespace gateway

#endif
