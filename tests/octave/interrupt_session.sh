# What the interrupt tests share (sourced by them, not run):
#   source interrupt_session.sh OCTAVE_CLI MODULE_DIR TESTS_DIR WORK_DIR
# names the test's arguments, makes WORK_DIR afresh and enters it.
octave_cli=$1
module_dir=$2
tests_dir=$3
work_dir=$4
rm -rf "$work_dir"
mkdir -p "$work_dir"
cd "$work_dir"

# Feeds session.m to an octave-cli through a pipe, one command per line as a
# user would type them, and fails unless the interrupted call was abandoned
# (it prints "NOT INTERRUPTED" if it ever returns) and the checks after it
# passed (the session's last line prints "INTERRUPT SESSION PASSED").
#   run_interrupt_session OCTAVE_CLI OCTAVE_OPTION...
run_interrupt_session() {
  local octave_cli=$1
  shift
  local output
  output=$(cat session.m | "$octave_cli" "$@" 2>&1) || true
  echo "$output"
  if grep -q "NOT INTERRUPTED" <<<"$output"; then
    echo "FAILED: the interrupt did not abandon the minimisation" >&2
    exit 1
  fi
  if ! grep -q "INTERRUPT SESSION PASSED" <<<"$output"; then
    echo "FAILED: the session after the interrupt did not pass its checks" >&2
    exit 1
  fi
}
