// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

void reanneal(const double*, const double*, const double*, const double*, const double*, double*, const double*, const double*, double*, const double*, const long*, const int*, long*, long*, const STATE*, const STATE*, USER_DEFINES*) { std::abort(); }
