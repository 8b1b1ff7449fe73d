// The option table: every option that "set" lists, in listing order, with
// its typed place (a setting of the gateway or a field of the options
// record), its echo format and its default, and the two record fields that
// "reset" writes without listing them. The table is the one source of the
// defaults: "reset", the tests and the benchmarks all take them from here.
// Nothing here calls the host, so the engine's tests can use it too.
#ifndef VORLIN_GATEWAY_OPTION_ROWS_H
#define VORLIN_GATEWAY_OPTION_ROWS_H

#include <cstddef>
#include <variant>
#include <vector>

#include "qox_usr_qox.h"

namespace gateway {

// The gateway's own settings, which the options record does not hold.
struct GatewaySettings {
  long rand_seed = 0;         // the one seed of the random source
  int test_in_cost_func = 0;  // picks the cost bridge of a run
  int use_rejected_cost = 0;  // read by the bridges at every evaluation
};

constexpr std::size_t QOX_OUT_FILE_SIZE = 80;  // the record's trace file name buffer

// Where the options live.
struct OptionPlaces {
  GatewaySettings& settings;
  USER_DEFINES& record;
};

// An option whose value is a T: where it lives and its default.
template <typename T>
struct TypedOption {
  T* (*place)(const OptionPlaces& places);
  T default_value;
};
using LongOption = TypedOption<long>;
using IntOption = TypedOption<int>;
using RealOption = TypedOption<double>;
// The trace file name, copied into the record's buffer of QOX_OUT_FILE_SIZE
// bytes; a record without a buffer keeps none.
struct TextOption {
  char* (*place)(const OptionPlaces& places);
  const char* default_value;
};

enum class Listing {
  listed,           // "set" lists, shows and changes it
  int_as_long,      // listed, an int shown through a %ld format
  reset_only,       // a record field that "reset" writes and "set" does not know
};

struct OptionRow {
  const char* name;
  const char* echo_format;  // nullptr for a reset_only row
  Listing listing;
  std::variant<LongOption, IntOption, RealOption, TextOption> option;
};

// Every row: the listed ones first, in listing order.
const std::vector<OptionRow>& option_rows();

// Writes the default of every row.
void write_option_defaults(GatewaySettings& settings, USER_DEFINES& record);

}  // namespace gateway

#endif
