// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

void print_state(const double*, const double*, const double*, const double*, const double*, const double*, const double*, const long*, int*, const long*, const long*, const long*, const long*, const STATE*, const STATE*, FILE*, const USER_DEFINES*) { std::abort(); }
