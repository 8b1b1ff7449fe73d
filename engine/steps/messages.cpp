// One-line messages framed by blank lines, written to standard output and to
// the trace, so that a user sees a rejected input even without the log file.
#include <cstdio>

#include "steps/messages.h"

namespace {
// A null text prints as an empty message rather than reaching printf.
const char* printable(const char* string) { return string != nullptr ? string : ""; }
}  // namespace

void print_string(FILE* ptr_qox_out, const char* string) {
  const char* const text = printable(string);
  std::printf("\n\n%s\n\n", text);
  // With no trace (the engine was handed null pointers) only the standard
  // output copy is written.
  if (ptr_qox_out != nullptr) std::fprintf(ptr_qox_out, "\n\n%s\n\n", text);
}

void print_string_index(FILE* ptr_qox_out, const char* string, long index) {
  const char* const text = printable(string);
  std::printf("\n\n%s index = %ld\n\n", text, index);
  if (ptr_qox_out != nullptr) std::fprintf(ptr_qox_out, "\n\n%s index = %ld\n\n", text, index);
}
