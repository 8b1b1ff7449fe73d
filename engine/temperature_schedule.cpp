#include "temperature_schedule.h"

#include <cmath>

void set_temperature_scales(RunContext& run) {
  const USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  const double c = -std::log(OPTIONS->Temperature_Ratio_Scale) *
                   std::exp(-std::log(OPTIONS->Temperature_Anneal_Scale) / run.xnumber_parameters);
  run.temperature_scale = c;
  const long n = run.n();
  for (long index_v = 0; index_v < n; ++index_v) run.mem.temperature_scale_parameters[index_v] = c;
  *run.mem.temperature_scale_cost = OPTIONS->Cost_Parameter_Scale_Ratio * c;
  run.in.OPTIONS->Cost_Temp_Scale = *run.mem.temperature_scale_cost;
}
