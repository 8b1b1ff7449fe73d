// The working memory of one run: 27 zero-filled blocks obtained in a fixed
// order and released together when the run ends, however it ends.
#ifndef VORLIN_RUN_MEMORY_H
#define VORLIN_RUN_MEMORY_H

#include <cstddef>

#include "qox.h"

class RunMemory {
 public:
  static constexpr int NUMBER_OF_BLOCKS = 27;

  explicit RunMemory(long number_parameters);
  ~RunMemory();
  RunMemory(const RunMemory&) = delete;
  RunMemory& operator=(const RunMemory&) = delete;

  // Obtains blocks first to last (numbered 1 to 27 in table order). On the
  // first block that cannot be obtained it composes "qox(): <block name>" in
  // exit_msg, reports it through Exit_QOX and returns false; the blocks
  // obtained so far stay owned and are released by the destructor.
  bool obtain(int first, int last);

  // Blocks 1 to 17: the run's scalars.
  int* curvature_flag = nullptr;
  double* maximum_tangent = nullptr;
  double* accepted_to_generated_ratio = nullptr;
  double* temperature_scale_cost = nullptr;
  double* current_cost_temperature = nullptr;
  double* initial_cost_temperature = nullptr;
  long* index_exit_v = nullptr;
  long* start_sequence = nullptr;
  long* number_generated = nullptr;
  long* best_number_generated_saved = nullptr;
  long* recent_number_generated = nullptr;
  long* number_accepted = nullptr;
  long* recent_number_acceptances = nullptr;
  long* index_cost_acceptances = nullptr;
  long* number_acceptances_saved = nullptr;
  long* best_number_accepted_saved = nullptr;
  long* number_invalid_generated_states = nullptr;
  // Blocks 18 to 20: the three states; blocks 21 to 23 are their vectors and
  // are hung into them as soon as they are obtained.
  STATE* current_generated_state = nullptr;
  STATE* last_saved_state = nullptr;
  STATE* best_generated_state = nullptr;
  // Blocks 24 to 27: one value per parameter.
  double* initial_user_parameter_temp = nullptr;
  long* index_parameter_generations = nullptr;
  double* current_user_parameter_temp = nullptr;
  double* temperature_scale_parameters = nullptr;

 private:
  bool obtain_block(int number);
  void hand_out(int number, void* block);

  // Elements of each per-parameter block: never 0, so that a run with no
  // parameters still gets a block it can own and release.
  const std::size_t vector_length_;
  void* blocks_[NUMBER_OF_BLOCKS] = {};
};

#endif
