#!/usr/bin/env bash
# Rewrites tests/octave/reference/front_end_runs.txt from the current build:
# the results of every search of tests/octave/functions/reference_cases.m,
# which test_front_end_reference.m checks bit for bit. Only for a deliberate
# change of the search's schedule; read `git diff` of the file line by line
# (every case finds what it found before or better, counts within the caps)
# before committing it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VORLIN_BUILD_DIR:-$root/build}
out=$root/tests/octave/reference/front_end_runs.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
octave-cli --no-gui --norc --eval "
addpath('$build_dir/octave'); addpath('$root/tests/octave/functions');
hex = @(v) strjoin(cellstr(num2hex(v(:)))', ' ');
cases = reference_cases();
fid = fopen('runs.txt', 'w');
for k = 1:size(cases, 1)
  [name, fun, x0, lb, ub, opts] = cases{k, :};
  [x, fval, exitflag, output] = vorlin_minimize(fun, x0, lb, ub, opts);
  fprintf(fid, 'case %s\nx %s\nfval %s\nexitflag %d\nfuncCount %d\nphases %d\nhistory %s\nhessian %s\ntangents %s\n', ...
          name, hex(x), hex(fval), exitflag, output.funcCount, numel(output.phases), hex(output.history), ...
          hex(output.hessian), hex(output.tangents));
end
fclose(fid);
"
cp runs.txt "$out"
echo "wrote $out"
