// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

void cost_derivatives(qox_cost_function, double*, double*, double*, double*, double*, long*, int*, int*, int*, int*, long*, STATE*, STATE*, FILE*, USER_DEFINES*) { std::abort(); }
