function stop = vorlin_plotbest (x, optimValues, state)
% VORLIN_PLOTBEST  PlotFcn for vorlin_minimize: the best cost against the
% number of evaluations, drawn as the run goes.
%
% Usage:
%   opts = vorlin_options ('PlotFcn', @vorlin_plotbest);
%   [x, fval] = vorlin_minimize (fun, x0, lb, ub, opts);
%
% Example (headless Octave too; print writes the figure to a file):
%   f = @(x) sum (x .^ 2);
%   opts = vorlin_options ('PlotFcn', @vorlin_plotbest, 'Display', 'off');
%   vorlin_minimize (f, [1 1], [-2 -2], [2 2], opts);
%   print ('-dpng', 'best_cost.png');
%
% It draws into the current figure (made at state 'init'), one point per
% call, and never asks to stop.
%
% Output:
%   stop  false.
  stop = false;
  switch (state)
    case 'init'
      clf ();
      line = plot (NaN, NaN, '.-');
      set (line, 'tag', 'vorlin_plotbest');
      xlabel ('function evaluations');
      ylabel ('best cost');
      title ('vorlin\_minimize: best cost');
    case {'iter', 'done'}
      line = findobj (gcf (), 'tag', 'vorlin_plotbest');
      if (isempty (line) || isnan (optimValues.fval))
        return;
      end
      xs = get (line(1), 'xdata');
      ys = get (line(1), 'ydata');
      set (line(1), 'xdata', [xs(! isnan (xs)), optimValues.funccount], ...
                    'ydata', [ys(! isnan (ys)), optimValues.fval]);
      if (strcmp (state, 'done'))
        title (sprintf ('vorlin\\_minimize: best cost %.6g', optimValues.fval));
      end
  end
end
