// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

double qox(qox_cost_function, qox_random_generator, long*, double*, double*, double*, double*, double*, long*, int*, int*, int*, USER_DEFINES*) { std::abort(); }
