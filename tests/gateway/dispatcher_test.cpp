// The entry point: first-call set-up and its failures, command dispatch,
// the operand checks of "minimize" and every internal allocation failure,
// and the release of the persistent state at unload.
#include <string>

#include "gateway_state.h"
#include "gateway_test_support.h"

namespace gateway_test {
namespace {

using substitute_host::make_complex;
using substitute_host::make_double;
using substitute_host::make_int32;

using DispatcherTest = GatewayTest;

// Texts are compared character for character, so a change to a message in the gateway has to be
// repeated here.
TEST_F(DispatcherTest, EveryCommandAndOperandErrorHasItsExactMessage) {
  const std::vector<double> one = {1.0};
  const std::vector<double> two = {1.0, 2.0};
  const std::string columns = "Error: The second through fifth operands must be columns vectors of the same size.";
  struct Case {
    const char* what;
    std::string message;
    // Stored as a callable so that each command runs inside the loop, next to its own checks, and
    // not while the table is being built. The captured vectors are locals that outlive it.
    std::function<std::string()> call;
  };
  // Commands must match exactly: capitals count and trailing blanks are not trimmed, so "reset"
  // followed by 75 blanks, 80 characters in all, is just another unknown command. The four vector
  // operands must be full, real, double columns of equal length; a sparse, complex, integer or
  // character array fails even when its size fits.
  const Case cases[] = {
      {"no argument", "Error: No command was given.", [] { return error_of(0); }},
      {"numeric command", "Error: The first argument must be a commond.", [] { return error_of(0, 1.0); }},
      {"other capitals", "Error: No such a command.", [] { return error_of(0, "Reset"); }},
      {"upper case", "Error: No such a command.", [] { return error_of(0, "SET"); }},
      {"trailing blank", "Error: No such a command.", [] { return error_of(0, "reset "); }},
      {"command of 80 characters", "Error: No such a command.",
       [] { return error_of(0, std::string("reset") + std::string(75, ' ')); }},
      {"four operands", "Error: At least 5 operands are expected for 'minimize'.",
       [&] { return error_of(5, "minimize", "cost", one, one, one); }},
      {"numeric cost function name", "Error: The first operand must be the name of the cost function",
       [&] { return error_of(5, "minimize", 2.0, one, one, one, one); }},
      {"cost function name of 80 characters", "Error: The name of the cost function is too long.",
       [&] { return error_of(5, "minimize", std::string(80, 'c'), one, one, one, one); }},
      {"row vector", columns,
       [&] { return error_of(5, "minimize", "cost", make_double(1, 2, two), one, one, one); }},
      {"unequal lengths", columns, [&] { return error_of(5, "minimize", "cost", two, two, one, two); }},
      {"row vector of types", columns,
       [&] { return error_of(5, "minimize", "cost", two, two, two, make_double(1, 2, two)); }},
      {"integer-class bound", columns, [&] { return error_of(5, "minimize", "cost", one, make_int32(0), one, one); }},
      {"complex bound", columns,
       [&] { return error_of(5, "minimize", "cost", one, one, make_complex(1, 1), one); }},
      {"sparse initial point", columns,
       [&] { return error_of(5, "minimize", "cost", substitute_host::make_sparse_column({0.0, 1.0}), two, two, two); }},
      {"sparse types", columns,
       [&] { return error_of(5, "minimize", "cost", two, two, two, substitute_host::make_sparse_column({-1.0, 0.0})); }},
      {"character initial point", columns, [&] { return error_of(5, "minimize", "cost", "a", one, one, one); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.message) << c.what;
    // Checked after each row, so a command that called a cost function before noticing the bad
    // operand would be caught at that row.
    EXPECT_EQ(substitute_host::calls_made(), 0) << c.what << ": no cost function may be called";
  }
}

TEST_F(DispatcherTest, ResetAndImmediateExitIgnoreFurtherOperands) {
  // Moves the value away from its default, so that reading 0.001 after the reset shows that the
  // command really ran in spite of the extra operands.
  vorlin(0, "set", "delta_x", 0.5);
  vorlin(0, "reset", 1.0, "more");
  EXPECT_EQ(gateway::module_state().options_record->Delta_X, 0.001);
  vorlin(0, "immediate exit", 1.0);
  EXPECT_EQ(gateway::module_state().options_record->Immediate_Exit, 1);
}

TEST_F(DispatcherTest, FailedExitRegistrationIsReportedAndRetried) {
  substitute_host::fail_next_exit_registration();
  EXPECT_EQ(error_of(0, "set"), "Internal Error: Failed to register exit function.\n");
  // A failed registration must leave no persistent block behind, since no exit function would be
  // there to free it.
  EXPECT_EQ(substitute_host::live_blocks(), 0);
  // The failure applies to one registration only, so this call does the whole set-up again and
  // prints the default seed.
  vorlin(0, "set", "rand_seed");
  EXPECT_EQ(substitute_host::printed_text(), "  rand_seed = 696969\n");
  vorlin(0, "reset");
  // One registration after two further commands: the retry succeeded, and the later "reset" did
  // not register again.
  EXPECT_EQ(substitute_host::exit_registrations(), 1);
  substitute_host::unload_module();
  EXPECT_EQ(substitute_host::live_blocks(), 0) << "the exit function was registered by the retry";
}

TEST_F(DispatcherTest, UnloadFreesThePersistentStateAndALaterCallStartsAfresh) {
  vorlin(0, "set", "rand_seed", 5.0);
  // The two persistent blocks are the options record and its trace file name, the same two whose
  // allocation fails in the set-up tests below.
  EXPECT_EQ(substitute_host::live_blocks(), 2);
  substitute_host::unload_module();
  EXPECT_EQ(substitute_host::live_blocks(), 0);
  // The pointer has to be cleared along with the memory, because the next call goes by it to
  // decide on a new set-up and would otherwise use a freed record.
  EXPECT_EQ(gateway::module_state().options_record, nullptr);
  vorlin(0, "set", "rand_seed");
  // The default is back; a 5 here would mean that the settings had survived the unload.
  EXPECT_EQ(substitute_host::printed_text(), "  rand_seed = 696969\n");
  EXPECT_EQ(substitute_host::live_blocks(), 2);
}

// First-call set-up with one of its two allocations failing; each case runs
// in a process of its own, so the set-up really is the first.
struct SetUpFailure {
  // Counted from 1, starting when the failure is armed: 1 is the options record, 2 the trace file
  // name.
  long failing_calloc;
  const char* message;
  // With the second allocation failing, the record from the first is kept, so 1 block remains;
  // with the first failing there is nothing to keep.
  long blocks_left;  // what the failed set-up keeps for the retry
};

// GoogleTest finds this overload by argument-dependent lookup and prints the text in place of the
// raw bytes of the struct.
void PrintTo(const SetUpFailure& c, std::ostream* out) { *out << "calloc " << c.failing_calloc << " fails"; }

class FirstCallSetUpFailure : public GatewayTest, public ::testing::WithParamInterface<SetUpFailure> {};

TEST_P(FirstCallSetUpFailure, IsReportedAndALaterCallCompletesTheSetUp) {
  substitute_host::fail_calloc_at(GetParam().failing_calloc);
  // The command itself is valid. The error comes from the set-up that has to finish before any
  // command is carried out.
  EXPECT_EQ(error_of(0, "set", "delta_x"), GetParam().message);
  EXPECT_EQ(substitute_host::live_blocks(), GetParam().blocks_left);
  vorlin(0, "set", "delta_x");
  EXPECT_EQ(substitute_host::printed_text(), "  delta_x = 0.001\n");
  EXPECT_EQ(substitute_host::exit_registrations(), 1) << "the exit function is registered once";
  // Two blocks whichever allocation failed: the retry adds only what is absent and does not
  // allocate a second record over one that was kept.
  EXPECT_EQ(substitute_host::live_blocks(), 2);
  EXPECT_EQ(substitute_host::live_temporary_blocks(), 0);
  substitute_host::unload_module();
  EXPECT_EQ(substitute_host::live_blocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Allocations, FirstCallSetUpFailure,
    ::testing::Values(SetUpFailure{1, "Internal Error: USER_DEFINES cannot be allocated.", 0},
                      SetUpFailure{2, "Internal Error: USER_QOX_OPTIONS->Qox_Out_File cannot be allocated.", 1}),
    [](const ::testing::TestParamInfo<SetUpFailure>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, and they must be
      // unique within the suite, so the message text cannot serve.
      return info.param.failing_calloc == 1 ? std::string("OptionsRecord") : std::string("TraceFileName");
    });

// An allocation of "minimize" failing; nothing of the call may stay alive
// and the cost function is never called.
struct MinimizeAllocationFailure {
  // Decides how many blocks "minimize" allocates: five when it is 0, three otherwise, because the
  // critical value and the acceptance flag then need no blocks of their own.
  int test_in_cost_func;
  long failing_calloc;  // counted from the first allocation of the command
  const char* message;
};

void PrintTo(const MinimizeAllocationFailure& c, std::ostream* out) {
  *out << "test_in_cost_func " << c.test_in_cost_func << ", calloc " << c.failing_calloc << " fails";
}

class MinimizeAllocation : public GatewayTest, public ::testing::WithParamInterface<MinimizeAllocationFailure> {};

TEST_P(MinimizeAllocation, FailureIsAnInternalErrorAndLeavesNothingAlive) {
  // Comes before the failure is armed. This first call also does the set-up, whose allocations
  // would otherwise be counted and shift every number in the table.
  vorlin(0, "set", "test_in_cost_func", static_cast<double>(GetParam().test_in_cost_func));
  substitute_host::fail_calloc_at(GetParam().failing_calloc);
  const std::vector<double> point = {0.5, 0.25};
  // The operands are valid, two parameters with bounds and types plus one extra operand, so that
  // every check passes and the allocations are reached.
  EXPECT_EQ(error_of(5, "minimize", "cost", point, std::vector<double>{-1.0, -1.0}, std::vector<double>{1.0, 1.0},
                     std::vector<double>{-1.0, -1.0}, 7.0),
            GetParam().message);
  EXPECT_EQ(substitute_host::calls_made(), 0);
  // A run still marked as active after the error would carry over into the next command.
  EXPECT_FALSE(gateway::run_is_active());
}

// The rows follow the order of allocation, so adding, removing or moving an allocation in
// "minimize" means renumbering them. Both modes share blocks 1 to 3, and only the mode without the
// test goes on to 4 and 5.
INSTANTIATE_TEST_SUITE_P(
    Blocks, MinimizeAllocation,
    ::testing::Values(
        MinimizeAllocationFailure{0, 1, "Internal Error: parameter_dimension cannot be allocated."},
        MinimizeAllocationFailure{0, 2, "Internal Error: parameter_int_real cannot be allocated."},
        MinimizeAllocationFailure{0, 3, "Internal Error: matlab_cost_func_prhs cannot be allocated."},
        MinimizeAllocationFailure{0, 4, "Internal Error: critical_cost_value cannot be allocated."},
        MinimizeAllocationFailure{0, 5, "Internal Error: user_acceptance_flag cannot be allocated."},
        MinimizeAllocationFailure{1, 1, "Internal Error: parameter_dimension cannot be allocated."},
        MinimizeAllocationFailure{1, 2, "Internal Error: parameter_int_real cannot be allocated."},
        MinimizeAllocationFailure{1, 3, "Internal Error: matlab_cost_func_prhs cannot be allocated."}),
    [](const ::testing::TestParamInfo<MinimizeAllocationFailure>& info) {
      // Mode and number together make the name unique, for example "WithoutTestBlock4" for the
      // critical value; the number alone would occur twice.
      return std::string(info.param.test_in_cost_func != 0 ? "WithTest" : "WithoutTest") + "Block" +
             std::to_string(info.param.failing_calloc);
    });

}  // namespace
}  // namespace gateway_test
