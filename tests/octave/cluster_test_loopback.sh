#!/usr/bin/env bash
# Multi-start on a cluster of two servers of the parallel package, both on
# this machine's loopback interface, each on a loopback address and with a
# machine name of its own (see loopback_server_shim.cpp). The Octave side
# (cluster_loopback_checks.m) compares the cluster's searches with the same
# searches run here, then lets one server die in the middle of a run. The
# servers and every process they started are ended at the exit, whatever
# happens; the whole session is bounded by a timeout.
#   cluster_test_loopback.sh OCTAVE_CLI MODULE_DIR TESTS_DIR WORK_DIR SHIM
set -euo pipefail
octave_cli=$(readlink -f "$(command -v "$1")")
module_dir=$2
tests_dir=$3
work_dir=$4
shim=$5
rm -rf "$work_dir"
mkdir -p "$work_dir"
cd "$work_dir"

# The servers refuse to run as root: there they run as nobody, and their
# working folder (this one, which they take over from the client) must be
# theirs to write.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 0777 "$work_dir"
fi

names=()
server_names=()
sessions=()
cleanup() {
  local status=$?
  if [ "$status" -ne 0 ]; then
    for log in $(for name in "${names[@]}"; do ls /tmp/octave_error-"$name"* 2>/dev/null; done); do
      echo "--- $log"
      cat "$log"
    done
  fi
  for name in "${names[@]}"; do
    pid_file=/tmp/.octave-$name.pid
    if [ -f "$pid_file" ]; then
      sessions+=("$(ps -o sid= -p "$(cat "$pid_file")" 2>/dev/null || true)")
    fi
  done
  for session in "${sessions[@]}"; do
    session=${session// /}
    [ -n "$session" ] || continue
    for pid in $(ps -o pid= -s "$session" 2>/dev/null || true); do
      kill -9 "$pid" 2>/dev/null || true
    done
  done
  for name in "${names[@]}"; do
    rm -f "/tmp/.octave-$name.pid" /tmp/octave_error-"$name"*
  done
}
trap cleanup EXIT

# The server program, where pserver looks for it: in the package's folder,
# in Debian's /usr/libexec, or on the search path. (pserver itself refuses
# every options struct in this version of the package, so the server is
# started directly, as the README shows.)
server_program=$("$octave_cli" --no-gui --norc --no-history --quiet --eval \
  "p = pkg('list', 'parallel'); if ! isempty(p), disp(fullfile(p{1}.dir, 'bin', 'octave-pserver')); end" 2>/dev/null || true)
if [ ! -x "$server_program" ]; then server_program=/usr/libexec/octave-pserver; fi
if [ ! -x "$server_program" ]; then server_program=$(command -v octave-pserver || true); fi
if [ -z "$server_program" ]; then
  echo "the parallel package's octave-pserver was not found (scripts/setup.sh installs octave-parallel)" >&2
  exit 1
fi

# Starts a server without encryption (the servers and the client share
# this machine) and prints its session id once it listens.
start_server() {
  local address=$1 name=$2 home=$work_dir/home_$2
  mkdir -p "$home"
  chmod 0777 "$home"
  env HOME="$home" LD_PRELOAD="$shim" VORLIN_TEST_BIND_ADDRESS="$address" VORLIN_TEST_NODE_NAME="$name" \
    setsid "${run_as[@]}" "$server_program" --octave-binary="$octave_cli" --no-auth >/dev/null 2>&1 || return 1
  local pid_file=/tmp/.octave-$name.pid
  for _ in $(seq 50); do
    if [ -s "$pid_file" ]; then
      sleep 0.5
      local pid
      pid=$(cat "$pid_file")
      if kill -0 "$pid" 2>/dev/null; then
        ps -o sid= -p "$pid" | tr -d ' '
        return 0
      fi
      return 1
    fi
    sleep 0.1
  done
  return 1
}

addresses=()
for server in 1 2; do
  for attempt in 1 2 3; do
    address=127.$((RANDOM % 100 + 100)).$((RANDOM % 250 + 1)).$((RANDOM % 250 + 1))
    name=vorlin-test-$$-$server-$attempt
    names+=("$name")
    if session=$(start_server "$address" "$name"); then
      sessions+=("$session")
      addresses+=("$address")
      server_names+=("$name")
      break
    fi
  done
done
if [ ${#addresses[@]} -ne 2 ]; then
  echo "could not start two loopback servers" >&2
  exit 1
fi
echo "servers: ${addresses[*]} (${server_names[*]})"

export VORLIN_TEST_DIR=$tests_dir
export VORLIN_MODULE_DIR=$module_dir
export VORLIN_CLUSTER_ADDRESSES="${addresses[*]}"
export VORLIN_CLUSTER_NAMES="${server_names[*]}"
export VORLIN_CLUSTER_SESSIONS="${sessions[*]}"
timeout -k 10 300 "$octave_cli" --no-gui --norc --no-history --quiet --eval \
  "addpath('$tests_dir'); addpath('$tests_dir/functions'); addpath('$module_dir'); cluster_loopback_checks; disp('PASSED cluster_loopback_checks');"
