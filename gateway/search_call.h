// The record of one vorlin_minimize call. Every evaluation of the call, in
// an annealing run of the engine and in a batch of "search evaluate", goes
// through the record's one evaluator, which checks the call's limits before
// it, counts it, judges it, keeps the best valid point and its history,
// calls the progress function and checks the objective limit after it.
// Records live in the module state between commands (search_commands.cpp).
#ifndef VORLIN_GATEWAY_SEARCH_CALL_H
#define VORLIN_GATEWAY_SEARCH_CALL_H

#include <chrono>
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "constraint_layer.h"
#include "gateway_state.h"
#include "mex.h"
#include "qox_usr_qox.h"

namespace gateway {

// The strategy of "search restarts", kept by the record from the command's
// first call (search_restarts.cpp).
struct RestartPlan;

// Why the call stopped; once set it stays (the stop is sticky).
enum class SearchStop { none, max_evaluations, max_time, objective_limit, stop_request, immediate_exit };

// '' and the stop names of run.ended and state.stop.
const char* stop_name(SearchStop stop);
// What ended the call, in words ('' for none).
const char* stop_description(SearchStop stop);

// The engine status of a run that the record ended from outside the engine
// (its share spent or a stop of the call), or never started.
constexpr int ENDED_BY_CALLER = -3;

// Costs of this magnitude or more (and NaN, +-Inf) mark the point invalid.
constexpr double INVALID_COST_MAGNITUDE = 1.0e18;

struct SearchProblem {
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<double> types;  // -1 real, 1 integer
  // 1: fun returns the cost; 2: [cost, valid]; 0: 1 or 2, decided at the
  // first evaluation (see SearchCall::evaluate); 3: [search cost,
  // feasible]: the search follows the search cost wherever it is usable,
  // and only feasible points become the best.
  int fun_outputs = 1;
  bool as_row = false;     // fun gets x as a row
  // An error raised by fun counts as an evaluation whose point is invalid,
  // unless it is one that must end the call (see SearchCall::evaluate).
  bool errors_as_invalid = false;
  // With nonlcon (outputs 0, 1 or 2): a constrained search, whose points
  // the constraint layer judges (see SearchCall::evaluate).
  double constraint_tolerance = 0.0;
};

// What one evaluation gave.
struct Evaluation {
  double cost = NAN;      // as fun returned it (with constraints the search cost); NaN for an error of fun
                          // taken as an invalid point
  bool usable = false;    // the engine and search evaluate get the cost (a finite one below 1e18 in
                          // magnitude, and with outputs 2 a true valid); else the point is invalid
  bool feasible = false;  // the point may become the best: usable, and with outputs 3 a true feasible
};

// The function that calls fun with its errors caught (the module calls it
// by name): [err, cost(, valid)] = vorlin_fun_call(fun, x).
constexpr const char* FUN_CALL_CATCHER = "vorlin_fun_call";

struct SearchLimits {
  double max_evaluations = 0.0;   // Inf: none
  double max_time = 0.0;          // seconds, Inf: none
  double elapsed = 0.0;           // seconds the caller spent before the open
  double objective_limit = 0.0;   // -Inf: none
  double progress_every = 0.0;    // 0: never by count
  bool progress_at_best = false;
};

// Ends an annealing run of the record from inside an evaluation, before the
// engine gets to evaluate: its share is spent or the call stopped. Caught
// around the engine.
class EndAnnealingRun : public std::exception {
 public:
  const char* what() const noexcept override { return "the record ended the annealing run"; }
};

// The annealing run under way through the record: its share, its own count
// and best point, the engine's counts as last seen, and the engine's side
// of the acceptance hand-shake.
struct RecordRun {
  double share = 0.0;
  long evaluations = 0;
  bool has_best = false;
  double best_cost = 0.0;
  std::vector<double> best_x;
  long generated = 0;
  long accepted = 0;
  const MatlabCostCall* cost_call = nullptr;
  USER_DEFINES* options = nullptr;
  double reported_cost = 0.0;  // what the bridge hands the engine for the last evaluation
};

class SearchCall {
 public:
  using Clock = std::chrono::steady_clock;

  // fun, progress and nonlcon (null for none) are duplicated and made
  // persistent: the record keeps them across commands.
  SearchCall(const mxArray* fun, const mxArray* progress, SearchProblem problem, SearchLimits limits,
             const mxArray* nonlcon = nullptr);
  ~SearchCall();
  SearchCall(const SearchCall&) = delete;
  SearchCall& operator=(const SearchCall&) = delete;

  std::size_t dimension() const { return problem_.lower.size(); }
  const SearchProblem& problem() const { return problem_; }
  const SearchLimits& limits() const { return limits_; }
  SearchStop stop() const { return stop_; }
  bool stopped() const { return stop_ != SearchStop::none; }
  long evaluations() const { return evaluations_; }
  long fun_errors() const { return fun_errors_; }  // errors of fun taken as invalid points
  long feasible_evaluations() const { return feasible_evaluations_; }
  int fun_outputs() const { return fun_outputs_; }  // the outputs fun is asked for; 0 while undecided
  bool has_best() const { return has_best_; }
  double best_cost() const { return best_cost_; }
  const std::vector<double>& best_x() const { return best_x_; }
  const std::vector<double>& history() const { return history_; }  // pairs (evaluations, best cost)
  long generated() const;  // over the record's runs, the one under way included
  long accepted() const;
  double elapsed() const;  // seconds, with the elapsed time of the open

  // Stops the call unless it is stopped already.
  void set_stop(SearchStop stop) {
    if (stop_ == SearchStop::none) stop_ = stop;
  }

  // Checks the call's limits as before an evaluation; true when the call may
  // still evaluate. A limit that is reached becomes the call's stop.
  bool may_evaluate();

  // The one evaluation of the call: fun at x (n values) through the point
  // argument of the command under way (see EvaluationSession). Returns false
  // when nothing was evaluated: the call is stopped, one of its limits is
  // reached, or the share of the annealing run under way is spent. Otherwise
  // result tells what the evaluation gave. With
  // errors_as_invalid, an error of fun makes an evaluation with a NaN cost,
  // invalid, except three kinds, which end the call as they were raised
  // (CaughtFunError): vorlin's own errors (identifiers 'vorlin:...'), the
  // errors of a call that asks a function for more outputs than it has,
  // and an interrupt, which the catcher never catches.
  //
  // With problem.fun_outputs 0 the number of fun's outputs is decided at
  // the first evaluation: fun is asked for [cost, valid] through the
  // catcher; two outputs back decide 2. An error of the too-many-outputs
  // kind decides 1: the same point is asked for the cost only, and that
  // call is the evaluation (should the error come from deeper inside fun,
  // that call raises it again). Any other error is fun's own: it ends the
  // call, or with errors_as_invalid the point is invalid and the next
  // evaluation decides.
  //
  // With nonlcon, fun's answer is then read (its cost and valid, refused
  // as without constraints) and nonlcon is asked for [c, ceq] at the same
  // point; the pair is one evaluation. An error of nonlcon is taken as an
  // error of fun, except that nonlcon giving fewer than two outputs ends
  // the call with vorlin:badConstraints, as an output the layer refuses
  // does. The layer gives the search cost and the feasibility (result.cost
  // is the search cost).
  bool evaluate(const double* x, Evaluation& result);

  // The constraint layer of a constrained search, or null.
  ConstraintLayer* constraints() { return constraints_.get(); }
  const ConstraintLayer* constraints() const { return constraints_.get(); }

  // Whether x (n values) lies inside [lb, ub]; NaN lies outside.
  bool inside_box(const double* x) const;

  // A point of the annealing run under way that lies outside the box (a
  // derivative step of the engine past both bounds of a variable whose
  // range is narrower than the step): it is not evaluated and not counted,
  // and the engine gets it as an invalid point, with the stand-in cost and
  // the same acceptance hand-shake. Returns the cost for the engine.
  double pass_over_point_outside_box();

  // The annealing run under way, or null.
  RecordRun* run() { return run_; }

  // The strategy of "search restarts" once a call of it gave one, or null.
  const std::shared_ptr<const RestartPlan>& restart_plan() const { return restart_plan_; }
  void keep_restart_plan(std::shared_ptr<const RestartPlan> plan) { restart_plan_ = std::move(plan); }

  // Marks the record in use by one evaluating command and gives the
  // evaluator its point argument for that command's lifetime, and the
  // annealing run, if any, for the same time; the run's engine counts are
  // added to the record's totals when it ends, however it ends.
  class EvaluationSession {
   public:
    EvaluationSession(SearchCall& call, RecordRun* run);
    ~EvaluationSession();
    EvaluationSession(const EvaluationSession&) = delete;
    EvaluationSession& operator=(const EvaluationSession&) = delete;

   private:
    SearchCall& call_;
    mxArray* point_argument_;
  };
  bool in_use() const { return in_use_; }

 private:
  struct FunAnswer;
  // Calls fun at the point argument; false when fun raised an error that
  // counts as an invalid point.
  bool call_fun(FunAnswer& answer);
  // The outputs fun is asked for: 1, or 2 ([cost, valid] and [search
  // cost, feasible]).
  int asked_outputs() const { return fun_outputs_ == 1 ? 1 : 2; }
  // Calls fun through the catcher for `asked` outputs; the error it caught
  // (held by answer), or null.
  const mxArray* call_caught(FunAnswer& answer, int asked);
  // Calls nonlcon at the point argument and reads c and ceq into
  // constraint_values_; false when it raised an error that counts as an
  // invalid point.
  bool call_nonlcon(const double* x);
  // func2str of nonlcon, for the messages that name it.
  std::string nonlcon_name() const;
  void call_progress(double last_cost, bool at_interval);

  SearchProblem problem_;
  SearchLimits limits_;
  mxArray* fun_ = nullptr;
  mxArray* progress_ = nullptr;
  mxArray* nonlcon_ = nullptr;
  std::unique_ptr<ConstraintLayer> constraints_;
  ConstraintValues constraint_values_;  // nonlcon's answer at the point under way
  Clock::time_point opened_;

  SearchStop stop_ = SearchStop::none;
  long evaluations_ = 0;
  long fun_errors_ = 0;
  long feasible_evaluations_ = 0;
  int fun_outputs_ = 0;  // as problem.fun_outputs until the first evaluation decides
  bool has_best_ = false;
  double best_cost_ = 0.0;
  std::vector<double> best_x_;
  std::vector<double> history_;
  long generated_ = 0;  // over the finished runs
  long accepted_ = 0;

  bool in_use_ = false;
  mxArray* inputs_[2] = {};  // fun, then the point argument of the command under way
  RecordRun* run_ = nullptr;
  std::shared_ptr<const RestartPlan> restart_plan_;
};

}  // namespace gateway

#endif
