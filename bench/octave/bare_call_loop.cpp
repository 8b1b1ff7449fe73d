// The host's floor for the Octave benchmark: calls a cost function by name
// through mexCallMATLAB as many times as asked, doing per call exactly the
// host work of one evaluation by the module (copy the point into the first
// argument, call with two outputs, read both, release them) and nothing else.
//   bare_call_loop(name, count, x)
#include <algorithm>
#include <cstddef>

#include "mex.h"

extern "C" __attribute__((visibility("default"))) void mexFunction(int, mxArray* [], int nrhs,
                                                                   const mxArray* prhs[]) {
  if (nrhs != 3 || !mxIsChar(prhs[0]) || !mxIsDouble(prhs[2])) {
    mexErrMsgTxt("usage: bare_call_loop(name, count, x)");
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
