% MIXED_INTEGER_EXAMPLE  Minimise MIXED_COST over three real parameters and
% one integer parameter, then print the best cost, the best point, the exit
% status and where the trace was written.
%
% Run it from any folder with vorlin.mex and this folder on the path:
%   addpath('<build>/octave'); addpath('<source>/octave/examples');
%   mixed_integer_example

status_names = containers.Map('KeyType', 'double', 'ValueType', 'char');
status_names(0) = 'normal exit (acceptance or generation limit reached)';
status_names(1) = 'a parameter temperature became too small';
status_names(2) = 'the cost temperature became too small';
status_names(3) = 'the best cost kept repeating';
status_names(4) = 'too many invalid states';
status_names(5) = 'stopped by an immediate exit request';
status_names(7) = 'invalid input';
status_names(8) = 'invalid cost function';
status_names(9) = 'the cost function failed during derivatives';

x0    = [ 0.0;  0.0;  1.8;  -4];   % start away from the lowest point
lower = [-2.0; -2.0; -2.5;  -5];
upper = [ 2.0;  2.0;  2.5;   5];
types = [  -1;   -1;   -1;   1];   % -1: real, 1: integer

vorlin('reset');
vorlin('set', 'qox_out_file', 'mixed_integer_example.log');
vorlin('set', 'rand_seed', 20261221);     % repeatable
vorlin('set', 'limit_acceptances', 5000);

[cost, x, tangents, curvature, status] = vorlin('minimize', 'mixed_cost', x0, lower, upper, types);

printf('best cost      : %.10g\n', cost);
printf('best point     : [%s]\n', strjoin(arrayfun(@(v) sprintf('%.6g', v), x', 'UniformOutput', false), ', '));
printf('integer value  : x(4) = %d\n', x(4));
if isKey(status_names, status(1))
  meaning = status_names(status(1));
else
  meaning = 'unknown';
end
printf('exit status    : %d (%s)\n', status(1), meaning);
printf('validity flag  : %d\n', status(2));
printf('trace written to %s\n', fullfile(pwd, 'mixed_integer_example.log'));
