// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

int generate_new_state(qox_random_generator, long*, const double*, const double*, const double*, const long*, const int*, STATE*, const STATE*, USER_DEFINES*) { std::abort(); }
double generate_qox_state(qox_random_generator, long*, const double*) { std::abort(); }
