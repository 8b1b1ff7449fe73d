function table = engine_option_table ()
  % ENGINE_OPTION_TABLE  The engine options that the Engine struct of
  % vorlin_minimize may set: {name, kind}, kind 'integer' or 'real'. Every
  % run starts from the module's own defaults (help vorlin), whatever
  % vorlin('set') holds, so that its result depends on its inputs only.
  table = {
    'use_rejected_cost',             'integer'
    'limit_acceptances',             'integer'
    'limit_generated',               'integer'
    'limit_invalid',                 'integer'
    'accepted_to_generated_ratio',   'real'
    'cost_precision',                'real'
    'maximum_cost_repeat',           'integer'
    'number_cost_samples',           'integer'
    'temperature_ratio_scale',       'real'
    'cost_parameter_scale_ratio',    'real'
    'temperature_anneal_scale',      'real'
    'include_integer_parameters',    'integer'
    'user_initial_parameters',       'integer'
    'sequential_parameters',         'integer'
    'initial_parameter_temperature', 'real'
    'acceptance_frequency_modulus',  'integer'
    'generated_frequency_modulus',   'integer'
    'reanneal_cost',                 'integer'
    'reanneal_parameters',           'integer'
    'delta_x',                       'real'
  };
end
