// Errors that the gateway itself reports. They are raised as a C++ exception
// so that every owner on the way out releases its arrays and blocks; the
// entry point catches the exception and only then hands the message to the
// host's error call, which ends the MATLAB call.
#ifndef VORLIN_GATEWAY_ERROR_H
#define VORLIN_GATEWAY_ERROR_H

#include <cstdio>
#include <exception>

namespace gateway {

class GatewayError : public std::exception {
 public:
  explicit GatewayError(const char* message) { std::snprintf(message_, sizeof message_, "%s", message); }
  const char* what() const noexcept override { return message_; }

 private:
  char message_[256];  // long enough for "Error: " and the engine's 160-byte message
};

[[noreturn]] inline void raise_gateway_error(const char* message) { throw GatewayError(message); }

}  // namespace gateway

#endif
