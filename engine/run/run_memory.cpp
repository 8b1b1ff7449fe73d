/*
 * Blocks are obtained by number: obtain walks a range, obtain_block looks up the shape at number -
 * 1 in BLOCK_SHAPES, and hand_out stores the pointer in the matching typed member. The table and
 * the switch must therefore keep the same order. Ownership is kept apart from the typed members,
 * in blocks_, so the destructor can release whatever was obtained, however far the range got.
 */
#include "run/run_memory.h"

#include <cstdio>
#include <cstdlib>

#include "run/block_source.h"
#include "run/step_calls.h"

namespace {

struct BlockShape {
  const char* name;
  std::size_t element_size;
  // True gives the block vector_length_ elements, false a single one.
  bool per_parameter;
};

// The order, the names (used in the failure text) and the element types of
// the run's blocks.
constexpr BlockShape BLOCK_SHAPES[RunMemory::NUMBER_OF_BLOCKS] = {
    {"curvature_flag", sizeof(int), false},
    {"maximum_tangent", sizeof(double), false},
    {"accepted_to_generated_ratio", sizeof(double), false},
    {"temperature_scale_cost", sizeof(double), false},
    {"current_cost_temperature", sizeof(double), false},
    {"initial_cost_temperature", sizeof(double), false},
    {"index_exit_v", sizeof(long), false},
    {"start_sequence", sizeof(long), false},
    {"number_generated", sizeof(long), false},
    {"best_number_generated_saved", sizeof(long), false},
    {"recent_number_generated", sizeof(long), false},
    {"number_accepted", sizeof(long), false},
    {"recent_number_acceptances", sizeof(long), false},
    {"index_cost_acceptances", sizeof(long), false},
    {"number_acceptances_saved", sizeof(long), false},
    {"best_number_accepted_saved", sizeof(long), false},
    {"number_invalid_generated_states", sizeof(long), false},
    {"current_generated_state", sizeof(STATE), false},
    {"last_saved_state", sizeof(STATE), false},
    {"best_generated_state", sizeof(STATE), false},
    {"current_generated_state->parameter", sizeof(double), true},
    {"last_saved_state->parameter", sizeof(double), true},
    {"best_generated_state->parameter", sizeof(double), true},
    {"initial_user_parameter_temp", sizeof(double), true},
    {"index_parameter_generations", sizeof(long), true},
    {"current_user_parameter_temp", sizeof(double), true},
    {"temperature_scale_parameters", sizeof(double), true},
};

}  // namespace

// A count of 3 gives vectors of 3 elements. Zero and negative counts give 1, which also keeps a
// negative long from turning into a huge std::size_t.
RunMemory::RunMemory(long number_parameters)
    : vector_length_(number_parameters > 0 ? static_cast<std::size_t>(number_parameters) : 1) {}

// Slots that were not obtained are still null, which free ignores, so a partly filled object needs
// no special case. An installed allocator must return memory that free accepts.
RunMemory::~RunMemory() {
  // Latest first, so each state's vector goes before its record.
  for (int index = NUMBER_OF_BLOCKS - 1; index >= 0; --index) std::free(blocks_[index]);
}

// Both ends are inclusive. Request each number once per object: a second request would overwrite
// its slot and lose the first block.
bool RunMemory::obtain(int first, int last) {
  for (int number = first; number <= last; ++number) {
    if (!obtain_block(number)) {
      // Block numbers start at 1 and table rows at 0, so a failure on block 9 reads row 8 and
      // gives "qox(): number_generated". snprintf cuts the text to the buffer's size.
      std::snprintf(exit_msg, sizeof exit_msg, "qox(): %s", BLOCK_SHAPES[number - 1].name);
      report_failed_allocation(exit_msg);
      return false;
    }
  }
  return true;
}

bool RunMemory::obtain_block(int number) {
  const BlockShape& shape = BLOCK_SHAPES[number - 1];
  const std::size_t count = shape.per_parameter ? vector_length_ : 1;
  void* const block = qox_obtain_block(count, shape.element_size);
  if (block == nullptr) return false;
  // This slot is what the destructor frees; the typed member set next is only a view of the same
  // block.
  blocks_[number - 1] = block;
  hand_out(number, block);
  return true;
}

// Each cast must agree with the element size in the same table row, because the block was sized
// from that row.
void RunMemory::hand_out(int number, void* block) {
  switch (number) {
    case 1: curvature_flag = static_cast<int*>(block); break;
    case 2: maximum_tangent = static_cast<double*>(block); break;
    case 3: accepted_to_generated_ratio = static_cast<double*>(block); break;
    case 4: temperature_scale_cost = static_cast<double*>(block); break;
    case 5: current_cost_temperature = static_cast<double*>(block); break;
    case 6: initial_cost_temperature = static_cast<double*>(block); break;
    case 7: index_exit_v = static_cast<long*>(block); break;
    case 8: start_sequence = static_cast<long*>(block); break;
    case 9: number_generated = static_cast<long*>(block); break;
    case 10: best_number_generated_saved = static_cast<long*>(block); break;
    case 11: recent_number_generated = static_cast<long*>(block); break;
    case 12: number_accepted = static_cast<long*>(block); break;
    case 13: recent_number_acceptances = static_cast<long*>(block); break;
    case 14: index_cost_acceptances = static_cast<long*>(block); break;
    case 15: number_acceptances_saved = static_cast<long*>(block); break;
    case 16: best_number_accepted_saved = static_cast<long*>(block); break;
    case 17: number_invalid_generated_states = static_cast<long*>(block); break;
    case 18: current_generated_state = static_cast<STATE*>(block); break;
    case 19: last_saved_state = static_cast<STATE*>(block); break;
    case 20: best_generated_state = static_cast<STATE*>(block); break;
    // Writes through the record from block 18, so blocks 18 to 20 must be obtained before 21 to
    // 23; until then the state pointers are null.
    case 21: current_generated_state->parameter = static_cast<double*>(block); break;
    case 22: last_saved_state->parameter = static_cast<double*>(block); break;
    case 23: best_generated_state->parameter = static_cast<double*>(block); break;
    case 24: initial_user_parameter_temp = static_cast<double*>(block); break;
    case 25: index_parameter_generations = static_cast<long*>(block); break;
    case 26: current_user_parameter_temp = static_cast<double*>(block); break;
    case 27: temperature_scale_parameters = static_cast<double*>(block); break;
    default: break;
  }
}
