// The host's floor for the Octave benchmark: calls a cost function by name
// through mexCallMATLAB as many times as asked, doing per call exactly the
// host work of one evaluation by the module (copy the point into the first
// argument, call with two outputs, read both, release them) and nothing else.
//   bare_call_loop(name, count, x)
//   bare_call_loop(handle, count, x)   (feval, one output: a run by handle)
#include <algorithm>
#include <cstddef>

#include "mex.h"

namespace {

// bare_call_loop(handle, count, x): the floor of a run by handle, whose
// evaluations call feval with the handle and the point, for one output.
void handle_loop(const mxArray* handle, long count, const mxArray* x_operand) {
  const std::size_t n = mxGetNumberOfElements(x_operand);
  mxArray* inputs[2] = {const_cast<mxArray*>(handle), mxCreateDoubleMatrix(mxGetM(x_operand), mxGetN(x_operand), mxREAL)};
  double sink = 0.0;
  for (long call = 0; call < count; ++call) {
    std::copy_n(mxGetPr(x_operand), n, mxGetPr(inputs[1]));
    mxArray* output = nullptr;
    mexCallMATLAB(1, &output, 2, inputs, "feval");
    sink += mxGetScalar(output);
    mxDestroyArray(output);
  }
  mxDestroyArray(inputs[1]);
  if (sink != sink) mexPrintf("bare_call_loop: a cost was NaN\n");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void mexFunction(int, mxArray* [], int nrhs,
                                                                   const mxArray* prhs[]) {
  if (nrhs == 3 && mxIsClass(prhs[0], "function_handle") && mxIsDouble(prhs[2])) {
    handle_loop(prhs[0], static_cast<long>(mxGetScalar(prhs[1])), prhs[2]);
    return;
  }
  if (nrhs != 3 || !mxIsChar(prhs[0]) || !mxIsDouble(prhs[2])) {
    mexErrMsgTxt("usage: bare_call_loop(name, count, x) or bare_call_loop(handle, count, x)");
  }
  char name[80];
  mxGetString(prhs[0], name, sizeof name);
  const long count = static_cast<long>(mxGetScalar(prhs[1]));
  const std::size_t n = mxGetM(prhs[2]);
  const double* const x = mxGetPr(prhs[2]);

  mxArray* argument = mxCreateDoubleMatrix(n, 1, mxREAL);
  double sink = 0.0;
  for (long call = 0; call < count; ++call) {
    std::copy_n(x, n, mxGetPr(argument));
    mxArray* outputs[2] = {nullptr, nullptr};
    mexCallMATLAB(2, outputs, 1, &argument, name);
    sink += mxGetScalar(outputs[0]) + mxGetScalar(outputs[1]);
    mxDestroyArray(outputs[0]);
    mxDestroyArray(outputs[1]);
  }
  mxDestroyArray(argument);
  if (sink != sink) mexPrintf("bare_call_loop: a cost was NaN\n");
}
