#!/usr/bin/env bash
# The Octave package, in three steps that share one installation:
#   test_package.sh install OCTAVE_CLI PACKAGE_DIR
#       builds the package from the repository (scripts/build_package.sh)
#       into PACKAGE_DIR and installs it into a package prefix there, with
#       its own package lists and HOME (never the user's), as a per-user
#       install (pkg install -local), and checks that it is listed there and
#       nowhere else;
#   test_package.sh check OCTAVE_CLI PACKAGE_DIR WORK_DIR [MODULE_DIR]
#       loads the installed package in an Octave started in WORK_DIR, checks
#       the help of every installed function and example and that INDEX
#       lists them all, runs the examples, runs `pkg test vorlin` and fails
#       when any test fails or prints anything but its report; with
#       MODULE_DIR (the build tree's module folder), it also checks that the
#       installed module gives the numbers of that module, bit for bit. It
#       changes nothing in PACKAGE_DIR, so that other tests may use the same
#       installation at the same time;
#   test_package.sh uninstall OCTAVE_CLI PACKAGE_DIR
#       uninstalls it and checks that it is neither listed nor left on disk.
# CTest runs them as the fixture octave.package_install, the test
# octave.package_check and the fixture's cleanup octave.package_uninstall;
# the README test uses the same installation.
#   test_package.sh OCTAVE_CLI [WORK_DIR [MODULE_DIR]]
# runs all three in WORK_DIR (by default a temporary folder, removed at the
# end).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
script=$root/tests/package/test_package.sh

# An Octave that reads no startup file, with no display and the package
# folder's HOME, running the script file $2 in the folder $1; its output
# goes to $2's .out file as well.
run_octave() {
  local folder=$1 file=$2 status
  (cd "$folder" && HOME="$package_dir/home" DISPLAY= WAYLAND_DISPLAY= "$octave_cli" --no-gui --norc --no-history \
     --quiet --eval "source('$file');") 2>&1 | tee "${file%.m}.out"
  status=${PIPESTATUS[0]}
  return "$status"
}

# The Octave lines that point pkg at the package folder's prefix and lists.
# One folder for both prefixes, as a per-user install has it (pkg test
# reads the architecture folder, which a package without compiled files
# outside inst/ would otherwise never make).
package_lists() {
  cat <<OCTAVE
pkg('prefix', '$package_dir/prefix', '$package_dir/prefix');
pkg('local_list', '$package_dir/local_list');
pkg('global_list', '$package_dir/global_list');
OCTAVE
}

install_package() {
  # The package folder is recreated; one that this script did not make is
  # left alone.
  if [ -d "$package_dir" ] && [ -n "$(ls -A "$package_dir")" ] && [ ! -e "$package_dir/.vorlin_package_test" ]; then
    echo "test_package.sh: $package_dir is not empty and not a package folder of this test" >&2
    exit 2
  fi
  rm -rf "$package_dir"
  mkdir -p "$package_dir/home"
  touch "$package_dir/.vorlin_package_test"
  package_dir=$(cd "$package_dir" && pwd)

  local start tarball
  start=$(date +%s)
  tarball=$(bash "$root/scripts/build_package.sh" "$package_dir")
  echo "package: $tarball"
  {
    package_lists
    cat <<OCTAVE
pkg('install', '-local', '$tarball');
installed = pkg('list');
assert(numel(installed) == 1 && strcmp(installed{1}.name, 'vorlin'), 'the package is not listed after install');
assert(strncmp(installed{1}.dir, '$package_dir', numel('$package_dir')), ...
       'the package was installed outside the package folder: %s', installed{1}.dir);
disp('PACKAGE INSTALLED');
OCTAVE
  } > "$package_dir/install_package.m"
  # pkg install runs make in the package's src/; it compiles the module's
  # sources side by side.
  MAKEFLAGS="-j${VORLIN_JOBS:-$(nproc)}" run_octave "$package_dir" "$package_dir/install_package.m"
  grep -q '^PACKAGE INSTALLED$' "$package_dir/install_package.out"
  echo "package build and install took $(( $(date +%s) - start )) s"
}

check_package() {
  local work=$1 module_dir=${2:-}
  package_dir=$(cd "$package_dir" && pwd)
  if [ -n "$module_dir" ]; then module_dir=$(cd "$module_dir" && pwd); fi
  if [ -d "$work" ] && [ -n "$(ls -A "$work")" ] && [ ! -e "$work/check_package.m" ]; then
    echo "test_package.sh: $work is not empty and not a work folder of this test" >&2
    exit 2
  fi
  rm -rf "$work"
  mkdir -p "$work"
  work=$(cd "$work" && pwd)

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
    (cd "$work/reference" && HOME="$package_dir/home" "$octave_cli" --no-gui --norc --no-history --quiet --eval \
      "addpath('$work'); addpath('$module_dir'); reference = same_numbers('same.log'); save('-binary', '../reference.bin', 'reference');")
  fi

  # The package's own tests and the checks of the installation.
  {
    package_lists
    cat <<OCTAVE
work = '$work';
addpath(work);   % same_numbers and its cost function
installed = pkg('list');
assert(numel(installed) == 1 && strcmp(installed{1}.name, 'vorlin'), 'the package is not installed');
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

% INDEX lists every user function and example (not the internal __name__
% functions), the examples under a category of their own; each function has
% help with a usage line, each example help under its name.
index_text = fileread(fullfile(installed{1}.dir, 'packinfo', 'INDEX'));
listed = regexp(index_text, '(?m)^ +(\w+)\s*$', 'tokens');
listed = sort(cellfun(@(t) t{1}, listed, 'UniformOutput', false));
files = dir(fullfile(installed{1}.dir, '*.m'));
functions = sort(regexprep({files.name}, '\.m$', ''));
user_functions = functions(cellfun(@isempty, regexp(functions, '^__.*__$')));
assert(isequal(listed, user_functions), 'INDEX lists {%s} but the package has {%s}', strjoin(listed, ', '), ...
       strjoin(user_functions, ', '));
example_files = dir('$root/octave/examples/*.m');
examples = sort(regexprep({example_files.name}, '\.m$', ''));
in_examples = {};
category = '';
for line = strsplit(index_text, "\n")
  if ! isempty(regexp(line{1}, '^\S', 'once')) && isempty(strfind(line{1}, '>>'))
    category = strtrim(line{1});
  elseif strcmp(category, 'Examples')
    in_examples = [in_examples, regexp(line{1}, '\w+', 'match')];
  end
end
assert(isequal(sort(in_examples), examples), 'the category Examples of INDEX holds {%s}, not the examples {%s}', ...
       strjoin(in_examples, ', '), strjoin(examples, ', '));
for k = 1:numel(functions)
  text = evalc(['help ' functions{k}]);
  if any(strcmp(functions{k}, examples))
    assert(! isempty(strfind(text, upper(functions{k}))), 'help %s shows no help of the example', functions{k});
  else
    assert(! isempty(strfind(text, [functions{k} '('])), 'help %s shows no usage line', functions{k});
  end
  printf('help %s: %d characters\n', functions{k}, numel(text));
end

% The examples run from the package, in a folder of their own: the script
% of run_example.sh ends as it should and writes its trace, and its cost
% function has its lowest point where its help says.
assert(strcmp(which('mixed_integer_example'), fullfile(installed{1}.dir, 'mixed_integer_example.m')), ...
       'mixed_integer_example is not the package''s: %s', which('mixed_integer_example'));
mkdir(fullfile(work, 'examples'));
cd(fullfile(work, 'examples'));
example_output = evalc('mixed_integer_example');
cd(work);
disp(example_output);
assert(! isempty(regexp(example_output, 'exitflag +: 0 ', 'once')), 'mixed_integer_example did not end with exitflag 0');
assert(exist(fullfile(work, 'examples', 'mixed_integer_example.log'), 'file') == 2, ...
       'mixed_integer_example wrote no trace');
[cost, flag] = mixed_cost([1; -0.5; 0; 3]);
assert(isequal([cost, flag], [0, 1]), 'mixed_cost at its lowest point: [%g, %g]', cost, flag);
disp('the examples run from the package');

% pkg test prints its summary; it does not fail on a failed test itself.
results = evalc('pkg(''test'', ''vorlin'')');
disp(results);
passed = regexp(results, '(?m)^ +PASS +(\d+)', 'tokens', 'once');
failed = regexp(results, '(?m)^ +FAIL +(\d+)', 'tokens', 'once');
assert(! isempty(passed) && ! isempty(failed), 'pkg test printed no summary');
assert(str2double(failed{1}) == 0, 'pkg test: %s tests failed', failed{1});
assert(str2double(passed{1}) > 0, 'pkg test ran no test');
% The examples are the only files without tests.
files_without = regexp(results, '(\d+) \(of \d+\) .* files have no tests', 'tokens', 'once');
untested = functions(cellfun(@(f) isempty(regexp(fileread(fullfile(installed{1}.dir, [f '.m'])), ...
                                                  '^%!(assert|error|fail|test|xtest|warning)', 'lineanchors', 'once')), ...
                             functions));
assert(isequal(untested, examples), 'files of the package without tests: {%s}', strjoin(untested, ', '));
assert(! isempty(files_without) && str2double(files_without{1}) == numel(examples), ...
       'pkg test counts other files without tests than the examples');
pkg('unload', 'vorlin');
disp('PACKAGE CHECK PASSED');
OCTAVE
  } > "$work/check_package.m"
  run_octave "$work" "$work/check_package.m"
  grep -q '^PACKAGE CHECK PASSED$' "$work/check_package.out"
  # Nothing wrote a line of the engine's own checks ("*** ... ***") to the
  # standard output, where evalc does not see it: a self test that provokes
  # a refusal keeps that line to itself.
  if grep -n '^\*\*\* ' "$work/check_package.out"; then
    echo "test_package.sh: lines of the engine in the output of the package check (above)" >&2
    exit 1
  fi
}

uninstall_package() {
  package_dir=$(cd "$package_dir" && pwd)
  {
    package_lists
    cat <<'OCTAVE'
installed = pkg('list');
assert(numel(installed) == 1 && strcmp(installed{1}.name, 'vorlin'), 'the package is not installed');
pkg('uninstall', '-local', 'vorlin');
assert(isempty(pkg('list')), 'the package is still listed after uninstall');
assert(! exist(installed{1}.dir, 'dir'), 'the package folder is left after uninstall');
disp('PACKAGE UNINSTALLED');
OCTAVE
  } > "$package_dir/uninstall_package.m"
  run_octave "$package_dir" "$package_dir/uninstall_package.m"
  grep -q '^PACKAGE UNINSTALLED$' "$package_dir/uninstall_package.out"
}

case ${1:-} in
  install)
    octave_cli=$2 package_dir=$3
    install_package
    ;;
  check)
    octave_cli=$2 package_dir=$3
    check_package "$4" "${5:-}"
    ;;
  uninstall)
    octave_cli=$2 package_dir=$3
    uninstall_package
    ;;
  *)
    octave_cli=$1
    if [ -n "${2:-}" ]; then
      work=$2
    else
      work=$(mktemp -d)
      trap 'rm -rf "$work"' EXIT
    fi
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
    package_dir=$work/package
    install_package
    check_package "$work/check" "${3:-}"
    uninstall_package
    echo "PACKAGE TEST PASSED"
    ;;
esac
