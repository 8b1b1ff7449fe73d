// The constraint layer: nonlcon's outputs checked and read, the rule of the
// search cost, and the points the layer keeps.
#include "constraint_layer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "call_outputs.h"
#include "host_resources.h"
#include "identified_error.h"

namespace gateway {
namespace {

const char* const CALLER = "vorlin_minimize";

[[noreturn]] void refuse(const std::string& message) { throw IdentifiedError("vorlin:badConstraints", message); }

// One value as the host's %.5g writes it (Inf, -Inf and NaN by name).
std::string shown_value(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.5g", value);
  return text;
}

// The array that a host function gives for v (double, full), owned.
HostArray host_converted(const mxArray* v, const char* function) {
  CallOutputs<1> outputs;
  mxArray* inputs[1] = {const_cast<mxArray*>(v)};
  mexCallMATLAB(1, outputs.slots, 1, inputs, function);
  HostArray converted(outputs.slots[0]);
  outputs.slots[0] = nullptr;
  return converted;
}

// "2x2", "1x1x3": the size of v as the messages write it.
std::string size_text(const mxArray* v) {
  if (mxGetNumberOfDimensions(v) == 2) {
    char text[64];
    std::snprintf(text, sizeof text, "%zux%zu", mxGetM(v), mxGetN(v));
    return text;
  }
  const HostArray dims = host_converted(v, "size");
  std::string text;
  const std::size_t count = mxGetNumberOfElements(dims.get());
  for (std::size_t i = 0; i < count; ++i) {
    char part[32];
    std::snprintf(part, sizeof part, "%s%.0f", i > 0 ? "x" : "", mxGetPr(dims.get())[i]);
    text += part;
  }
  return text;
}

bool is_vector_or_empty(const mxArray* v) {
  if (mxGetNumberOfElements(v) == 0) return true;
  return mxGetNumberOfDimensions(v) == 2 && (mxGetM(v) == 1 || mxGetN(v) == 1);
}

bool is_plain_double(const mxArray* v) { return mxIsDouble(v) && !mxIsComplex(v) && !mxIsSparse(v); }

}  // namespace

std::string shown_point(const double* x, std::size_t n) {
  std::string text;
  if (n == 0) {
    text = "zeros(1,0)";
  } else if (n == 1) {
    text = shown_value(x[0]);
  } else {
    text = "[";
    for (std::size_t i = 0; i < n; ++i) text += (i > 0 ? " " : "") + shown_value(x[i]);
    text += "]";
  }
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

bool asks_too_many_outputs_of_nonlcon(const std::string& identifier, const std::string& message) {
  if (identifier == "MATLAB:TooManyOutputs" || identifier == "MATLAB:maxlhs" ||
      identifier == "MATLAB:unassignedOutputs") {
    return true;
  }
  return message.find("undefined in return list") != std::string::npos ||
         message.find("called with too many outputs") != std::string::npos ||
         message.find("invalid number of output arguments") != std::string::npos;
}

ConstraintLayer::ConstraintLayer(double tolerance, std::size_t n)
    : tolerance_(tolerance),
      n_(n),
      keep_(4 * (n + 1) + 16),
      ring_x_(n * keep_),
      ring_f_(keep_),
      ring_violation_(keep_),
      ring_feasible_(keep_) {}

void ConstraintLayer::refuse_too_few_outputs(const std::string& nonlcon_name) {
  refuse(std::string(CALLER) + ": option NonlinearConstraints (" + nonlcon_name +
         ") gave fewer than two outputs; it must return [c, ceq] (ceq = [] when there are no equalities).");
}

void ConstraintLayer::check_shape(const mxArray* v, const char* name, const double* x) const {
  if (!(mxIsNumeric(v) || mxIsLogical(v))) {
    refuse(std::string(CALLER) + ": option NonlinearConstraints: " + name + " at x = " + shown_point(x, n_) +
           " is a " + mxGetClassName(v) + "; [c, ceq] = nonlcon(x) must return numeric c and ceq ([] for none).");
  }
  if (!is_vector_or_empty(v)) {
    refuse(std::string(CALLER) + ": option NonlinearConstraints: " + name + " at x = " + shown_point(x, n_) +
           " is a " + size_text(v) + " matrix; c and ceq must be vectors ([] for none).");
  }
}

void ConstraintLayer::convert(const mxArray* v, const char* name, std::size_t expected, const double* x,
                              std::vector<double>& values) const {
  HostArray converted;
  if (!is_plain_double(v)) {
    if (mxIsComplex(v)) {
      refuse(std::string(CALLER) + ": option NonlinearConstraints: " + name + " at x = " + shown_point(x, n_) +
             " is complex; c and ceq must be real.");
    }
    // logical, single, the integer classes and sparse arrays: as doubles
    if (mxIsSparse(v)) {
      converted = host_converted(v, "full");
      v = converted.get();
    }
    if (!mxIsDouble(v)) {
      converted = host_converted(v, "double");
      v = converted.get();
    }
  }
  const std::size_t count = mxGetNumberOfElements(v);
  if (count != expected) {
    char text[64];
    std::snprintf(text, sizeof text, " has %zu elements at x = ", count);
    char first[64];
    std::snprintf(first, sizeof first, " and had %zu at the first point", expected);
    refuse(std::string(CALLER) + ": option NonlinearConstraints: " + name + text + shown_point(x, n_) + first +
           "; their number must not change.");
  }
  const double* const data = mxGetPr(v);
  values.assign(data, data + count);
  const auto nan = std::find_if(values.begin(), values.end(), [](double value) { return std::isnan(value); });
  if (nan != values.end()) {
    char index[32];
    std::snprintf(index, sizeof index, "(%td)", nan - values.begin() + 1);
    refuse(std::string(CALLER) + ": option NonlinearConstraints: " + name + index + " is NaN at x = " +
           shown_point(x, n_) + "; c and ceq must be numbers (Inf in c marks a point far outside).");
  }
}

void ConstraintLayer::fix_sizes(std::size_t c_count, std::size_t ceq_count) {
  c_count_ = c_count;
  ceq_count_ = ceq_count;
  ring_values_.assign((c_count_ + ceq_count_) * keep_, 0.0);
  has_sizes_ = true;
}

void ConstraintLayer::read(const mxArray* c, const mxArray* ceq, const double* x, ConstraintValues& values) {
  if (!has_sizes_) {
    // The first answer: both shapes are checked before any value.
    check_shape(c, "c", x);
    check_shape(ceq, "ceq", x);
    fix_sizes(mxGetNumberOfElements(c), mxGetNumberOfElements(ceq));
  } else {
    check_shape(c, "c", x);
  }
  convert(c, "c", c_count_, x, values.c);
  // An empty ceq where there are no equalities is not looked at further.
  if (ceq_count_ == 0 && mxGetNumberOfElements(ceq) == 0) {
    values.ceq.clear();
    return;
  }
  check_shape(ceq, "ceq", x);
  convert(ceq, "ceq", ceq_count_, x, values.ceq);
}

ConstrainedPoint ConstraintLayer::judge(const double* x, double f, bool valid, const ConstraintValues& values) {
  if (!has_sizes_) fix_sizes(values.c.size(), values.ceq.size());
  // sum(max(c, 0)) + sum(abs(ceq)) and max([0; c; abs(ceq)]), each sum
  // from 0 in the order of the elements
  double inequalities = 0.0;
  double equalities = 0.0;
  double worst = 0.0;
  for (const double value : values.c) {
    inequalities += std::max(value, 0.0);
    if (value > worst) worst = value;
  }
  for (const double value : values.ceq) {
    const double magnitude = std::fabs(value);
    equalities += magnitude;
    if (magnitude > worst) worst = magnitude;
  }
  const double total = inequalities + equalities;

  ConstrainedPoint point;
  point.violation = worst;
  const bool usable = valid && std::fabs(f) < 1.0e18;
  point.feasible = usable && worst <= tolerance_;
  if (!usable) {
    point.search_cost = NAN;
  } else if (point.feasible) {
    point.search_cost = f;
    if (!has_best_ || f < best_f_) {
      has_best_ = true;
      best_f_ = f;
      best_x_.assign(x, x + n_);
      best_violation_ = worst;
    }
  } else {
    // the scale of the first comparable cost seen
    if (std::isnan(weight_)) weight_ = 1.0 + std::fabs(f);
    point.search_cost = f + weight_ * total;
  }
  if (usable && (worst < least_violation_ || (worst == least_violation_ && f < least_f_))) {
    has_least_ = true;
    least_violation_ = worst;
    least_f_ = f;
    least_x_.assign(x, x + n_);
  }

  const std::size_t slot = next_;
  std::copy_n(x, n_, ring_x_.begin() + static_cast<std::ptrdiff_t>(slot * n_));
  const std::size_t m = c_count_ + ceq_count_;
  const auto values_at = ring_values_.begin() + static_cast<std::ptrdiff_t>(slot * m);
  std::copy(values.c.begin(), values.c.end(), values_at);
  std::copy(values.ceq.begin(), values.ceq.end(), values_at + static_cast<std::ptrdiff_t>(c_count_));
  ring_f_[slot] = f;
  ring_violation_[slot] = worst;
  ring_feasible_[slot] = point.feasible;
  next_ = (slot + 1) % keep_;
  ++fresh_;
  return point;
}

RecentPoints ConstraintLayer::take() {
  RecentPoints points;
  const std::size_t k = std::min(fresh_, keep_);
  points.count = k;
  const std::size_t m = c_count_ + ceq_count_;
  for (std::size_t j = 0; j < k; ++j) {
    const std::size_t slot = (next_ + keep_ - k + j) % keep_;
    const auto x_at = ring_x_.begin() + static_cast<std::ptrdiff_t>(slot * n_);
    points.x.insert(points.x.end(), x_at, x_at + static_cast<std::ptrdiff_t>(n_));
    const auto values_at = ring_values_.begin() + static_cast<std::ptrdiff_t>(slot * m);
    points.c.insert(points.c.end(), values_at, values_at + static_cast<std::ptrdiff_t>(c_count_));
    points.ceq.insert(points.ceq.end(), values_at + static_cast<std::ptrdiff_t>(c_count_),
                      values_at + static_cast<std::ptrdiff_t>(m));
    points.f.push_back(ring_f_[slot]);
    points.violation.push_back(ring_violation_[slot]);
    points.feasible.push_back(ring_feasible_[slot]);
  }
  fresh_ = 0;
  return points;
}

}  // namespace gateway
