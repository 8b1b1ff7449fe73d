// The range checks that "set" makes before it stores an int or long option.
#ifndef VORLIN_GATEWAY_OPTION_VALUE_CHECKS_H
#define VORLIN_GATEWAY_OPTION_VALUE_CHECKS_H

namespace gateway {

// True when value truncated toward zero fits an int (so 2147483647.5 does);
// false for NaN, the infinities and everything beyond.
bool truncates_into_int(double value);
bool truncates_into_long(double value);

// Ends the call with an error naming the option unless the value truncates
// into the option's type. Nothing is stored by either.
void require_int_option_value(const char* option_name, double value);
void require_long_option_value(const char* option_name, double value);

}  // namespace gateway

#endif
