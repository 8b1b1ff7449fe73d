// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

int qox_test_qox_options(const long*, const double*, const double*, const double*, const double*, const double*, const long*, const int*, const int*, const int*, FILE*, const USER_DEFINES*) { std::abort(); }
int cost_function_test(double, const double*, const double*, const double*, const long*, double*) { std::abort(); }
