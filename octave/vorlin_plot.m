% VORLIN_PLOT  Plot the progress of vorlin runs: the best cost against the
% generated states, and the temperatures at the reannealing points.
%
%   vorlin_plot(trace_file)
%   vorlin_plot(runs)              runs as read by vorlin_trace
%   vorlin_plot(output)            the output struct of vorlin_minimize
%   vorlin_plot(..., 'File', png)  also write the figure to the PNG file png
%   vorlin_plot(..., 'Runs', k)    plot only the runs with the indices k
%   [fig, png] = vorlin_plot(...)
%
% The upper panel shows the best cost of every run against the number of
% generated states (from the run's new best costs), on logarithmic axes
% where every value is positive. For an output struct, its history
% (columns: evaluation count, best cost) is drawn too, against the count of
% evaluations, and so is the trace its traceFile names when that file can be
% read. The lower panel shows, at every state report (the start, each
% reannealing point and the end), each parameter's temperature and the cost
% temperature (thick), on a logarithmic axis when they are all positive.
%
% With no display (a headless Octave), the figure is drawn invisibly and
% written to a PNG file: the 'File' name, or else the trace file's name with
% the extension .png in the current folder (vorlin_plot.png for an output
% struct without a trace). With a display the figure is shown, and written
% only when 'File' is given. A headless figure is closed after it is written
% unless its handle is asked for.
%
% Outputs:
%   fig   the figure handle ([] once the figure is closed)
%   png   the name of the PNG file written, '' if none
%
% Example:
%   vorlin('set', 'qox_out_file', 'run.log');
%   vorlin('minimize', 'mycost', x0, lower, upper, types);
%   vorlin_plot('run.log', 'File', 'run.png');
%
% Headless Octave draws with gnuplot (Debian's gnuplot-nox).
%
% See also: vorlin_trace, vorlin.
function [fig, png] = vorlin_plot(source, varargin)
  if nargin < 1
    error('vorlin:plot:usage', 'vorlin_plot: usage: vorlin_plot(trace_file_or_runs_or_output, ''File'', png)');
  end
  [png_file, run_indices] = parse_options(varargin);
  [runs, history, default_name] = plot_sources(source);
  if ~isempty(run_indices)
    if any(run_indices > numel(runs))
      error('vorlin:plot:badRuns', 'vorlin_plot: ''Runs'' names run %d, but there are only %d runs', ...
            max(run_indices), numel(runs));
    end
    runs = runs(run_indices);
  end
  if isempty(runs) && isempty(history)
    error('vorlin:plot:nothing', 'vorlin_plot: there is nothing to plot: no run and no history');
  end

  headless = ~has_display();
  if headless && isempty(png_file)
    png_file = default_name;
  end

  if exist('OCTAVE_VERSION', 'builtin') && isempty(available_graphics_toolkits())
    error('vorlin:plot:noGraphics', ...
          'vorlin_plot: this Octave has no graphics toolkit; install gnuplot (Debian: gnuplot-nox)');
  end
  quiet = quiet_graphics_warnings();
  fig = figure('visible', on_off(~headless), 'paperunits', 'inches', 'paperposition', [0 0 8 8]);
  upper = subplot(2, 1, 1, 'parent', fig);
  plot_best_costs(upper, runs, history);
  lower = subplot(2, 1, 2, 'parent', fig);
  plot_temperatures(lower, runs);

  png = '';
  if ~isempty(png_file)
    write_png(fig, png_file);
    png = png_file;
  end
  clear quiet;
  if headless && nargout == 0
    close(fig);
    fig = [];
  end
end

function [png_file, run_indices] = parse_options(arguments)
  png_file = '';
  run_indices = [];
  if mod(numel(arguments), 2) ~= 0
    error('vorlin:plot:badOption', 'vorlin_plot: options come as name-value pairs');
  end
  for k = 1:2:numel(arguments)
    name = arguments{k};
    value = arguments{k + 1};
    if ~ischar(name)
      error('vorlin:plot:badOption', 'vorlin_plot: option %d is not a name', (k + 1) / 2);
    end
    switch lower(name)
      case 'file'
        if ~ischar(value) || isempty(value)
          error('vorlin:plot:badFile', 'vorlin_plot: ''File'' must be a file name');
        end
        png_file = value;
      case 'runs'
        if ~isnumeric(value) || isempty(value) || any(value(:) < 1) || any(value(:) ~= fix(value(:)))
          error('vorlin:plot:badRuns', 'vorlin_plot: ''Runs'' must be positive whole run indices');
        end
        run_indices = value(:)';
      otherwise
        error('vorlin:plot:badOption', 'vorlin_plot: unknown option ''%s''', name);
    end
  end
end

% The runs and the history to draw, and the PNG name used without a display.
function [runs, history, default_name] = plot_sources(source)
  history = zeros(0, 2);
  runs = [];
  default_name = 'vorlin_plot.png';
  if ischar(source)
    runs = vorlin_trace(source);
    default_name = png_name_for(source);
  elseif isstruct(source) && isfield(source, 'states') && isfield(source, 'best')
    runs = source;
    if ~isempty(runs) && ischar(runs(1).file)
      default_name = png_name_for(runs(1).file);
    end
  elseif isstruct(source) && isscalar(source) && (isfield(source, 'history') || isfield(source, 'traceFile'))
    if isfield(source, 'history') && ~isempty(source.history)
      history = source.history;
      if ~isnumeric(history) || ~ismatrix(history) || size(history, 2) ~= 2
        error('vorlin:plot:badHistory', 'vorlin_plot: output.history must have two columns: count, best cost');
      end
    end
    if isfield(source, 'traceFile') && ischar(source.traceFile) && ~isempty(source.traceFile)
      if exist(source.traceFile, 'file') == 2
        runs = vorlin_trace(source.traceFile);
        default_name = png_name_for(source.traceFile);
      else
        warning('vorlin:plot:noTrace', 'vorlin_plot: the trace file ''%s'' cannot be read; plotting the history only', ...
                source.traceFile);
      end
    end
  else
    error('vorlin:plot:badSource', ...
          'vorlin_plot: the first argument must be a trace file name, runs read by vorlin_trace, or an output struct with a history');
  end
end

function name = png_name_for(trace_file)
  [~, base] = fileparts(trace_file);
  name = [base '.png'];
end

function plot_best_costs(ax, runs, history)
  hold(ax, 'on');
  labels = {};
  all_costs = [];
  all_counts = [];
  for k = 1:numel(runs)
    best = runs(k).best;
    if isempty(best.cost)
      continue;
    end
    generated = best.generated;
    costs = best.cost;
    % The best cost holds until the last state the run reported.
    reported = [runs(k).states.generated];
    if ~isempty(reported) && max(reported) > generated(end)
      generated(end + 1, 1) = max(reported);
      costs(end + 1, 1) = costs(end);
    end
    stairs(ax, generated, costs, 'linewidth', 1.5);
    labels{end + 1} = run_label(runs(k), k);
    all_costs = [all_costs; best.cost];
    all_counts = [all_counts; best.generated];
  end
  if ~isempty(history)
    stairs(ax, history(:, 1), history(:, 2), 'k', 'linewidth', 1);
    labels{end + 1} = 'history (evaluations)';
    all_costs = [all_costs; history(:, 2)];
    all_counts = [all_counts; history(:, 1)];
  end
  log_scale_if_positive(ax, 'xscale', all_counts);
  finish_panel(ax, all_costs, 'generated states', 'best cost', 'best cost', isempty(labels), 'no new best costs');
  if numel(labels) > 1 && numel(labels) <= 12
    legend(ax, labels);
  end
end

% Parameter temperatures (thin) and the cost temperature (thick) at the
% state reports; a run's reports are numbered from 0 (the start).
function plot_temperatures(ax, runs)
  hold(ax, 'on');
  all_values = [];
  drawn = false;
  colours = get(ax, 'colororder');
  for k = 1:numel(runs)
    states = runs(k).states;
    if isempty(states)
      continue;
    end
    points = 0:numel(states) - 1;
    colour = colours(mod(k - 1, size(colours, 1)) + 1, :);
    temperatures = padded_columns({states.temperatures});
    cost_temperature = cellfun(@scalar_or_nan, {states.cost_temperature});
    if ~isempty(temperatures)
      plot(ax, points, temperatures', '-', 'color', colour, 'linewidth', 0.5);
    end
    plot(ax, points, cost_temperature, '--', 'color', colour, 'linewidth', 2.5);
    all_values = [all_values; temperatures(:); cost_temperature(:)];
    drawn = true;
  end
  finish_panel(ax, all_values, 'state report (0: start, then the reannealing points and the end)', 'temperature', ...
               'temperatures: parameters (thin), cost (thick, dashed)', ~drawn, 'no state reports');
end

% Ends the drawing into a panel: a logarithmic y axis when every finite
% value drawn is positive, the labels and the grid, and NOTE in the middle
% of a panel that is EMPTY.
function finish_panel(ax, values, x_label, y_label, panel_title, empty, note)
  hold(ax, 'off');
  log_scale_if_positive(ax, 'yscale', values);
  xlabel(ax, x_label);
  ylabel(ax, y_label);
  title(ax, panel_title);
  if empty
    text(0.5, 0.5, note, 'parent', ax, 'horizontalalignment', 'center', 'units', 'normalized');
  end
  grid(ax, 'on');
end

% A logarithmic axis (SCALE is 'xscale' or 'yscale') when every finite
% value is positive.
function log_scale_if_positive(ax, scale, values)
  finite = values(isfinite(values));
  if ~isempty(finite) && all(finite > 0)
    set(ax, scale, 'log');
  end
end

% The columns of COLUMNS side by side, NaN below a shorter column (a report
% cut short by the end of a file).
function matrix = padded_columns(columns)
  heights = cellfun(@numel, columns);
  matrix = NaN(max([heights 0]), numel(columns));
  for k = 1:numel(columns)
    matrix(1:heights(k), k) = columns{k};
  end
end

function value = scalar_or_nan(value)
  if isempty(value)
    value = NaN;
  end
end

function label = run_label(run, k)
  label = sprintf('run %d', k);
  if ~run.complete
    label = [label ' (incomplete)'];
  elseif ~isempty(run.status)
    label = sprintf('%s (status %d)', label, run.status);
  end
end

function text = on_off(flag)
  if flag
    text = 'on';
  else
    text = 'off';
  end
end

% A display is there when a GUI runs or, on a Unix other than macOS, when
% an X or Wayland display is named.
function yes = has_display()
  if exist('OCTAVE_VERSION', 'builtin')
    if isguirunning()
      yes = true;
    elseif isunix() && ~ismac()
      yes = ~isempty(getenv('DISPLAY')) || ~isempty(getenv('WAYLAND_DISPLAY'));
    else
      yes = true;
    end
  else
    yes = usejava('desktop') || (isunix() && ~ismac() && ~isempty(getenv('DISPLAY')));
  end
  if yes && exist('OCTAVE_VERSION', 'builtin') && isempty(available_graphics_toolkits())
    yes = false;
  end
end

% Octave warns that gnuplot is not its preferred toolkit, and that without
% Ghostscript some print formats are missing; neither matters here.
function restore = quiet_graphics_warnings()
  ids = {'Octave:gnuplot-graphics', 'print:nogs'};
  saved = cellfun(@(id) warning('query', id), ids);
  for k = 1:numel(ids)
    warning('off', ids{k});
  end
  restore = onCleanup(@() warning(saved));
end

function write_png(fig, png_file)
  device = '-dpng';
  if exist('OCTAVE_VERSION', 'builtin')
    % gnuplot writes PNG itself through its cairo terminal; the plain PNG
    % device would need Ghostscript.
    if strcmp(graphics_toolkit(fig), 'gnuplot')
      device = '-dpngcairo';
    end
  end
  print(fig, device, '-r100', png_file);
  if exist(png_file, 'file') ~= 2
    error('vorlin:plot:notWritten', 'vorlin_plot: the PNG file ''%s'' was not written', png_file);
  end
end

%!function [cost, flag] = vorlin_plot_test_bowl(x)
%!  cost = sum((x - 0.25) .^ 2);
%!  flag = 1;
%!endfunction

%!test
%! % A run's trace and a history are drawn into a valid PNG file.
%! folder = tempname();
%! mkdir(folder);
%! trace = fullfile(folder, 't.log');
%! png = fullfile(folder, 't.png');
%! vorlin('reset');
%! vorlin('set', 'qox_out_file', trace);
%! unwind_protect
%!   vorlin('set', 'limit_generated', 600);
%!   vorlin('minimize', 'vorlin_plot_test_bowl', [0.9; -0.6], [-1; -1], [1; 1], [-1; -1]);
%!   output = struct('history', [1 2; 10 0.5; 100 0.1], 'traceFile', trace);
%!   [fig, written] = vorlin_plot(output, 'File', png);
%!   close(fig);
%!   assert (written, png);
%!   fid = fopen(png, 'r');
%!   bytes = fread(fid, 16, 'uint8')';
%!   fclose(fid);
%!   assert (bytes(1:8), [137 80 78 71 13 10 26 10]);
%!   assert (char (bytes(13:16)), 'IHDR');
%! unwind_protect_cleanup
%!   vorlin('reset');
%!   confirm_recursive_rmdir(false, 'local');
%!   rmdir(folder, 's');
%! end_unwind_protect

%!error <nothing to plot> vorlin_plot (struct ('history', zeros (0, 2)))
%!error <first argument> vorlin_plot (42)
