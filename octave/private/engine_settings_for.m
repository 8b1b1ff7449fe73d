function settings = engine_settings_for(n, budget, varargin)
  % ENGINE_SETTINGS_FOR  Module options that fit one annealing run of n
  % moving parameters to a budget of evaluations.
  %
  %   settings = engine_settings_for(n, budget)
  %   settings = engine_settings_for(n, budget, 'name', value, ...)
  %
  %   The engine lowers every temperature as T(k) = T0 * exp(-c * k^(1/n))
  %   after k generated states, with c = -ln(temperature_ratio_scale) *
  %   temperature_anneal_scale^(-1/n). The defaults fix c and T0 whatever n
  %   and the budget: a 2-D run freezes after about 1,300 states, while in
  %   10-D the temperature is already near its floor after the first state.
  %   Here temperature_anneal_scale is 1, so c = -ln(temperature_ratio_scale),
  %   and c and T0 are chosen so that the first state is drawn at
  %   'first_temperature' and the last one, after 'budget' states, at
  %   'final_temperature' (both relative to each parameter's range):
  %       c  = ln(first / final) / (budget^(1/n) - 1),   T0 = first * e^c
  %   with T0 at most 1e6, where the generating distribution stays sound.
  %   The run may stop sooner (a temperature or a repeated cost), never
  %   later: limit_generated is the budget and limit_acceptances is off.
  %
  %   Name-value pairs (defaults in brackets):
  %     'first_temperature'  [1]     temperature of the first state
  %     'final_temperature'  [1e-6]  temperature of the last state
  %     'cost_ratio'         [1]     cost_parameter_scale_ratio
  %
  %   settings is a struct whose fields are module option names.
  % The module fits the annealing runs of vorlin('search restarts', ...)
  % by the same formulas in the same operations (gateway/search_restarts.cpp),
  % so that its runs are the runs these settings give; a change here is a
  % change there.
  first = 1;
  final = 1e-6;
  ratio = 1;
  for k = 1:2:numel(varargin)
    switch varargin{k}
      case 'first_temperature'
        first = varargin{k + 1};
      case 'final_temperature'
        final = varargin{k + 1};
      case 'cost_ratio'
        ratio = varargin{k + 1};
      otherwise
        error('vorlin:badSetting', 'engine_settings_for: there is no setting ''%s''.', varargin{k});
    end
  end
  n = max(1, n);
  budget = max(2, floor(budget));
  span = log(first / final);
  c = span / (budget ^ (1 / n) - 1);
  t0 = first * exp(c);
  if t0 > 1e6
    t0 = 1e6;
    c = log(t0 / first);
  end
  settings = struct('temperature_anneal_scale', 1, 'temperature_ratio_scale', exp(-c), ...
                    'initial_parameter_temperature', t0, 'cost_parameter_scale_ratio', ratio, ...
                    'limit_generated', budget, 'limit_acceptances', 0);
end
