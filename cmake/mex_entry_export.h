/* Included ahead of every gateway source of the Octave/MATLAB module.
   The module is compiled with hidden visibility, so that nothing but its
   entry point can be seen from outside; the host's header declares
   mexFunction without a visibility of its own, so it is given the default
   visibility here, once, for every source that defines or names it. */
#ifndef VORLIN_MEX_ENTRY_EXPORT_H
#define VORLIN_MEX_ENTRY_EXPORT_H

#include "mex.h"

#ifdef __cplusplus
extern "C" {
#endif
__attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                                        const mxArray* prhs[]);
#ifdef __cplusplus
}
#endif

#endif
