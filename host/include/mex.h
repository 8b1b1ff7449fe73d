// The MEX and mx operations that the gateway uses, declared for the
// substitute host. Only the operations of the documented MEX API appear
// here, with the types the gateway relies on, so the same gateway sources
// also build against a real host's header.
#ifndef VORLIN_SUBSTITUTE_MEX_H
#define VORLIN_SUBSTITUTE_MEX_H

#include <cstddef>

typedef std::size_t mwSize;
typedef std::size_t mwIndex;
typedef struct mxArray_tag mxArray;  // opaque: only the host knows its layout
typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;
typedef unsigned char mxLogical;  // one element of a logical array

extern "C" {

// The module's entry point, written by the gateway.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

std::size_t mxGetM(const mxArray* array);
std::size_t mxGetN(const mxArray* array);
bool mxIsDouble(const mxArray* array);
bool mxIsComplex(const mxArray* array);
bool mxIsChar(const mxArray* array);
bool mxIsSparse(const mxArray* array);
bool mxIsLogical(const mxArray* array);
bool mxIsNumeric(const mxArray* array);
bool mxIsClass(const mxArray* array, const char* class_name);
std::size_t mxGetNumberOfElements(const mxArray* array);
mwSize mxGetNumberOfDimensions(const mxArray* array);
bool mxIsCell(const mxArray* array);
bool mxIsStruct(const mxArray* array);
bool mxIsInt8(const mxArray* array);
bool mxIsUint8(const mxArray* array);
bool mxIsInt16(const mxArray* array);
bool mxIsUint16(const mxArray* array);
bool mxIsInt32(const mxArray* array);
bool mxIsUint32(const mxArray* array);
bool mxIsInt64(const mxArray* array);
bool mxIsUint64(const mxArray* array);
bool mxIsSingle(const mxArray* array);
const char* mxGetClassName(const mxArray* array);
double mxGetScalar(const mxArray* array);
int mxGetString(const mxArray* array, char* buffer, mwSize buffer_length);
double* mxGetPr(const mxArray* array);
mxArray* mxCreateDoubleMatrix(mwSize rows, mwSize columns, mxComplexity complexity);
void mxDestroyArray(mxArray* array);
mxArray* mxCreateString(const char* text);
mxArray* mxCreateLogicalScalar(bool value);
mxArray* mxCreateLogicalMatrix(mwSize rows, mwSize columns);
mxLogical* mxGetLogicals(const mxArray* array);
mxArray* mxCreateStructMatrix(mwSize rows, mwSize columns, int field_count, const char** field_names);
int mxGetNumberOfFields(const mxArray* array);
const char* mxGetFieldNameByNumber(const mxArray* array, int field_number);
mxArray* mxGetFieldByNumber(const mxArray* array, mwIndex index, int field_number);
mxArray* mxGetField(const mxArray* array, mwIndex index, const char* field_name);
void mxSetField(mxArray* array, mwIndex index, const char* field_name, mxArray* value);
mxArray* mxDuplicateArray(const mxArray* array);

void* mxCalloc(std::size_t count, std::size_t element_size);
void mxFree(void* block);
void mexMakeMemoryPersistent(void* block);
void mexMakeArrayPersistent(mxArray* array);

int mexAtExit(void (*exit_function)(void));
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* function_name);
[[noreturn]] void mexErrMsgTxt(const char* message);
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);
int mexPrintf(const char* format, ...);
void mexWarnMsgIdAndTxt(const char* identifier, const char* format, ...);

}  // extern "C"

#endif
