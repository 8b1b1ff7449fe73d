// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

int qox_exit(qox_cost_function, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, long*, int*, int*, int*, long*, long*, long*, long*, long*, long*, long*, long*, long*, STATE*, STATE*, STATE*, FILE*, USER_DEFINES*) { std::abort(); }
void Exit_QOX(const char*) { std::abort(); }
