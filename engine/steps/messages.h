// One-line messages to standard output and to the trace.
#ifndef VORLIN_STEPS_MESSAGES_H
#define VORLIN_STEPS_MESSAGES_H

#include <cstdio>

void print_string(FILE* ptr_qox_out, const char* string);
void print_string_index(FILE* ptr_qox_out, const char* string, long index);

#endif
