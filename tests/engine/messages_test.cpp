// Framed messages: the standard-output copy first, then the trace copy.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "qox.h"
#include "steps/messages.h"
#include "test_support.h"

namespace {

using test_support::TraceCapture;

struct MessageCase {
  const char* text;
  bool indexed;
  long index;
  const char* expected;
};

TEST(Messages, FramedTextGoesToStandardOutputAndTrace) {
  const MessageCase cases[] = {
      {"*** seed == NULL ***", false, 0, "\n\n*** seed == NULL ***\n\n"},
      {"", false, 0, "\n\n\n\n"},
      {"*** parameter_minimum[] > parameter_maximum[] ***", true, 2,
       "\n\n*** parameter_minimum[] > parameter_maximum[] *** index = 2\n\n"},
      {"text", true, LONG_MIN, "\n\ntext index = -9223372036854775808\n\n"},
      {"", true, 0, "\n\n index = 0\n\n"},
  };
  for (const MessageCase& c : cases) {
    TraceCapture trace;
    testing::internal::CaptureStdout();
    if (c.indexed) {
      print_string_index(trace.stream(), c.text, c.index);
    } else {
      print_string(trace.stream(), c.text);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    EXPECT_EQ(trace.text(), c.expected);
  }
}

TEST(Messages, WithoutATraceOnlyStandardOutputIsWritten) {
  testing::internal::CaptureStdout();
  print_string(nullptr, "*** OPTIONS == NULL ***");
  print_string_index(nullptr, "*** x ***", 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\n*** OPTIONS == NULL ***\n\n\n\n*** x *** index = 4\n\n");
}

TEST(Messages, TraceOnStandardOutputShowsTheMessageTwice) {
  testing::internal::CaptureStdout();
  print_string(stdout, "twice");
  print_string_index(stdout, "again", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n\ntwice\n\n\n\ntwice\n\n\n\nagain index = 1\n\n\n\nagain index = 1\n\n");
}

}  // namespace
