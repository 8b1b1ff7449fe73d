// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

void print_qox_options(FILE*, const USER_DEFINES*) { std::abort(); }
