// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

void accept_new_state(qox_random_generator, long*, double*, double*, double*, long*, long*, long*, long*, long*, long*, long*, long*, STATE*, STATE*, USER_DEFINES*) { std::abort(); }
