#include "run/temperature_schedule.h"

#include <cmath>

void set_temperature_scales(AnnealingRun& run) {
  const USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  // The scales depend only on these three options and on D, which is fixed
  // for the run, and nothing else writes them; while the options stay as
  // they were (compared bit for bit) the scales in place are already the
  // ones this call would compute, and the two logarithms and the exponential
  // of every iteration are saved.
  const AnnealingRun::ScaleInputs inputs{bits_of(OPTIONS->Temperature_Ratio_Scale),
                                       bits_of(OPTIONS->Temperature_Anneal_Scale),
                                       bits_of(OPTIONS->Cost_Parameter_Scale_Ratio)};
  if (run.scales_derived && inputs == run.scale_inputs) {
    // The record's copy is rewritten every time, as anyone may have written it.
    run.in.OPTIONS->Cost_Temp_Scale = *run.mem.temperature_scale_cost;
    return;
  }
  run.scale_inputs = inputs;
  run.scales_derived = true;

  const double c = -std::log(OPTIONS->Temperature_Ratio_Scale) *
                   std::exp(-std::log(OPTIONS->Temperature_Anneal_Scale) / run.xnumber_parameters);
  run.temperature_scale = c;
  const long n = run.n();
  for (long index_v = 0; index_v < n; ++index_v) run.mem.temperature_scale_parameters[index_v] = c;
  *run.mem.temperature_scale_cost = OPTIONS->Cost_Parameter_Scale_Ratio * c;
  run.in.OPTIONS->Cost_Temp_Scale = *run.mem.temperature_scale_cost;
}
