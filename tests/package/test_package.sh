#!/usr/bin/env bash
# Builds the Octave package from the repository, installs it into a
# temporary package prefix (its own prefix, package lists and HOME, never
# the user's), loads it, checks the help of every installed function, runs
# `pkg test vorlin` and fails when any test fails, then uninstalls it.
# With MODULE_DIR (the build tree's module folder), it also checks that the
# installed module gives the numbers of that module, bit for bit.
#   test_package.sh OCTAVE_CLI [WORK_DIR [MODULE_DIR]]
set -euo pipefail
octave_cli=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -n "${2:-}" ]; then
  work=$2
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
module_dir=${3:-}
if [ -n "$module_dir" ]; then module_dir=$(cd "$module_dir" && pwd); fi
# The work folder is recreated; one that this script did not make is left alone.
if [ -d "$work" ] && [ -n "$(ls -A "$work")" ] && [ ! -e "$work/.vorlin_package_test" ] && [ ! -e "$work/check_package.m" ]; then
  echo "test_package.sh: $work is not empty and not a work folder of this test" >&2
  exit 2
fi
rm -rf "$work"
mkdir -p "$work/home"
touch "$work/.vorlin_package_test"
work=$(cd "$work" && pwd)

tarball=$(bash "$root/scripts/build_package.sh" "$work")
echo "package: $tarball"

# A mixed problem whose whole result both builds must give alike.
cat > "$work/package_bowl.m" <<'OCTAVE'
function [cost, flag] = package_bowl(x)
  cost = sum((x - [0.25; -0.1; 1]) .^ 2) + 0.1 * sin(7 * x(1));
  flag = 1;
end
OCTAVE
cat > "$work/same_numbers.m" <<'OCTAVE'
function result = same_numbers(trace)
  vorlin('reset');
  vorlin('set', 'qox_out_file', trace);
  vorlin('set', 'rand_seed', 2718);
  vorlin('set', 'limit_generated', 3000);
  [c, x, t, k, s] = vorlin('minimize', 'package_bowl', [0.9; -0.6; 2], [-1; -1; -3], [1; 1; 3], [-1; -1; 1]);
  result = {c, x, t, k, s};
  vorlin('reset');
end
OCTAVE
if [ -n "$module_dir" ]; then
  # Both runs write the trace same.log, each in a folder of its own.
  mkdir -p "$work/reference" "$work/installed"
  (cd "$work/reference" && HOME="$work/home" "$octave_cli" --no-gui --norc --no-history --quiet --eval \
    "addpath('$work'); addpath('$module_dir'); reference = same_numbers('same.log'); save('-binary', '../reference.bin', 'reference');")
fi

# The package's own tests and the checks of the installation, in an Octave
# that reads no startup file and whose HOME is the work folder.
cat > "$work/check_package.m" <<OCTAVE
work = '$work';
tarball = '$tarball';
pkg('prefix', fullfile(work, 'prefix'), fullfile(work, 'archprefix'));
pkg('local_list', fullfile(work, 'local_list'));
pkg('global_list', fullfile(work, 'global_list'));
addpath(work);   % same_numbers and its cost function
pkg('install', tarball);
installed = pkg('list');
assert(numel(installed) == 1 && strcmp(installed{1}.name, 'vorlin'), 'the package is not listed after install');
assert(strncmp(installed{1}.dir, work, numel(work)), 'the package was installed outside the work folder: %s', installed{1}.dir);
pkg('load', 'vorlin');

% vorlin runs the module, and its help comes from vorlin.m.
assert(exist('vorlin') == 3, 'vorlin is not the compiled module: %s', which('vorlin'));
help_text = evalc('help vorlin');
assert(! isempty(strfind(help_text, "vorlin('minimize', 'costname'")), 'help vorlin does not show the help text');

% The installed module computes what the build tree's module computes.
if exist(fullfile(work, 'reference.bin'), 'file')
  load(fullfile(work, 'reference.bin'));
  cd(fullfile(work, 'installed'));
  installed_result = same_numbers('same.log');
  cd(work);
  assert(isequal(installed_result, reference), 'the installed module gives other numbers than the build tree''s');
  assert(strcmp(fileread(fullfile(work, 'installed', 'same.log')), fileread(fullfile(work, 'reference', 'same.log'))), ...
         'the installed module writes another trace than the build tree''s');
  disp('the installed module gives the build tree''s numbers and trace');
end

% INDEX lists every user function (not the internal __name__ ones), and
% each function has help.
index_text = fileread(fullfile(installed{1}.dir, 'packinfo', 'INDEX'));
listed = regexp(index_text, '(?m)^ +(\w+)\s*$', 'tokens');
listed = sort(cellfun(@(t) t{1}, listed, 'UniformOutput', false));
files = dir(fullfile(installed{1}.dir, '*.m'));
functions = sort(regexprep({files.name}, '\.m$', ''));
user_functions = functions(cellfun(@isempty, regexp(functions, '^__.*__$')));
assert(isequal(listed, user_functions), 'INDEX lists {%s} but the package has {%s}', strjoin(listed, ', '), ...
       strjoin(user_functions, ', '));
for k = 1:numel(functions)
  text = evalc(['help ' functions{k}]);
  assert(! isempty(strfind(text, [functions{k} '('])), 'help %s shows no usage line', functions{k});
  printf('help %s: %d characters\n', functions{k}, numel(text));
end

% pkg test prints its summary; it does not fail on a failed test itself.
results = evalc('pkg(''test'', ''vorlin'')');
disp(results);
passed = regexp(results, '(?m)^ +PASS +(\d+)', 'tokens', 'once');
failed = regexp(results, '(?m)^ +FAIL +(\d+)', 'tokens', 'once');
assert(! isempty(passed) && ! isempty(failed), 'pkg test printed no summary');
assert(str2double(failed{1}) == 0, 'pkg test: %s tests failed', failed{1});
assert(str2double(passed{1}) > 0, 'pkg test ran no test');
files_without = regexp(results, '(\d+) \(of \d+\) .* files have no tests', 'tokens', 'once');
assert(isempty(files_without) || str2double(files_without{1}) == 0, 'some package files have no tests');

pkg('unload', 'vorlin');
pkg('uninstall', 'vorlin');
assert(isempty(pkg('list')), 'the package is still listed after uninstall');
assert(! exist(installed{1}.dir, 'dir'), 'the package folder is left after uninstall');
disp('PACKAGE CHECK PASSED');
OCTAVE

cd "$work"
start=$(date +%s)
HOME="$work/home" DISPLAY= WAYLAND_DISPLAY= "$octave_cli" --no-gui --norc --no-history --quiet \
  --eval "source('$work/check_package.m');" 2>&1 | tee "$work/check_package.out"
status=${PIPESTATUS[0]}
echo "package build, install, test and uninstall took $(( $(date +%s) - start )) s"
grep -q '^PACKAGE CHECK PASSED$' "$work/check_package.out" || exit 1
exit "$status"
