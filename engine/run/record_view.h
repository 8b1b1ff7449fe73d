// What a run puts back into the shared options record when it ends, normally
// or by unwinding: the caller's sequential cursor always, and, for a run
// nested inside another run's cost evaluation, the enclosing run's view of
// the record, so that the enclosing run goes on as if nothing had happened.
#ifndef VORLIN_RUN_RECORD_VIEW_H
#define VORLIN_RUN_RECORD_VIEW_H

#include <tuple>
#include <utility>

#include "qox.h"

namespace record_view {

// The fields that a run rewrites and that the enclosing run and its cost
// function read: one list serves to save them and to put them back.
inline auto fields_of(USER_DEFINES& record) {
  return std::tie(record.Best_Cost, record.Best_Parameters, record.Last_Cost, record.Last_Parameters,
                  record.User_Acceptance_Flag, record.Cost_Acceptance_Flag, record.Cost_Temp_Curr,
                  record.Cost_Temp_Init, record.Cost_Temp_Scale, record.Locate_Cost, record.N_Accepted,
                  record.N_Generated, record.Random_Seed);
}

template <typename... Fields>
std::tuple<Fields...> copy_of(const std::tuple<Fields&...>& fields) {
  return fields;
}

// A saved copy of those fields.
using SavedView = decltype(copy_of(fields_of(std::declval<USER_DEFINES&>())));

}  // namespace record_view

class EnclosingRunViewRestorer {
 public:
  // A run that starts while another one is under way is nested in it.
  explicit EnclosingRunViewRestorer(USER_DEFINES* OPTIONS);
  ~EnclosingRunViewRestorer();
  EnclosingRunViewRestorer(const EnclosingRunViewRestorer&) = delete;
  EnclosingRunViewRestorer& operator=(const EnclosingRunViewRestorer&) = delete;

 private:
  USER_DEFINES* const OPTIONS_;
  const EnclosingRunViewRestorer* const enclosing_;
  // The caller's value; the generator leaves its running cursor there.
  const long sequential_parameters_;
  // Saved for nested runs only; an outermost run leaves the fields for its
  // caller to read.
  record_view::SavedView enclosing_view_{};
};

#endif
