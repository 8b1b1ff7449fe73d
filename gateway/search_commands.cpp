// The search commands: their operands read by field name, the records kept
// by id in the module state, and the run and state structs they hand back.
#include "search_commands.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gateway_error.h"
#include "gateway_state.h"
#include "host_resources.h"
#include "identified_error.h"
#include "engine_run.h"
#include "option_rows.h"
#include "option_snapshot.h"
#include "option_value_checks.h"
#include "search_anneal.h"
#include "search_call.h"
#include "search_evolve.h"
#include "truncation.h"

namespace gateway {
namespace {

[[noreturn]] void refuse_operand(const char* command, const char* what) {
  char message[256];
  std::snprintf(message, sizeof message, "Error: '%s': %s", command, what);
  raise_gateway_error(message);
}

bool is_real_double(const mxArray* array) {
  return mxIsDouble(array) && !mxIsComplex(array) && !mxIsSparse(array);
}

bool is_real_double_scalar(const mxArray* array) {
  return is_real_double(array) && mxGetM(array) == 1 && mxGetN(array) == 1;
}

// A 1x1 struct operand, read field by field. Every missing field and every
// field of the wrong class, shape or value is an error that names it.
class StructOperand {
 public:
  StructOperand(const char* command, const char* name, const mxArray* operand)
      : command_(command), name_(name), operand_(operand) {
    if (!mxIsStruct(operand) || mxGetNumberOfElements(operand) != 1) {
      char what[128];
      std::snprintf(what, sizeof what, "%s must be a 1x1 struct.", name);
      refuse_operand(command, what);
    }
  }

  const mxArray* field(const char* field) const {
    const mxArray* const value = mxGetField(operand_, 0, field);
    if (value == nullptr) {
      char what[128];
      std::snprintf(what, sizeof what, "%s.%s is missing.", name_, field);
      refuse_operand(command_, what);
    }
    return value;
  }

  [[noreturn]] void refuse(const char* field, const char* requirement) const {
    char what[224];
    std::snprintf(what, sizeof what, "%s.%s must be %s.", name_, field, requirement);
    refuse_operand(command_, what);
  }

  // A real double scalar for which accept is true.
  double number(const char* field, const char* requirement, bool (*accept)(double)) const {
    const mxArray* const value = this->field(field);
    if (!is_real_double_scalar(value) || !accept(mxGetScalar(value))) refuse(field, requirement);
    return mxGetScalar(value);
  }

  // A logical scalar, or a real double scalar 0 or 1.
  bool flag(const char* field) const {
    const mxArray* const value = this->field(field);
    if (mxIsLogical(value) && mxGetNumberOfElements(value) == 1) return mxGetScalar(value) != 0.0;
    if (is_real_double_scalar(value) && (mxGetScalar(value) == 0.0 || mxGetScalar(value) == 1.0)) {
      return mxGetScalar(value) != 0.0;
    }
    refuse(field, "a logical scalar");
  }

  // A real double column of n values (any length when n is none), each
  // accepted by accept.
  static constexpr std::size_t any_length = static_cast<std::size_t>(-1);
  std::vector<double> column(const char* field, std::size_t n, const char* requirement,
                             bool (*accept)(double)) const {
    const mxArray* const value = this->field(field);
    if (!is_real_double(value) || mxGetN(value) != 1 || (n != any_length && mxGetM(value) != n)) {
      refuse(field, requirement);
    }
    const std::size_t rows = mxGetM(value);
    std::vector<double> values(rows);
    if (rows > 0) std::copy_n(mxGetPr(value), rows, values.begin());
    if (!std::all_of(values.begin(), values.end(), accept)) refuse(field, requirement);
    return values;
  }

 private:
  const char* command_;
  const char* name_;
  const mxArray* operand_;
};

bool is_finite(double value) { return std::isfinite(value); }
bool is_not_nan(double value) { return !std::isnan(value); }
bool is_non_negative(double value) { return value >= 0.0; }
bool is_finite_non_negative(double value) { return value >= 0.0 && value < INFINITY; }
bool is_parameter_type(double value) { return value == -1.0 || value == 1.0; }
bool is_fun_outputs(double value) { return value == 0.0 || value == 1.0 || value == 2.0 || value == 3.0; }

bool is_function_handle(const mxArray* array) { return mxIsClass(array, "function_handle"); }

// The record id operand: a real double scalar.
long record_id_of(const char* command, const mxArray* operand) {
  if (!is_real_double_scalar(operand)) refuse_operand(command, "the record id must be a real double scalar.");
  const double id = mxGetScalar(operand);
  // An id that is not a whole positive number names no record.
  return id >= 1.0 && id < 9.0e15 && id == std::floor(id) ? static_cast<long>(id) : 0;
}

std::shared_ptr<SearchCall> find_record(long id) {
  auto& records = module_state().search_calls;
  const auto found = records.find(id);
  return found != records.end() ? found->second : nullptr;
}

std::shared_ptr<SearchCall> record_of(const char* command, const mxArray* operand) {
  const long id = record_id_of(command, operand);
  std::shared_ptr<SearchCall> record = find_record(id);
  if (!record) {
    char what[128];
    std::snprintf(what, sizeof what, "there is no search record %.17g.", mxGetScalar(operand));
    refuse_operand(command, what);
  }
  return record;
}

// A record that an evaluating command may use: not in use by another one
// (fun or progress evaluating through its own record).
std::shared_ptr<SearchCall> free_record_of(const char* command, const mxArray* operand) {
  std::shared_ptr<SearchCall> record = record_of(command, operand);
  if (record->in_use()) {
    char what[160];
    std::snprintf(what, sizeof what, "search record %.17g is in use by a command under way.", mxGetScalar(operand));
    refuse_operand(command, what);
  }
  return record;
}

// ---- the structs handed back

HostArray new_scalar(double value) {
  HostArray scalar = new_double_array(1, 1);
  *mxGetPr(scalar.get()) = value;
  return scalar;
}

HostArray column_or_nan(const std::vector<double>& values, bool has_values, std::size_t n) {
  HostArray column = new_double_array(n, 1);
  if (n > 0) {
    if (has_values) {
      std::copy_n(values.begin(), n, mxGetPr(column.get()));
    } else {
      std::fill_n(mxGetPr(column.get()), n, NAN);
    }
  }
  return column;
}

// A 1x1 struct filled field by field; each value is owned by the struct
// once set.
class OutputStruct {
 public:
  template <std::size_t Count>
  explicit OutputStruct(const char* const (&names)[Count])
      : array_(mxCreateStructMatrix(1, 1, static_cast<int>(Count), const_cast<const char**>(names))) {}
  void set(const char* name, HostArray value) { mxSetField(array_.get(), 0, name, value.release()); }
  void set(const char* name, double value) { set(name, new_scalar(value)); }
  void set_text(const char* name, const char* text) { set(name, HostArray(mxCreateString(text))); }
  HostArray release() { return std::move(array_); }

 private:
  HostArray array_;
};

HostArray state_struct(const SearchCall& call) {
  const double max_evaluations = call.limits().max_evaluations;
  const double max_time = call.limits().max_time;
  static const char* const names[] = {"evaluations", "elapsed",  "fval",           "x",        "stop",
                                      "history",     "generated", "accepted",      "evaluationsLeft",
                                      "timeLeft",    "funcErrors", "outputs",       "feasibleEvaluations"};
  OutputStruct state(names);
  const double elapsed = call.elapsed();
  state.set("evaluations", static_cast<double>(call.evaluations()));
  state.set("elapsed", elapsed);
  state.set("fval", call.has_best() ? call.best_cost() : NAN);
  state.set("x", column_or_nan(call.best_x(), call.has_best(), call.dimension()));
  state.set_text("stop", stop_name(call.stop()));
  const std::vector<double>& pairs = call.history();
  const std::size_t entries = pairs.size() / 2;
  HostArray history = new_double_array(entries, 2);
  for (std::size_t i = 0; i < entries; ++i) {
    mxGetPr(history.get())[i] = pairs[2 * i];
    mxGetPr(history.get())[i + entries] = pairs[2 * i + 1];
  }
  state.set("history", std::move(history));
  state.set("generated", static_cast<double>(call.generated()));
  state.set("accepted", static_cast<double>(call.accepted()));
  state.set("evaluationsLeft", std::max(max_evaluations - static_cast<double>(call.evaluations()), 0.0));
  state.set("timeLeft", max_time < INFINITY ? std::max(max_time - elapsed, 0.0) : INFINITY);
  state.set("funcErrors", static_cast<double>(call.fun_errors()));
  state.set("outputs", static_cast<double>(call.fun_outputs()));
  state.set("feasibleEvaluations", static_cast<double>(call.feasible_evaluations()));
  return state.release();
}

HostArray run_struct(const AnnealOutcome& outcome, std::size_t n) {
  static const char* const names[] = {"x",         "fval",      "engineStatus", "engineFlag", "evaluations",
                                      "generated", "accepted", "seed",         "ended"};
  OutputStruct run(names);
  run.set("x", column_or_nan(outcome.best_x, outcome.has_best, n));
  run.set("fval", outcome.has_best ? outcome.best_cost : NAN);
  run.set("engineStatus", static_cast<double>(outcome.engine_status));
  run.set("engineFlag", static_cast<double>(outcome.engine_flag));
  run.set("evaluations", static_cast<double>(outcome.evaluations));
  run.set("generated", static_cast<double>(outcome.generated));
  run.set("accepted", static_cast<double>(outcome.accepted));
  run.set("seed", static_cast<double>(outcome.seed));
  run.set_text("ended", outcome.ended);
  return run.release();
}

// ---- the commands

void open_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search open";
  if (nrhs != 4) refuse_operand(command, "it expects fun, problem and limits.");
  if (!is_function_handle(prhs[1])) refuse_operand(command, "fun must be a function handle.");

  const StructOperand problem_operand(command, "problem", prhs[2]);
  SearchProblem problem;
  problem.lower = problem_operand.column("lb", StructOperand::any_length, "a real double column of finite values",
                                         is_finite);
  const std::size_t n = problem.lower.size();
  char requirement[96];
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu finite values", n);
  problem.upper = problem_operand.column("ub", n, requirement, is_finite);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(problem.lower[i] <= problem.upper[i])) problem_operand.refuse("ub", "no smaller than problem.lb");
  }
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu values -1 (real) or 1 (integer)", n);
  problem.types = problem_operand.column("types", n, requirement, is_parameter_type);
  problem.fun_outputs = static_cast<int>(problem_operand.number("outputs", "0 (told by fun at its first evaluation), 1, 2 or 3", is_fun_outputs));
  problem.as_row = problem_operand.flag("asRow");
  problem.errors_as_invalid = problem_operand.flag("errorsAsInvalid");
  // problem.constraints (optional): nonlcon and its tolerance
  const mxArray* nonlcon = nullptr;
  if (mxGetField(prhs[2], 0, "constraints") != nullptr) {
    const StructOperand constraints(command, "problem.constraints", problem_operand.field("constraints"));
    nonlcon = constraints.field("nonlcon");
    if (!is_function_handle(nonlcon)) constraints.refuse("nonlcon", "a function handle");
    problem.constraint_tolerance =
        constraints.number("tolerance", "a finite real double scalar >= 0", is_finite_non_negative);
    if (problem.fun_outputs == 3) problem_operand.refuse("outputs", "0, 1 or 2 with constraints");
  }

  const StructOperand limits_operand(command, "limits", prhs[3]);
  SearchLimits limits;
  limits.max_evaluations =
      limits_operand.number("maxEvaluations", "a real double scalar >= 0 (Inf for none)", is_non_negative);
  limits.max_time = limits_operand.number("maxTime", "a real double scalar >= 0 (Inf for none)", is_non_negative);
  limits.elapsed = limits_operand.number("elapsed", "a finite real double scalar >= 0", is_finite_non_negative);
  limits.objective_limit =
      limits_operand.number("objectiveLimit", "a real double scalar, not NaN (-Inf for none)", is_not_nan);
  const mxArray* const progress = limits_operand.field("progress");
  const bool has_progress = is_function_handle(progress);
  if (!has_progress && mxGetNumberOfElements(progress) != 0) {
    limits_operand.refuse("progress", "a function handle or []");
  }
  limits.progress_every =
      limits_operand.number("progressEvery", "a finite real double scalar >= 0", is_finite_non_negative);
  limits.progress_at_best = limits_operand.flag("progressAtBest");

  GatewayModuleState& state = module_state();
  const long id = state.next_search_id;
  state.search_calls[id] =
      std::make_shared<SearchCall>(prhs[1], has_progress ? progress : nullptr, std::move(problem), limits, nonlcon);
  state.next_search_id = id + 1;
  plhs[0] = new_scalar(static_cast<double>(id)).release();
}

void anneal_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search anneal";
  if (nrhs != 3) refuse_operand(command, "it expects the record id and start.");
  const std::shared_ptr<SearchCall> call = free_record_of(command, prhs[1]);
  const std::size_t n = call->dimension();

  const StructOperand start_operand(command, "start", prhs[2]);
  AnnealStart start;
  char requirement[96];
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu finite values", n);
  start.x0 = start_operand.column("x0", n, requirement, is_finite);
  start.share = start_operand.number("share", "a real double scalar >= 0 (Inf for none)", is_non_negative);
  const double seed = start_operand.number("seed", "a real double scalar whose integer part fits a long",
                                           [](double value) { return truncates_into_long(value); });
  start.seed = truncate_to_long(seed);
  const mxArray* const engine = start_operand.field("engine");
  if (mxIsStruct(engine) && mxGetNumberOfElements(engine) == 1) {
    start.engine = engine;
  } else if (mxGetNumberOfElements(engine) != 0) {
    start_operand.refuse("engine", "a 1x1 struct of engine options (\"set\" names) or []");
  }
  const mxArray* const trace = start_operand.field("traceFile");
  if (!mxIsChar(trace) || (mxGetNumberOfElements(trace) != 0 && mxGetM(trace) != 1)) {
    start_operand.refuse("traceFile", "a character row ('' for none)");
  }
  if (mxGetNumberOfElements(trace) + 1 > QOX_OUT_FILE_SIZE) {
    start_operand.refuse("traceFile", "a name of at most 79 characters");
  }
  if (mxGetNumberOfElements(trace) == 0) {
    start.trace_file = null_device_name();
  } else {
    char name[QOX_OUT_FILE_SIZE];
    mxGetString(trace, name, sizeof name);
    start.trace_file = name;
  }

  const AnnealOutcome outcome = anneal_through_record(*call, start);
  plhs[0] = run_struct(outcome, n).release();
}

void evaluate_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search evaluate";
  if (nrhs != 3) refuse_operand(command, "it expects the record id and X.");
  const std::shared_ptr<SearchCall> call = free_record_of(command, prhs[1]);
  const std::size_t n = call->dimension();
  const mxArray* const points = prhs[2];
  const bool no_points = mxGetNumberOfElements(points) == 0 && is_real_double(points);
  if (!no_points && (!is_real_double(points) || mxGetM(points) != n)) {
    char what[128];
    std::snprintf(what, sizeof what, "X must be a real double matrix of %zu rows, one point per column.", n);
    refuse_operand(command, what);
  }
  const std::size_t count = no_points ? 0 : mxGetN(points);
  // fun is called inside the box only: a point outside it is a fault of the
  // caller, refused before anything is evaluated.
  for (std::size_t k = 0; k < count; ++k) {
    const double* const x = mxGetPr(points) + k * n;
    if (call->inside_box(x)) continue;
    const std::vector<double>& lower = call->problem().lower;
    const std::vector<double>& upper = call->problem().upper;
    std::size_t i = 0;
    while (x[i] >= lower[i] && x[i] <= upper[i]) ++i;
    char what[224];
    std::snprintf(what, sizeof what, "column %zu of X lies outside the box: X(%zu,%zu) = %.17g, not in [%.17g, %.17g].",
                  k + 1, i + 1, k + 1, x[i], lower[i], upper[i]);
    refuse_operand(command, what);
  }
  HostArray costs = new_double_array(1, count);
  HostArray feasible = nlhs >= 2 ? HostArray(mxCreateLogicalMatrix(1, count)) : HostArray();
  std::size_t evaluated = 0;
  {
    // Whatever fun and progress do to "set", "reset" and the trace name
    // during the batch is taken back when it ends, however it ends.
    const PersistentOptionsGuard guard;
    // A stop request from before the batch is not one of its evaluations.
    module_state().options_record->Immediate_Exit = 0;
    const SearchCall::EvaluationSession session(*call, nullptr);
    double* const f = mxGetPr(costs.get());
    mxLogical* const flags = feasible ? mxGetLogicals(feasible.get()) : nullptr;
    for (; evaluated < count; ++evaluated) {
      Evaluation result;
      if (!call->evaluate(mxGetPr(points) + evaluated * n, result)) break;
      f[evaluated] = result.usable ? result.cost : INFINITY;
      if (flags != nullptr) flags[evaluated] = result.feasible;
    }
  }
  // A stop that left points of the batch unevaluated unwinds the caller's
  // local search; the evaluations made are in the record. A stop reached by
  // the last point is seen by the next batch.
  if (evaluated < count) {
    char message[256];
    std::snprintf(message, sizeof message,
                  "The call was stopped before every point of the batch was evaluated (%s: %s); %zu of its %zu points "
                  "were evaluated.",
                  stop_name(call->stop()), stop_description(call->stop()), evaluated, count);
    throw IdentifiedError("vorlin:searchStop", message);
  }
  plhs[0] = costs.release();
  if (nlhs >= 2) plhs[1] = feasible.release();
  if (nlhs >= 3) plhs[2] = state_struct(*call).release();
}

// The host's max and min of two doubles, as the front end's min(max(x, lb),
// ub) takes them, so that a step is placed bit for bit as it would place
// it: a NaN y gives x; between arrays a tie gives x, between two scalars it
// gives y (which tells -0 from 0).
double host_max(double x, double y, bool scalars) {
  if (std::isnan(y)) return x;
  return scalars ? (x > y ? x : y) : (x >= y ? x : y);
}
double host_min(double x, double y, bool scalars) {
  if (std::isnan(y)) return x;
  return scalars ? (x < y ? x : y) : (x <= y ? x : y);
}

// The parameters a polish moves (rows: index - 1), the bounds of every
// parameter, the ranges of the moving ones, and whether the host takes
// their values as scalars (one moving parameter).
struct PolishBox {
  std::vector<std::size_t> rows;
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<double> width;
  bool scalars = false;
};

// The operands shared by the polish's commands: the point, its cost, the
// box of the moving parameters, and the budget.
struct PolishOperands {
  std::vector<double> x;
  double f = 0.0;
  PolishBox box;
  double budget = 0.0;
};

PolishOperands polish_operands(const StructOperand& operand, std::size_t n) {
  PolishOperands polish;
  char requirement[96];
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu finite values", n);
  polish.x = operand.column("x", n, requirement, is_finite);
  polish.f = operand.number("f", "a real double scalar, not NaN", is_not_nan);
  PolishBox& box = polish.box;
  box.lower = operand.column("lower", n, requirement, is_finite);
  box.upper = operand.column("upper", n, requirement, is_finite);
  const std::vector<double> index =
      operand.column("index", StructOperand::any_length, "a real double column", is_finite);
  const std::size_t m = index.size();
  box.rows.resize(m);
  for (std::size_t j = 0; j < m; ++j) {
    if (!(index[j] >= 1.0 && index[j] <= static_cast<double>(n) && index[j] == std::floor(index[j]))) {
      operand.refuse("index", "a column of whole numbers from 1 to the number of variables");
    }
    box.rows[j] = static_cast<std::size_t>(index[j]) - 1;
  }
  box.scalars = m == 1;
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu values", m);
  box.width = operand.column("width", m, requirement, is_not_nan);
  polish.budget = operand.number("budget", "a real double scalar, not NaN", is_not_nan);
  return polish;
}

// fun at count points (columns of n values) through the record, as one
// batch of "search evaluate": Inf where a point is invalid, and
// vorlin:searchStop when a stop leaves points of the batch unevaluated.
void evaluate_batch(SearchCall& call, const double* points, std::size_t count, double* costs, const char* command) {
  const std::size_t n = call.dimension();
  for (std::size_t k = 0; k < count; ++k) {
    if (!call.inside_box(points + k * n)) refuse_operand(command, "a point of the polish lies outside the box of the record.");
  }
  std::size_t evaluated = 0;
  {
    const PersistentOptionsGuard guard;
    module_state().options_record->Immediate_Exit = 0;
    const SearchCall::EvaluationSession session(call, nullptr);
    for (; evaluated < count; ++evaluated) {
      Evaluation result;
      if (!call.evaluate(points + evaluated * n, result)) break;
      costs[evaluated] = result.usable ? result.cost : INFINITY;
    }
  }
  if (evaluated < count) {
    char message[256];
    std::snprintf(message, sizeof message, "The call was stopped in the polish (%s: %s).", stop_name(call.stop()),
                  stop_description(call.stop()));
    throw IdentifiedError("vorlin:searchStop", message);
  }
}

// The points a polish evaluated, in order, with their costs.
struct PolishBatch {
  std::vector<double> costs;
  std::vector<double> points;  // one column of n values per cost
};

// The host's max of a vector (NaN entries passed over; NaN when all are).
template <typename Term>
double host_vector_max(std::size_t count, Term term) {
  double largest = NAN;
  for (std::size_t j = 0; j < count; ++j) {
    const double value = term(j);
    if (!std::isnan(value) && (std::isnan(largest) || value > largest)) largest = value;
  }
  return largest;
}

// The backtracking line search of polish_real: from x along d over the
// moving parameters, steps 1, 1/4, 1/16, ... projected into the bounds,
// each one batch of "search evaluate", until one gives f(xt) < f and
// f(xt) <= f + 1e-4 * step * slope, budget points were evaluated, a step no
// longer moves x, or step * max(|d| ./ width) falls below 1e-16. The
// evaluated points are added to batch; xt, ft are x, f when no step moved.
bool line_steps(SearchCall& call, const PolishBox& box, const std::vector<double>& x, double f,
                const std::vector<double>& d, double slope, double budget, PolishBatch& batch,
                std::vector<double>& xt, double& ft, const char* command) {
  const std::size_t m = box.rows.size();
  const double reach = host_vector_max(m, [&](std::size_t j) { return std::fabs(d[j]) / box.width[j]; });
  double step = 1.0;
  std::size_t evaluated = 0;
  while (static_cast<double>(evaluated) < budget) {
    xt = x;
    for (std::size_t j = 0; j < m; ++j) {
      const std::size_t i = box.rows[j];
      xt[i] = host_min(host_max(x[i] + step * d[j], box.lower[i], box.scalars), box.upper[i], box.scalars);
    }
    if (xt == x) break;
    evaluate_batch(call, xt.data(), 1, &ft, command);
    ++evaluated;
    batch.costs.push_back(ft);
    batch.points.insert(batch.points.end(), xt.begin(), xt.end());
    if (ft < f && ft <= f + 1e-4 * step * slope) return true;
    step = step * 0.25;
    if (step * reach < 1e-16) break;
  }
  xt = x;
  ft = f;
  return false;
}

// The difference gradient of polish_real over the moving parameters, its
// points evaluated in one batch of "search evaluate" and added to batch:
// forward steps sqrt(eps) * scale (backward at an upper bound, to the
// farther bound where the range is narrower than the step), or with
// central eps^(1/3) * scale both ways wherever both fit, with scale
// max(|x|, 1e-3 * width). False, with nothing evaluated, when the budget
// cannot pay for the points. A difference whose points are not all valid
// gives 0.
bool difference_gradient(SearchCall& call, const PolishBox& box, const std::vector<double>& x, double f,
                         bool central, double budget, PolishBatch& batch, std::vector<double>& g,
                         const char* command) {
  const std::size_t n = x.size();
  const std::size_t m = box.rows.size();
  const std::vector<double>& lb = box.lower;
  const std::vector<double>& ub = box.upper;
  std::vector<double> h(m, 0.0);
  std::vector<char> both(m, 0);
  bool any_out = false;
  std::size_t twice = 0;
  for (std::size_t j = 0; j < m; ++j) {
    const std::size_t i = box.rows[j];
    const double scale = host_max(std::fabs(x[i]), 1e-3 * box.width[j], box.scalars);
    if (central) {
      h[j] = std::pow(DBL_EPSILON, 1.0 / 3.0) * scale;
      both[j] = x[i] + h[j] <= ub[i] && x[i] - h[j] >= lb[i];
    }
    if (both[j]) {
      ++twice;
      continue;
    }
    h[j] = std::sqrt(DBL_EPSILON) * scale;
    if (x[i] + h[j] > ub[i]) h[j] = -h[j];
    if (x[i] + h[j] < lb[i]) {
      // a range narrower than the step: step to the farther bound instead
      any_out = true;
      const double up = ub[i] - x[i];
      const double down = lb[i] - x[i];
      h[j] = -down > up ? down : up;
    }
  }
  g.assign(m, 0.0);
  const std::size_t count = m + twice;
  if (!(budget >= static_cast<double>(count))) return false;
  std::vector<double> points;
  points.reserve(n * count);
  for (std::size_t j = 0; j < m; ++j) {
    points.insert(points.end(), x.begin(), x.end());
    points[j * n + box.rows[j]] = x[box.rows[j]] + h[j];
  }
  std::size_t column = m;
  for (std::size_t j = 0; j < m; ++j) {
    if (!both[j]) continue;
    points.insert(points.end(), x.begin(), x.end());
    points[column * n + box.rows[j]] = x[box.rows[j]] - h[j];
    ++column;
  }
  if (any_out) {
    // no rounding past a bound either
    const bool one_value = n * count == 1;
    for (std::size_t k = 0; k < count; ++k) {
      for (std::size_t i = 0; i < n; ++i) {
        double& value = points[k * n + i];
        value = host_min(host_max(value, lb[i], one_value), ub[i], one_value);
      }
    }
  }
  std::vector<double> costs(count, 0.0);
  evaluate_batch(call, points.data(), count, costs.data(), command);
  std::size_t back = m;
  for (std::size_t j = 0; j < m; ++j) {
    const double fp = costs[j];
    if (!both[j]) {
      if (std::isfinite(fp)) g[j] = (fp - f) / h[j];
      continue;
    }
    const double fm = costs[back++];
    if (std::isfinite(fp) && std::isfinite(fm)) g[j] = (fp - fm) / (2 * h[j]);
  }
  batch.costs.insert(batch.costs.end(), costs.begin(), costs.end());
  batch.points.insert(batch.points.end(), points.begin(), points.end());
  return true;
}

HostArray double_matrix(const std::vector<double>& values, std::size_t rows, std::size_t columns) {
  HostArray matrix = new_double_array(rows, columns);
  if (!values.empty()) std::copy(values.begin(), values.end(), mxGetPr(matrix.get()));
  return matrix;
}

// The host's matrix products as its reference BLAS forms them, for the
// quasi-Newton update below: every sum starts from 0 and adds its terms in
// order of the inner index. Between 1x1 operands the host multiplies
// scalars instead, without the 0 (which tells -0 from 0).
double host_sum_start(double term, bool scalars) { return scalars ? term : 0.0 + term; }

double host_dot(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() == 1) return a[0] * b[0];
  double sum = 0.0;
  for (std::size_t l = 0; l < a.size(); ++l) sum = sum + a[l] * b[l];
  return sum;
}

// The host's 2-norm of a vector: scaled by its largest magnitude as it goes.
double host_norm(const std::vector<double>& v) {
  double scale = 0.0;
  double sum = 1.0;
  for (const double value : v) {
    const double t = std::fabs(value);
    if (scale == t) {
      sum += 1.0;
    } else if (scale < t) {
      sum *= (scale / t) * (scale / t);
      sum += 1.0;
      scale = t;
    } else if (t != 0.0) {
      sum += (t / scale) * (t / scale);
    }
  }
  return scale * std::sqrt(sum);
}

// The bounded quasi-Newton iterations of polish_real over the moving
// parameters, every point through the record (help polish_real):
//   [bx, bf, used, iterations, reason, sawInvalid] = vorlin('search polish', id, polish)
// polish has the fields of 'search gradient' less central, and tolf. bx, bf
// are the best point evaluated and its cost, never worse than x, f.
void polish_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search polish";
  if (nrhs != 3) refuse_operand(command, "it expects the record id and polish.");
  const std::shared_ptr<SearchCall> call = free_record_of(command, prhs[1]);
  SearchCall& record = *call;
  const std::size_t n = call->dimension();
  const StructOperand operand(command, "polish", prhs[2]);
  const PolishOperands polish = polish_operands(operand, n);
  const double tolf = operand.number("tolf", "a real double scalar, not NaN", is_not_nan);
  const PolishBox& box = polish.box;
  const std::size_t m = box.rows.size();
  const double budget = polish.budget;

  std::vector<double> x = polish.x;
  double f = polish.f;
  std::vector<double> bx = x;
  double bf = f;
  double used = 0.0;
  bool saw_invalid = false;
  long iterations = 0;
  const char* reason = "budget";
  // the count and the best point after a batch: the first lowest cost below bf
  PolishBatch batch;
  const auto take_batch = [&]() {
    const std::size_t count = batch.costs.size();
    used += static_cast<double>(count);
    std::size_t lowest = count;
    for (std::size_t k = 0; k < count; ++k) {
      if (std::isinf(batch.costs[k])) saw_invalid = true;
      if (lowest == count || batch.costs[k] < batch.costs[lowest]) lowest = k;
    }
    if (lowest < count && batch.costs[lowest] < bf) {
      bf = batch.costs[lowest];
      std::copy_n(batch.points.begin() + static_cast<std::ptrdiff_t>(lowest * n), n, bx.begin());
    }
    batch.costs.clear();
    batch.points.clear();
  };
  bool central = false;
  const auto gradient_at = [&](const std::vector<double>& at, double f_at, std::vector<double>& g) {
    const bool ok = difference_gradient(record, box, at, f_at, central, budget - used, batch, g, command);
    take_batch();
    return ok;
  };

  bool has_h = false;
  std::vector<double> H(m * m, 0.0);  // column-major, as the host keeps it
  long stalls = 0;
  long invalid_steps = 0;
  long counted = 0;
  long at_edge = 0;
  std::vector<double> g;
  std::vector<double> gn;
  std::vector<double> xi(m);
  std::vector<double> pg(m);
  std::vector<double> d(m);
  std::vector<double> s(m);
  std::vector<double> y(m);
  std::vector<double> hy(m);
  std::vector<char> held(m);
  std::vector<double> xt;
  double ft = 0.0;
  bool ok = gradient_at(x, f, g);
  while (ok) {
    at_edge = (at_edge + 1) * (invalid_steps > counted ? 1 : 0);
    counted = invalid_steps;
    if (at_edge >= 3) {
      reason = "edge";
      break;
    }
    ++iterations;
    for (std::size_t j = 0; j < m; ++j) {
      const std::size_t i = box.rows[j];
      xi[j] = x[i];
      held[j] = (xi[j] <= box.lower[i] && g[j] > 0) || (xi[j] >= box.upper[i] && g[j] < 0);
      pg[j] = held[j] ? 0.0 : g[j];
    }
    if (host_vector_max(m, [&](std::size_t j) { return std::fabs(pg[j]) * box.width[j]; }) <= 1e-15 * (1 + std::fabs(f))) {
      reason = "stationary";
      break;
    }
    std::fill(d.begin(), d.end(), 0.0);
    if (has_h) {
      // d(~held) = -H(~held, ~held) * pg(~held)
      const bool one_free = std::count(held.begin(), held.end(), 0) == 1;
      for (std::size_t a = 0; a < m; ++a) {
        if (held[a]) continue;
        double sum = 0.0;
        for (std::size_t b = 0; b < m; ++b) {
          if (held[b]) continue;
          sum = one_free ? pg[b] * -H[b * m + a] : sum + pg[b] * -H[b * m + a];
        }
        d[a] = sum;
      }
    }
    if (!has_h || host_dot(pg, d) >= 0) {
      // steepest descent, the largest move a tenth of its range
      has_h = false;
      const double largest = host_vector_max(m, [&](std::size_t j) { return std::fabs(pg[j]) / box.width[j]; });
      const double factor = 0.1 / largest;
      for (std::size_t j = 0; j < m; ++j) d[j] = -pg[j] * factor;
    }
    const long before = invalid_steps;
    const bool moved = line_steps(record, box, x, f, d, host_dot(pg, d), budget - used, batch, xt, ft, command);
    for (const double cost : batch.costs) invalid_steps += std::isinf(cost) ? 1 : 0;
    take_batch();
    if (moved && invalid_steps > before &&
        host_vector_max(m, [&](std::size_t j) { return std::fabs(xt[box.rows[j]] - xi[j]) / box.width[j]; }) >= 1e-3) {
      invalid_steps = before;  // a long step: not stuck at an edge yet
    }
    if (!moved) {
      if (used >= budget) break;
      if (!central) {
        central = true;  // last digits: central differences
        has_h = false;
        ok = gradient_at(x, f, g);
        continue;
      }
      if (has_h) {
        has_h = false;  // retry once along steepest descent
        continue;
      }
      reason = "no descent";
      break;
    }
    const double gain = f - ft;
    for (std::size_t j = 0; j < m; ++j) s[j] = xt[box.rows[j]] - xi[j];
    x = xt;
    f = ft;
    ok = gradient_at(x, f, gn);
    if (!ok) break;
    for (std::size_t j = 0; j < m; ++j) y[j] = gn[j] - g[j];
    const double sy = host_dot(s, y);
    if (sy > 1e-12 * host_norm(s) * host_norm(y)) {
      if (!has_h) {
        const double diagonal = sy / host_dot(y, y);
        std::fill(H.begin(), H.end(), 0.0);
        for (std::size_t j = 0; j < m; ++j) H[j * m + j] = 1.0 * diagonal;
        has_h = true;
      }
      const double rho = 1 / sy;
      const bool scalars = m == 1;
      for (std::size_t a = 0; a < m; ++a) {
        double sum = 0.0;
        for (std::size_t b = 0; b < m; ++b) sum = scalars ? y[b] * H[b * m + a] : sum + y[b] * H[b * m + a];
        hy[a] = sum;
      }
      const double coefficient = rho * rho * host_dot(y, hy) + rho;
      for (std::size_t b = 0; b < m; ++b) {
        for (std::size_t a = 0; a < m; ++a) {
          const double across = host_sum_start(hy[b] * s[a], scalars) + host_sum_start(s[b] * hy[a], scalars);
          const double square = host_sum_start(s[b] * s[a], scalars);
          H[b * m + a] = H[b * m + a] - rho * across + coefficient * square;
        }
      }
    }
    g = gn;
    if (gain <= tolf * (1 + std::fabs(f))) {
      ++stalls;
      if (stalls >= 3) {
        if (central) {
          reason = "converged";
          break;
        }
        central = true;
        stalls = 0;
        ok = gradient_at(x, f, g);
      }
    } else {
      stalls = 0;
    }
  }
  plhs[0] = double_matrix(bx, n, 1).release();
  if (nlhs >= 2) plhs[1] = new_scalar(bf).release();
  if (nlhs >= 3) plhs[2] = new_scalar(used).release();
  if (nlhs >= 4) plhs[3] = new_scalar(static_cast<double>(iterations)).release();
  if (nlhs >= 5) plhs[4] = mxCreateString(reason);
  if (nlhs >= 6) plhs[5] = mxCreateLogicalScalar(saw_invalid);
}

void evolve_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) refuse_operand("search evolve", "it expects the record id and plan.");
  plhs[0] = evolve_through_record(*free_record_of("search evolve", prhs[1]), prhs[2]).release();
}

// "search state", and "search close", which frees the record afterwards.
void state_command(const char* command, mxArray* plhs[], int nrhs, const mxArray* prhs[], bool close) {
  if (nrhs != 2) refuse_operand(command, "it expects the record id.");
  const std::shared_ptr<SearchCall> call = record_of(command, prhs[1]);
  plhs[0] = state_struct(*call).release();
  if (close) module_state().search_calls.erase(record_id_of(command, prhs[1]));
}

// The constraint layer of a constrained search's record.
ConstraintLayer& constraints_of(const char* command, SearchCall& call) {
  ConstraintLayer* const layer = call.constraints();
  if (layer == nullptr) refuse_operand(command, "the search record has no constraints.");
  return *layer;
}

HostArray column_or_empty(const std::vector<double>& values, bool has_values) {
  HostArray column = new_double_array(has_values ? values.size() : 0, has_values ? 1 : 0);
  if (has_values && !values.empty()) std::copy(values.begin(), values.end(), mxGetPr(column.get()));
  return column;
}

HostArray double_block(const std::vector<double>& values, std::size_t rows, std::size_t columns) {
  HostArray block = new_double_array(rows, columns);
  if (!values.empty()) std::copy(values.begin(), values.end(), mxGetPr(block.get()));
  return block;
}

//   layer = vorlin('search constraints', id)
// the sizes of c and ceq (cCount, ceqCount: 0 until nonlcon first answered),
// the best feasible point (bestX, [] for none; bestF, bestViolation: NaN)
// and the least infeasible point (leastX, [] for none; leastF NaN,
// leastViolation Inf): the smallest max([0; c; |ceq|]) among points with a
// usable cost, the lower cost among equal ones.
void constraints_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search constraints";
  if (nrhs != 2) refuse_operand(command, "it expects the record id.");
  const std::shared_ptr<SearchCall> call = record_of(command, prhs[1]);
  const ConstraintLayer& layer = constraints_of(command, *call);
  static const char* const names[] = {"cCount", "ceqCount", "bestX",  "bestF",
                                      "bestViolation", "leastX", "leastF", "leastViolation"};
  OutputStruct state(names);
  state.set("cCount", static_cast<double>(layer.c_count()));
  state.set("ceqCount", static_cast<double>(layer.ceq_count()));
  state.set("bestX", column_or_empty(layer.best_x(), layer.has_best()));
  state.set("bestF", layer.best_f());
  state.set("bestViolation", layer.best_violation());
  state.set("leastX", column_or_empty(layer.least_x(), layer.has_least()));
  state.set("leastF", layer.least_f());
  state.set("leastViolation", layer.least_violation());
  plhs[0] = state.release().release();
}

//   points = vorlin('search take', id)
// the points evaluated since the last take, oldest first (at most the latest
// 4 * (n + 1) + 16): x (n-by-k), f (1-by-k, fun's costs), c and ceq (a
// column per point), violation (1-by-k, max([0; c; |ceq|])) and feasible.
void take_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search take";
  if (nrhs != 2) refuse_operand(command, "it expects the record id.");
  const std::shared_ptr<SearchCall> call = record_of(command, prhs[1]);
  ConstraintLayer& layer = constraints_of(command, *call);
  const RecentPoints points = layer.take();
  const std::size_t k = points.count;
  static const char* const names[] = {"x", "f", "c", "ceq", "feasible", "violation"};
  OutputStruct taken(names);
  taken.set("x", double_block(points.x, call->dimension(), k));
  taken.set("f", double_block(points.f, 1, k));
  taken.set("c", double_block(points.c, layer.c_count(), k));
  taken.set("ceq", double_block(points.ceq, layer.ceq_count(), k));
  HostArray feasible(mxCreateLogicalMatrix(1, k));
  for (std::size_t j = 0; j < k; ++j) mxGetLogicals(feasible.get())[j] = points.feasible[j] ? 1 : 0;
  taken.set("feasible", std::move(feasible));
  taken.set("violation", double_block(points.violation, 1, k));
  plhs[0] = taken.release().release();
}

void discard_command(int, mxArray*[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search discard";
  if (nrhs != 2) refuse_operand(command, "it expects the record id.");
  module_state().search_calls.erase(record_id_of(command, prhs[1]));
}

}  // namespace

bool search_command(const char* cmd, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (std::strcmp(cmd, "search open") == 0) {
    open_command(nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search anneal") == 0) {
    with_identified_errors(anneal_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search evaluate") == 0) {
    with_identified_errors(evaluate_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search evolve") == 0) {
    with_identified_errors(evolve_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search polish") == 0) {
    with_identified_errors(polish_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search state") == 0) {
    state_command("search state", plhs, nrhs, prhs, false);
  } else if (std::strcmp(cmd, "search close") == 0) {
    state_command("search close", plhs, nrhs, prhs, true);
  } else if (std::strcmp(cmd, "search constraints") == 0) {
    constraints_command(nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search take") == 0) {
    take_command(nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search discard") == 0) {
    discard_command(nlhs, plhs, nrhs, prhs);
  } else {
    return false;
  }
  return true;
}

}  // namespace gateway
