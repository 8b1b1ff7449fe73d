% BQ_OVERHEAD  Per-evaluation overhead of vorlin against the host's plain
% loop, measured in this Octave process by the benchmarks of bench/octave/
% and written as markdown: vorlin_minimize on a trivial handle against a
% plain Octave loop calling the same handle as many times
% (bench_front_end.m, when the front end is present), and the raw module
% with a named cost (bench_overhead.m). Both need the bare MEX loop of
% bench/octave built in bench_octave_dir.
%
%   bq_overhead(outfile, bench_octave_dir)
function bq_overhead(outfile, bench_octave_dir)
  fid = fopen(outfile, 'w');
  if fid < 0
    error('vorlin:bench', 'bq_overhead: cannot write "%s"', outfile);
  end
  closer = onCleanup(@() fclose(fid));
  fprintf(fid, '# Per-evaluation overhead\n\n');
  fprintf(fid, ['Measured right after the benchmark runs, in one Octave process, the fastest of\n' ...
                'several interleaved rounds. The machine was shared with other work, so the\n' ...
                'ratios carry some noise.\n\n']);
  if !exist(fullfile(bench_octave_dir, 'bare_call_loop.mex'), 'file')
    fprintf(fid, 'The bare MEX loop of bench/octave is not built: no figures.\n');
    return;
  end
  addpath(bench_octave_dir);
  here = pwd;
  scratch = tempname();
  mkdir(scratch);
  back = onCleanup(@() cd(here));
  cd(scratch);
  if exist('vorlin_minimize') == 2 && exist('bench_front_end') == 2
    text = evalc('bench_front_end');
    fprintf(fid, '## vorlin_minimize (bench/octave/bench_front_end.m)\n\n```\n%s```\n\n', text);
  end
  text = evalc('bench_overhead');
  fprintf(fid, '## The raw module with a named cost (bench/octave/bench_overhead.m)\n\n```\n%s```\n', text);
end
