// Taking and putting back the copy of the persistent options, row by row of
// the option table.
#include "option_snapshot.h"

#include <cstring>
#include <type_traits>
#include <variant>

namespace gateway {
namespace {

// Copies the value of every row from one set of places to another.
void copy_every_option(const OptionPlaces& from, const OptionPlaces& to) {
  for (const OptionRow& row : option_rows()) {
    std::visit(
        [&](const auto& option) {
          using Option = std::decay_t<decltype(option)>;
          if constexpr (std::is_same_v<Option, TextOption>) {
            char* const source = option.place(from);
            char* const target = option.place(to);
            if (source != nullptr && target != nullptr) std::memcpy(target, source, QOX_OUT_FILE_SIZE);
          } else {
            *option.place(to) = *option.place(from);
          }
        },
        row.option);
  }
}

}  // namespace

PersistentOptionsGuard::PersistentOptionsGuard() {
  GatewayModuleState& state = module_state();
  record_ = *state.options_record;
  record_.Qox_Out_File = qox_out_file_;
  copy_every_option(OptionPlaces{state.settings, *state.options_record}, OptionPlaces{settings_, record_});
}

PersistentOptionsGuard::~PersistentOptionsGuard() {
  GatewayModuleState& state = module_state();
  copy_every_option(OptionPlaces{settings_, record_}, OptionPlaces{state.settings, *state.options_record});
}

}  // namespace gateway
