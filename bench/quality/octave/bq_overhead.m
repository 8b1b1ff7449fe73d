% BQ_OVERHEAD  Per-evaluation overhead of the minimisers against the host's
% plain loop, measured in this Octave process, written as markdown:
% vorlin_minimize on a trivial handle against a plain Octave loop calling
% the same handle as many times (when the front end is present), and the
% raw module's figures from bench/octave/bench_overhead.m (when its bare
% MEX loop is built).
%
%   bq_overhead(outfile, bench_octave_dir)
function bq_overhead(outfile, bench_octave_dir)
  fid = fopen(outfile, 'w');
  if fid < 0
    error('vorlin:bench', 'bq_overhead: cannot write "%s"', outfile);
  end
  closer = onCleanup(@() fclose(fid));
  fprintf(fid, '# Per-evaluation overhead\n\nMeasured in one Octave process, the fastest of 7 interleaved rounds.\n\n');
  if exist('vorlin_minimize') == 2
    fun = @(x) x(1) * x(1) + x(2);
    x0 = [0.9; -0.6];
    lb = [-1; -1];
    ub = [1; 1];
    opts = struct('MaxFunctionEvaluations', 20000, 'Seed', 7, 'Display', 'off');
    [~, ~, ~, output] = vorlin_minimize(fun, x0, lb, ub, opts);
    calls = output.funcCount;
    front = Inf;
    plain = Inf;
    for round = 1:7
      t = tic;
      vorlin_minimize(fun, x0, lb, ub, opts);
      front = min(front, toc(t));
      t = tic;
      for k = 1:calls
        c = fun(x0);
      end
      plain = min(plain, toc(t));
    end
    fprintf(fid, '| measure | value |\n|---|---:|\n');
    fprintf(fid, '| evaluations per vorlin_minimize call | %d |\n', calls);
    fprintf(fid, '| vorlin_minimize, per evaluation | %.3f us |\n', 1e6 * front / calls);
    fprintf(fid, '| plain Octave loop over the same handle, per call | %.3f us |\n', 1e6 * plain / calls);
    fprintf(fid, '| ratio vorlin_minimize / plain loop | %.3f |\n\n', front / plain);
  else
    fprintf(fid, 'vorlin_minimize is not on the path: no front-end figures.\n\n');
  end
  if nargin >= 2 && exist(fullfile(bench_octave_dir, 'bare_call_loop.mex'), 'file')
    addpath(bench_octave_dir);
    here = pwd;
    scratch = tempname();
    mkdir(scratch);
    back = onCleanup(@() cd(here));
    cd(scratch);
    text = evalc('bench_overhead');
    fprintf(fid, 'The raw module with a named cost (bench/octave/bench_overhead.m):\n\n```\n%s```\n', text);
  end
end
