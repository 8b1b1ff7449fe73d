// The search record and its evaluator.
#include "search_call.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "call_outputs.h"
#include "cost_bridges.h"
#include "cost_output.h"
#include "gateway_error.h"
#include "search_operands.h"
#include "host_resources.h"
#include "identified_error.h"

namespace gateway {
namespace {

// The cost handed to the engine for a point judged invalid here: a finite
// value the engine's own check accepts. The engine never keeps an invalid
// point; the derivative step goes on with it, so the best cost (a zero
// difference) disturbs the tangents least.
double stand_in_cost(const USER_DEFINES& options) {
  if (options.Best_Cost != nullptr && std::fabs(*options.Best_Cost) < INVALID_COST_MAGNITUDE) return *options.Best_Cost;
  return 0.0;
}

mxArray* persistent_copy(const mxArray* array) {
  mxArray* const copy = mxDuplicateArray(array);
  if (copy == nullptr) raise_gateway_error("Internal Error: the search record cannot be allocated.");
  mexMakeArrayPersistent(copy);
  return copy;
}

// Errors of a call that asks a function for more outputs than it has (or
// than it sets): MATLAB's identifiers, and Octave's for a function with
// fewer declared outputs and for a list of outputs left short (an
// anonymous function or a varargout).
bool asks_too_many_outputs(const std::string& identifier, const std::string& message) {
  if (identifier == "MATLAB:TooManyOutputs" || identifier == "MATLAB:maxlhs" ||
      identifier == "MATLAB:unassignedOutputs") {
    return true;
  }
  if (identifier == "Octave:invalid-fun-call") return message.find("called with too many outputs") != std::string::npos;
  const bool short_list = message.rfind("element number ", 0) == 0 || message.rfind("some elements ", 0) == 0;
  return identifier.empty() && short_list && message.find("undefined in return list") != std::string::npos;
}

enum class CaughtKind { vorlins_own, too_many_outputs, funs_own };

CaughtKind caught_kind(const mxArray* caught) {
  const std::string identifier = caught_error_text(caught, "identifier");
  if (identifier.rfind("vorlin:", 0) == 0) return CaughtKind::vorlins_own;
  if (asks_too_many_outputs(identifier, caught_error_text(caught, "message"))) return CaughtKind::too_many_outputs;
  return CaughtKind::funs_own;
}

}  // namespace

// The outputs of one call of fun, cost first; through the catcher its error
// comes before them.
struct SearchCall::FunAnswer {
  CallOutputs<3> outputs;
  int first = 0;  // the slot of the cost
  const mxArray* cost() const { return outputs.slots[first]; }
  const mxArray* valid() const { return outputs.slots[first + 1]; }
  // Ends the call with the error the catcher caught, as fun raised it.
  [[noreturn]] void pass_on_caught() {
    mxArray* const caught = outputs.slots[0];
    outputs.slots[0] = nullptr;
    throw CaughtFunError(caught);
  }
};

const char* stop_name(SearchStop stop) {
  switch (stop) {
    case SearchStop::none:
      return "";
    case SearchStop::max_evaluations:
      return "MaxFunctionEvaluations";
    case SearchStop::max_time:
      return "MaxTime";
    case SearchStop::objective_limit:
      return "ObjectiveLimit";
    case SearchStop::stop_request:
      return "stopRequest";
    case SearchStop::immediate_exit:
      return "immediateExit";
  }
  return "";
}

const char* stop_description(SearchStop stop) {
  switch (stop) {
    case SearchStop::none:
      return "";
    case SearchStop::max_evaluations:
      return "the cap of evaluations was reached";
    case SearchStop::max_time:
      return "the time limit was reached";
    case SearchStop::objective_limit:
      return "a valid cost at or below the objective limit was found";
    case SearchStop::stop_request:
      return "the progress function asked to stop";
    case SearchStop::immediate_exit:
      return "fun asked to stop (vorlin('immediate exit'))";
  }
  return "";
}

SearchCall::SearchCall(const mxArray* fun, const mxArray* progress, SearchProblem problem, SearchLimits limits,
                       const mxArray* nonlcon)
    : problem_(std::move(problem)), limits_(limits), opened_(Clock::now()), fun_outputs_(problem_.fun_outputs) {
  fun_ = persistent_copy(fun);
  try {
    if (progress != nullptr) progress_ = persistent_copy(progress);
    if (nonlcon != nullptr) {
      constraints_ = std::make_unique<ConstraintLayer>(problem_.constraint_tolerance, dimension());
      nonlcon_ = persistent_copy(nonlcon);
    }
  } catch (...) {
    mxDestroyArray(fun_);
    if (progress_ != nullptr) mxDestroyArray(progress_);
    throw;
  }
  best_x_.assign(dimension(), 0.0);
  inputs_[0] = fun_;
}

SearchCall::~SearchCall() {
  mxDestroyArray(fun_);
  if (progress_ != nullptr) mxDestroyArray(progress_);
  if (nonlcon_ != nullptr) mxDestroyArray(nonlcon_);
}

long SearchCall::generated() const { return generated_ + (run_ != nullptr ? run_->generated : 0); }

long SearchCall::accepted() const { return accepted_ + (run_ != nullptr ? run_->accepted : 0); }

double SearchCall::elapsed() const {
  return limits_.elapsed + std::chrono::duration<double>(Clock::now() - opened_).count();
}

bool SearchCall::may_evaluate() {
  if (stop_ != SearchStop::none) return false;
  if (static_cast<double>(evaluations_) >= limits_.max_evaluations) {
    stop_ = SearchStop::max_evaluations;
    return false;
  }
  // The clock is read only under a time limit: reading it can cost as much
  // as a cheap evaluation.
  if (limits_.max_time < INFINITY && elapsed() >= limits_.max_time) {
    stop_ = SearchStop::max_time;
    return false;
  }
  return true;
}

bool SearchCall::evaluate(const double* x, Evaluation& result) {
  // Every limit is checked before the evaluation, so none is ever exceeded.
  if (!may_evaluate()) return false;
  if (run_ != nullptr && static_cast<double>(run_->evaluations) >= run_->share) return false;

  const std::size_t n = dimension();
  if (n > 0) std::copy_n(x, n, mxGetPr(inputs_[1]));
  if (run_ != nullptr) keep_acceptance_flag_sent(*run_->cost_call, *run_->options);

  FunAnswer answer;
  bool answered = call_fun(answer);
  ++evaluations_;
  if (answered && constraints_ != nullptr) {
    const double f = fun_cost_of(answer.cost());
    const bool valid = fun_outputs_ < 2 || fun_validity_of(answer.valid());
    answered = call_nonlcon(x);
    if (answered) {
      const ConstrainedPoint point = constraints_->judge(x, f, valid, constraint_values_);
      result.cost = point.search_cost;
      result.usable = std::fabs(point.search_cost) < INVALID_COST_MAGNITUDE;
      result.feasible = result.usable && point.feasible;
    }
  } else if (answered) {
    result.cost = fun_cost_of(answer.cost());
    // NaN, +-Inf and costs of magnitude 1e18 or more cannot be compared.
    result.usable = std::fabs(result.cost) < INVALID_COST_MAGNITUDE;
    const bool flag = fun_outputs_ < 2 || fun_validity_of(answer.valid());
    if (fun_outputs_ == 3) {
      result.feasible = result.usable && flag;
    } else {
      result.usable = result.usable && flag;
      result.feasible = result.usable;
    }
  }
  if (!answered) {
    ++fun_errors_;
    result = Evaluation{};
  }
  const double cost = result.cost;
  const bool feasible = result.feasible;
  if (feasible) ++feasible_evaluations_;

  if (run_ != nullptr) {
    RecordRun& run = *run_;
    ++run.evaluations;
    USER_DEFINES& options = *run.options;
    run.reported_cost = settle_acceptance_after_call(*run.cost_call, result.usable ? cost : stand_in_cost(options),
                                                     result.usable ? 1 : 0, options);
    run.generated = options.N_Generated;
    run.accepted = options.N_Accepted;
    if (feasible && (!run.has_best || cost < run.best_cost)) {
      run.has_best = true;
      run.best_cost = cost;
      std::copy_n(x, n, run.best_x.begin());
    }
  }

  bool new_best = false;
  if (feasible && (!has_best_ || cost < best_cost_)) {
    has_best_ = true;
    best_cost_ = cost;
    std::copy_n(x, n, best_x_.begin());
    history_.push_back(static_cast<double>(evaluations_));
    history_.push_back(cost);
    new_best = true;
  }
  if (progress_ != nullptr) {
    const bool at_interval =
        limits_.progress_every > 0.0 && std::fmod(static_cast<double>(evaluations_), limits_.progress_every) == 0.0;
    if (at_interval || (new_best && limits_.progress_at_best)) call_progress(cost, at_interval);
  }
  if (stop_ == SearchStop::none && feasible && cost <= limits_.objective_limit) stop_ = SearchStop::objective_limit;
  // In an annealing run the engine answers a stop request of fun by its own
  // rules (it ends with status 5, or drops a request made while it takes
  // derivatives); between runs the record does.
  if (stop_ == SearchStop::none && run_ == nullptr && module_state().options_record->Immediate_Exit != 0) {
    stop_ = SearchStop::immediate_exit;
  }
  return true;
}

bool SearchCall::inside_box(const double* x) const {
  const std::size_t n = dimension();
  for (std::size_t i = 0; i < n; ++i) {
    if (!(x[i] >= problem_.lower[i] && x[i] <= problem_.upper[i])) return false;
  }
  return true;
}

double SearchCall::pass_over_point_outside_box() {
  RecordRun& run = *run_;
  USER_DEFINES& options = *run.options;
  keep_acceptance_flag_sent(*run.cost_call, options);
  run.reported_cost = settle_acceptance_after_call(*run.cost_call, stand_in_cost(options), 0, options);
  run.generated = options.N_Generated;
  run.accepted = options.N_Accepted;
  return run.reported_cost;
}

bool SearchCall::call_fun(FunAnswer& answer) {
  if (fun_outputs_ != 0) {
    if (!problem_.errors_as_invalid) {
      mexCallMATLAB(asked_outputs(), answer.outputs.slots, 2, inputs_, "feval");
      return true;
    }
    const mxArray* const caught = call_caught(answer, asked_outputs());
    if (caught == nullptr) return true;
    if (caught_kind(caught) == CaughtKind::funs_own) return false;  // released with the answer
    answer.pass_on_caught();
  }
  // Undecided: fun is asked for [cost, valid].
  const mxArray* const caught = call_caught(answer, 2);
  if (caught == nullptr && answer.valid() != nullptr) {
    fun_outputs_ = 2;
    return true;
  }
  if (caught != nullptr) {
    const CaughtKind kind = caught_kind(caught);
    if (kind == CaughtKind::funs_own && problem_.errors_as_invalid) return false;  // the next evaluation decides
    if (kind != CaughtKind::too_many_outputs) answer.pass_on_caught();
  }
  // fun has one output: the same point, for the cost only, is the evaluation.
  fun_outputs_ = 1;
  answer.outputs.clear();
  answer.first = 0;
  return call_fun(answer);
}

const mxArray* SearchCall::call_caught(FunAnswer& answer, int asked) {
  // The catcher takes the inputs of feval (fun, x); its first output is []
  // or the error fun raised.
  answer.first = 1;
  mexCallMATLAB(1 + asked, answer.outputs.slots, 2, inputs_, FUN_CALL_CATCHER);
  const mxArray* const caught = answer.outputs.slots[0];
  return caught != nullptr && mxIsStruct(caught) ? caught : nullptr;
}

bool SearchCall::call_nonlcon(const double* x) {
  ConstraintLayer& layer = *constraints_;
  mxArray* inputs[2] = {nonlcon_, inputs_[1]};
  CallOutputs<3> outputs;
  // Once nonlcon has answered, it is called directly unless its errors may
  // be invalid points: the catcher costs about as much as a cheap nonlcon.
  if (!problem_.errors_as_invalid && layer.has_sizes()) {
    mexCallMATLAB(2, outputs.slots, 2, inputs, "feval");
    if (outputs.slots[0] == nullptr || outputs.slots[1] == nullptr) {
      ConstraintLayer::refuse_too_few_outputs(nonlcon_name());
    }
    layer.read(outputs.slots[0], outputs.slots[1], x, constraint_values_);
    return true;
  }
  mexCallMATLAB(3, outputs.slots, 2, inputs, FUN_CALL_CATCHER);
  const mxArray* const caught = outputs.slots[0] != nullptr && mxIsStruct(outputs.slots[0]) ? outputs.slots[0] : nullptr;
  if (caught != nullptr) {
    if (asks_too_many_outputs_of_nonlcon(caught_error_text(caught, "identifier"),
                                         caught_error_text(caught, "message"))) {
      ConstraintLayer::refuse_too_few_outputs(nonlcon_name());
    }
    if (problem_.errors_as_invalid && caught_kind(caught) == CaughtKind::funs_own) return false;
    mxArray* const passed = outputs.slots[0];
    outputs.slots[0] = nullptr;
    throw CaughtFunError(passed);
  }
  if (outputs.slots[1] == nullptr || outputs.slots[2] == nullptr) {
    ConstraintLayer::refuse_too_few_outputs(nonlcon_name());
  }
  layer.read(outputs.slots[1], outputs.slots[2], x, constraint_values_);
  return true;
}

std::string SearchCall::nonlcon_name() const {
  CallOutputs<1> outputs;
  mxArray* inputs[1] = {nonlcon_};
  mexCallMATLAB(1, outputs.slots, 1, inputs, "func2str");
  std::string name;
  if (outputs.slots[0] != nullptr && mxIsChar(outputs.slots[0])) {
    std::vector<char> text(mxGetNumberOfElements(outputs.slots[0]) + 1);
    mxGetString(outputs.slots[0], text.data(), text.size());
    name = text.data();
  }
  return name;
}

void SearchCall::call_progress(double last_cost, bool at_interval) {
  static const char* const names[] = {"evaluations", "fval", "last", "generated", "accepted", "atInterval"};
  constexpr int field_count = static_cast<int>(sizeof names / sizeof names[0]);
  HostArray values(mxCreateStructMatrix(1, 1, field_count, const_cast<const char**>(names)));
  // The struct owns each value once it is set.
  mxSetField(values.get(), 0, "evaluations", new_scalar(static_cast<double>(evaluations_)).release());
  mxSetField(values.get(), 0, "fval", new_scalar(has_best_ ? best_cost_ : NAN).release());
  mxSetField(values.get(), 0, "last", new_scalar(last_cost).release());
  mxSetField(values.get(), 0, "generated", new_scalar(static_cast<double>(generated())).release());
  mxSetField(values.get(), 0, "accepted", new_scalar(static_cast<double>(accepted())).release());
  mxSetField(values.get(), 0, "atInterval", mxCreateLogicalScalar(at_interval));
  HostArray best = column_or_nan(best_x_, has_best_, dimension());

  mxArray* inputs[3] = {progress_, values.get(), best.get()};
  CallOutputs<1> outputs;
  mexCallMATLAB(1, outputs.slots, 3, inputs, "feval");
  const mxArray* const answer = outputs.slots[0];
  if (answer != nullptr && (mxIsNumeric(answer) || mxIsLogical(answer)) && !mxIsComplex(answer) &&
      mxGetNumberOfElements(answer) == 1 && mxGetScalar(answer) != 0.0) {
    stop_ = SearchStop::stop_request;
  }
}

SearchCall::EvaluationSession::EvaluationSession(SearchCall& call, RecordRun* run)
    : call_(call), point_argument_(nullptr) {
  const std::size_t n = call.dimension();
  // fun sees x in the shape of x0: a row when asked for.
  HostArray point = call.problem_.as_row ? new_double_array(1, n) : new_double_array(n, 1);
  point_argument_ = point.release();
  call.inputs_[1] = point_argument_;
  call.run_ = run;
  call.in_use_ = true;
}

SearchCall::EvaluationSession::~EvaluationSession() {
  if (call_.run_ != nullptr) {
    call_.generated_ += call_.run_->generated;
    call_.accepted_ += call_.run_->accepted;
  }
  call_.in_use_ = false;
  call_.run_ = nullptr;
  call_.inputs_[1] = nullptr;
  mxDestroyArray(point_argument_);
}

}  // namespace gateway
