// The configuration report: the first block of every run's trace.
#ifndef VORLIN_STEPS_CONFIGURATION_REPORT_H
#define VORLIN_STEPS_CONFIGURATION_REPORT_H

#include <cstdio>

#include "qox.h"

void print_qox_options(FILE* ptr_qox_out, const USER_DEFINES* OPTIONS);

#endif
