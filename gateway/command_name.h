// Reading a command or option name from a character array into the
// per-call 80-byte buffer.
#ifndef VORLIN_GATEWAY_COMMAND_NAME_H
#define VORLIN_GATEWAY_COMMAND_NAME_H

#include "mex.h"

namespace gateway {

constexpr int NAME_BUFFER_SIZE = 80;  // 79 characters and the NUL

// Whether the array's characters and a NUL fit the buffer.
inline bool name_fits(const mxArray* name) { return mxGetN(name) + 1 <= static_cast<std::size_t>(NAME_BUFFER_SIZE); }

// A name of 80 or more characters becomes the empty string, which matches
// no command and no option.
inline void read_name(const mxArray* name, char (&buffer)[NAME_BUFFER_SIZE]) {
  buffer[0] = '\0';
  if (name_fits(name)) mxGetString(name, buffer, mxGetN(name) + 1);
}

}  // namespace gateway

#endif
