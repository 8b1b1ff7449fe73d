function table = engine_option_table ()
  % ENGINE_OPTION_TABLE  The engine options that the Engine struct of
  % vorlin_minimize may set: {name, kind, default}. kind is 'integer' or
  % 'real'. Every run starts from these defaults, whatever vorlin('set')
  % holds, so that its result depends on its inputs only.
  persistent cached
  if (! isempty (cached))
    table = cached;
    return;
  end
  table = {
    'use_rejected_cost',             'integer', 0
    'limit_acceptances',             'integer', 1000
    'limit_generated',               'integer', 99999
    'limit_invalid',                 'integer', 1000
    'accepted_to_generated_ratio',   'real',    1e-4
    'cost_precision',                'real',    1e-18
    'maximum_cost_repeat',           'integer', 5
    'number_cost_samples',           'integer', 5
    'temperature_ratio_scale',       'real',    1e-5
    'cost_parameter_scale_ratio',    'real',    1
    'temperature_anneal_scale',      'real',    100
    'include_integer_parameters',    'integer', 0
    'user_initial_parameters',       'integer', 0
    'sequential_parameters',         'integer', -1
    'initial_parameter_temperature', 'real',    1
    'acceptance_frequency_modulus',  'integer', 100
    'generated_frequency_modulus',   'integer', 10000
    'reanneal_cost',                 'integer', 1
    'reanneal_parameters',           'integer', 1
    'delta_x',                       'real',    1e-3
  };
  cached = table;
end
