// Placeholder until this piece is written; it keeps the library linkable.
#include "qox.h"
#include <cstdlib>

void print_string(FILE*, const char*) { std::abort(); }
void print_string_index(FILE*, const char*, long) { std::abort(); }
