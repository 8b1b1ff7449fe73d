% BQ_RUN_CHUNK  Runs one solver on some problems, budgets and seeds and
% appends one CSV line per (problem, budget, seed) to outfile:
%   solver,problem,budget,seed,best,used,hit,seconds
% A solver that looks at the budget only to stop runs once, at the largest
% budget, and the smaller budgets are read from the same run.
%
%   bq_run_chunk(solver, problems, budgets, seeds, outfile)
%
% problems: cell of names; budgets, seeds: vectors.
function bq_run_chunk(solver, problems, budgets, seeds, outfile)
  S = bq_solvers();
  k = find(strcmp({S.name}, solver));
  if isempty(k)
    error('vorlin:bench', 'bq_run_chunk: unknown solver "%s"', solver);
  end
  if !S(k).available
    printf('%s: not available here, skipped\n', solver);
    return;
  end
  if strncmp(solver, 'samin', 5)
    pkg load optim
  end
  P = bq_problems(problems);
  budgets = sort(budgets(:)');
  fid = fopen(outfile, 'a');
  if fid < 0
    error('vorlin:bench', 'bq_run_chunk: cannot open "%s"', outfile);
  end
  closer = onCleanup(@() fclose(fid));
  for p = P
    for seed = seeds(:)'
      x0 = bq_start_point(p, seed);
      if S(k).budget_free
        runs = budgets(end);
      else
        runs = budgets;
      end
      for B = runs
        t = tic;
        bq_run_solver(solver, p, x0, B, seed);
        seconds = toc(t);
        if S(k).budget_free
          readings = budgets;
        else
          readings = B;
        end
        for b = readings
          [best, used, hit] = bq_counter_result(b);
          fprintf(fid, '%s,%s,%d,%d,%.17g,%d,%d,%.3f\n', solver, p.name, b, seed, best, used, hit, seconds);
        end
      end
    end
  end
end
