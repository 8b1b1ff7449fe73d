// Fixtures shared by the gateway's tests: building operands, calling the
// module as the host does, reading its errors, and proving that a call left
// no array or temporary block behind and did not misuse the host.
#ifndef VORLIN_GATEWAY_TEST_SUPPORT_H
#define VORLIN_GATEWAY_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gateway_state.h"
#include "search_call.h"
#include "substitute_host.h"

namespace gateway_test {

using substitute_host::OwnedArray;

inline OwnedArray to_array(const char* text) { return substitute_host::make_string(text); }
inline OwnedArray to_array(const std::string& text) { return substitute_host::make_string(text); }
inline OwnedArray to_array(double value) { return substitute_host::make_scalar(value); }
inline OwnedArray to_array(int value) { return substitute_host::make_scalar(value); }
inline OwnedArray to_array(const std::vector<double>& column) { return substitute_host::make_column(column); }
inline OwnedArray to_array(OwnedArray&& array) { return std::move(array); }

// The operands of one call, owned by the test.
class Operands {
 public:
  template <typename... Values>
  explicit Operands(Values&&... values) {
    (owned_.push_back(to_array(std::forward<Values>(values))), ...);
  }
  std::vector<const mxArray*> pointers() const {
    std::vector<const mxArray*> result;
    for (const OwnedArray& array : owned_) result.push_back(array.get());
    return result;
  }

 private:
  std::vector<OwnedArray> owned_;
};

// Calls vorlin with the given operands; the outputs are owned by the caller.
template <typename... Values>
std::vector<OwnedArray> vorlin(int nlhs, Values&&... values) {
  const Operands operands(std::forward<Values>(values)...);
  return substitute_host::call_module(nlhs, operands.pointers());
}

// The message of the host error that the call ended with, or "(no error)".
template <typename... Values>
std::string error_of(int nlhs, Values&&... values) {
  try {
    vorlin(nlhs, std::forward<Values>(values)...);
  } catch (const substitute_host::HostError& error) {
    return error.what();
  }
  return "(no error)";
}

// Each test starts with a freshly loaded module and a fresh host record, and
// ends by proving that nothing of a call was left alive and the host was
// used soundly.
class GatewayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // What an earlier test left loaded is released as the host would at
    // unload, then the gateway's state starts afresh.
    substitute_host::unload_module();
    gateway::release_module_state();
    substitute_host::reset_counters();
    substitute_host::clear_printed_text();
    substitute_host::unregister_all_functions();
    trace_name_ = "/tmp/vorlin_gateway_test_" + std::to_string(::getpid()) + ".log";
  }
  void TearDown() override {
    EXPECT_EQ(substitute_host::live_arrays(), 0) << "an array was left alive";
    EXPECT_EQ(substitute_host::live_temporary_blocks(), 0) << "a temporary block was left alive";
    EXPECT_TRUE(substitute_host::misuse_reports().empty())
        << "host misuse: " << (substitute_host::misuse_reports().empty() ? "" : substitute_host::misuse_reports()[0]);
    std::remove(trace_name_.c_str());
  }
  // Sends the trace of the test's runs to a file of its own.
  void use_own_trace_file() { vorlin(0, "set", "qox_out_file", trace_name_); }

  std::string trace_name_;
};

// The front end's catcher of fun's errors (octave/vorlin_fun_call.m), as the
// search records call it: [err, outputs of fun...], err [] when fun
// returned, otherwise a struct with message, identifier and stack (and []
// for the outputs). calls counts its calls.
inline void register_fun_call_catcher(long& calls) {
  substitute_host::register_function(gateway::FUN_CALL_CATCHER, [&calls](int nlhs, const std::vector<mxArray*>& inputs) {
    ++calls;
    std::vector<mxArray*> out(static_cast<std::size_t>(nlhs), nullptr);
    mxArray* fun_inputs[2] = {inputs[0], inputs[1]};
    try {
      mexCallMATLAB(nlhs - 1, out.data() + 1, 2, fun_inputs, "feval");
      out[0] = substitute_host::make_double(0, 0).release();
    } catch (const substitute_host::HostError& error) {
      for (mxArray*& output : out) {
        if (output != nullptr) mxDestroyArray(output);
        output = substitute_host::make_double(0, 0).release();
      }
      mxDestroyArray(out[0]);
      std::vector<std::pair<std::string, OwnedArray>> caught;
      caught.emplace_back("message", substitute_host::make_string(error.what()));
      caught.emplace_back("identifier", substitute_host::make_string(substitute_host::last_error_identifier()));
      caught.emplace_back("stack", substitute_host::make_struct({}));
      out[0] = substitute_host::make_struct(std::move(caught)).release();
    }
    return out;
  });
}

}  // namespace gateway_test

#endif
