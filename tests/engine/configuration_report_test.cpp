// The configuration report: the whole text against a reference written out
// line by line, and the details a trace reader relies on.
#include <gtest/gtest.h>

#include <string>

#include "qox.h"
#include "steps/configuration_report.h"
#include "test_support.h"

namespace {

// The report for the options below, with the destination "qox.log".
const char* const reference_report = R"(		MERIDOX

/* qox.cpp: vorlin annealing engine, revision 1.0, 2026-12-21 */

OPTIONS_FILE = 1
OPTIONS_FILE_DATA = 1
RECUR_OPTIONS_FILE = 0
RECUR_OPTIONS_FILE_DATA = 0
COST_FILE = 1
QOX_LIB = 0
HAVE_ANSI = 1
IO_PROTOTYPES = 0
TIME_CALC = 0
TIME_STD = 0
TIME_GETRUSAGE = 1
INT_LONG = 1
INT_ALLOC = 0
SMALL_FLOAT =        1e-18
MIN_DOUBLE =        1e-18
MAX_DOUBLE =        1e+18
EPS_DOUBLE =        1e-18
CHECK_EXPONENT = 0
NO_PARAM_TEMP_TEST = 0
NO_COST_TEMP_TEST = 0
SELF_OPTIMIZE = 0
QOX_TEST = 0
QOX_TEST_POINT = 0
QOX_EXIT_ANYTIME = 0
QOX_TEMPLATE = 0
MY_TEMPLATE = 1
QOX_TEMPLATE_LIB = 0
QOX_TEMPLATE_QOX_OUT_PID = 0
QOX_TEMPLATE_MULTIPLE = 0
QOX_TEMPLATE_SELFOPT = 0
QOX_TEMPLATE_SAMPLE = 0
QOX_TEMPLATE_QUEUE = 0
QOX_TEMPLATE_PARALLEL = 0
QOX_TEMPLATE_SAVE = 0
USER_INITIAL_COST_TEMP = 0
RATIO_TEMPERATURE_SCALES = 0
USER_INITIAL_PARAMETERS_TEMPS = 0
DELTA_PARAMETERS = 0
QUENCH_PARAMETERS = 0
QUENCH_COST = 0
QUENCH_PARAMETERS_SCALE = 1
QUENCH_COST_SCALE = 1
OPTIONAL_DATA_DBL = 0
OPTIONAL_DATA_INT = 0
OPTIONAL_DATA_PTR = 0
USER_COST_SCHEDULE = 0
USER_ACCEPT_ASYMP_EXP = 0
USER_ACCEPT_THRESHOLD = 0
USER_ACCEPTANCE_TEST = 1
USER_GENERATING_FUNCTION = 0
USER_REANNEAL_COST = 0
USER_REANNEAL_PARAMETERS = 0
MAXIMUM_REANNEAL_INDEX = 50000
REANNEAL_SCALE =           10
QOX_SAMPLE = 0
ADAPTIVE_OPTIONS = 0
QOX_QUEUE = 0
QOX_RESOLUTION = 0
QOX_FUZZY = 0
FITLOC = 0
FITLOC_ROUND = 1
FITLOC_PRINT = 1
MULTI_MIN = 0
QOX_PARALLEL = 0
FDLIBM_POW = 0
FDLIBM_LOG = 0
FDLIBM_EXP = 0

QOX_PRINT = 1
USER_OUT = qox_usr_out
QOX_OUT = qox.log
USER_QOX_OUT = 1
QOX_PRINT_INTERMED = 1
QOX_PRINT_MORE = 0
INCL_STDOUT = 1
G_FIELD = 12
G_PRECISION = 7
QOX_SAVE = 0
QOX_SAVE_OPT = 0
QOX_SAVE_BACKUP = 0
QOX_PIPE = 0
QOX_PIPE_FILE = 0
SYSTEM_CALL = 1

OPTIONS->Limit_Acceptances = 1000
OPTIONS->Limit_Generated = 99999
OPTIONS->Limit_Invalid_Generated_States = 3
OPTIONS->Accepted_To_Generated_Ratio =       0.0001

OPTIONS->Cost_Precision =        1e-18
OPTIONS->Maximum_Cost_Repeat = 6
OPTIONS->Number_Cost_Samples = 7
OPTIONS->Temperature_Ratio_Scale =        1e-05
OPTIONS->Cost_Parameter_Scale_Ratio =          0.5
OPTIONS->Temperature_Anneal_Scale =          100
OPTIONS->Include_Integer_Parameters = 11
OPTIONS->User_Initial_Parameters = 12
OPTIONS->Sequential_Parameters = -1
OPTIONS->Initial_Parameter_Temperature =         1.25
OPTIONS->Acceptance_Frequency_Modulus = 15
OPTIONS->Generated_Frequency_Modulus = 16
OPTIONS->Reanneal_Cost = 17
OPTIONS->Reanneal_Parameters = 18

OPTIONS->Delta_X =        0.001
OPTIONS->User_Tangents = 20
OPTIONS->Curvature_0 = 21
OPTIONS->Qox_Recursive_Level = 39


)";

// Prints the report from a filled options record and compares the text. Values not set in the
// constructor, such as the limits 1000 and 99999, come from default_options, so a change there
// also changes the expected report. The lines above the OPTIONS-> part do not follow the fields
// set here, apart from QOX_OUT, which shows the destination name.
class ConfigurationReportTest : public ::testing::Test {
 protected:
  // Every integer option gets its own value (its field number where it can),
  // so that a line printing the wrong field shows.
  ConfigurationReportTest() {
    options.Limit_Invalid_Generated_States = 3;
    options.Maximum_Cost_Repeat = 6;
    options.Number_Cost_Samples = 7;
    // Fractions that are exact in binary print without rounding digits: 0.5 is padded on the left
    // to the field width of 12, which together with the space after the equals sign gives ten
    // spaces.
    options.Cost_Parameter_Scale_Ratio = 0.5;
    options.Include_Integer_Parameters = 11;
    options.User_Initial_Parameters = 12;
    options.Initial_Parameter_Temperature = 1.25;
    options.Acceptance_Frequency_Modulus = 15;
    options.Generated_Frequency_Modulus = 16;
    // Values such as 17 and 18 are there to be told apart in the print; no annealing run uses this
    // record.
    options.Reanneal_Cost = 17;
    options.Reanneal_Parameters = 18;
    options.User_Tangents = 20;
    options.Curvature_0 = 21;
    options.Qox_Recursive_Level = 39;
  }

  // Each call prints into a new capture, so a test can change options and ask again without
  // finding the earlier text in front of the new one.
  std::string report() {
    test_support::TraceCapture trace;
    print_qox_options(trace.stream(), &options);
    return trace.text();
  }

  // Declared before options because the initialiser of options passes this buffer on; the name
  // comes back in the QOX_OUT line of the report.
  char name[8] = "qox.log";
  USER_DEFINES options = test_support::default_options(name);
};

// The std::string on the left makes this a comparison of contents, down to tabs, padding and the
// blank lines at the end. A new, dropped or moved report line needs the same edit in the
// reference.
TEST_F(ConfigurationReportTest, WholeReportMatchesReference) { EXPECT_EQ(report(), reference_report); }

TEST_F(ConfigurationReportTest, DetailsTraceReadersRelyOn) {
  const std::string text = report();
  // 1e-4 keeps fixed notation at precision 7, right-justified, then a blank line.
  EXPECT_NE(text.find("\nOPTIONS->Accepted_To_Generated_Ratio =       0.0001\n\n"), std::string::npos);
  // The line ends on both sides tie the match to a whole line, so -1 cannot be found inside a
  // longer number such as -10.
  EXPECT_NE(text.find("\nOPTIONS->Sequential_Parameters = -1\n"), std::string::npos);
  // The report ends with the two line ends of its last option line and one more.
  const std::string last_line = "\nOPTIONS->Qox_Recursive_Level = 39\n\n\n";
  // Has to be an ASSERT: with a shorter text the unsigned subtraction below would wrap round and
  // substr would throw.
  ASSERT_GE(text.size(), last_line.size());
  EXPECT_EQ(text.substr(text.size() - last_line.size()), last_line);
}

TEST_F(ConfigurationReportTest, PrintsTheRunsDestinationNameAndLongLimits) {
  // The name is only printed here. The text still goes to the stream that report() passes in,
  // whatever Qox_Out_File says.
  char other_name[] = "STDOUT";
  options.Qox_Out_File = other_name;
  // Both limits lie outside the range of a 32-bit int, so a line printed through int would show:
  // 5000000000 would come out as 705032704 and -3000000000 as 1294967296. The test needs a long of
  // 64 bits.
  options.Limit_Acceptances = 5000000000L;
  options.Limit_Generated = -3000000000L;
  const std::string text = report();
  // The leading line end keeps the search away from the USER_QOX_OUT line, which contains the same
  // word.
  EXPECT_NE(text.find("\nQOX_OUT = STDOUT\n"), std::string::npos);
  EXPECT_NE(text.find("\nOPTIONS->Limit_Acceptances = 5000000000\n"), std::string::npos);
  EXPECT_NE(text.find("\nOPTIONS->Limit_Generated = -3000000000\n"), std::string::npos);
}

}  // namespace
