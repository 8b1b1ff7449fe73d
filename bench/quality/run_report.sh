#!/usr/bin/env bash
# Runs the solution-quality benchmark and writes the report (markdown tables
# and data-profile PNGs) to bench/report/.
#
#   bash bench/quality/run_report.sh [options]
#     --quick             four problems, budget 1e3, 5 seeds (a smoke test)
#     --jobs N            parallel processes (default: the number of cores, at most 8)
#     --problems a,b,...  problem names (default: the whole suite)
#     --budgets 1e3,...   budgets (default 1e3,1e4,1e5)
#     --seeds a:b         seeds (default 1:20)
#     --slow-seeds K      seeds that the slow Octave peers run at budgets
#                         of 1e5 and more (default 5; the others run all)
#     --solvers a,b,...   solvers (default: every available one)
#     --out DIR           report folder (default bench/report)
# The module and the front end come from $VORLIN_BUILD_DIR/octave (default
# build/octave) and octave/. Peers whose packages are missing are skipped
# (bash scripts/setup_bench.sh installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/bench/quality
build_dir=${VORLIN_BUILD_DIR:-$root/build}

all_solvers="vorlin,vorlin-raw,samin,nlopt-crs2,nlopt-directl,nlopt-mlsl,nlopt-isres,nlopt-esch,fminsearch-restarts,scipy-da,scipy-de"
# The Octave peers that spend the whole budget at some tens of microseconds
# per evaluation: at the largest budgets they run fewer seeds.
slow_solvers=" samin nlopt-crs2 nlopt-directl nlopt-mlsl nlopt-isres nlopt-esch fminsearch-restarts "
cores=$(nproc)
jobs=$(( cores < 8 ? cores : 8 ))
problems=""
budgets="1e3,1e4,1e5"
seeds="1:20"
slow_seeds=5
solvers=$all_solvers
out=$root/bench/report

while [ $# -gt 0 ]; do
  case $1 in
    --quick) problems="branin2,shekel5,rastrigin10_mixed,int_lsq6"; budgets="1e3"; seeds="1:5" ;;
    --jobs) jobs=$2; shift ;;
    --problems) problems=$2; shift ;;
    --budgets) budgets=$2; shift ;;
    --seeds) seeds=$2; shift ;;
    --slow-seeds) slow_seeds=$2; shift ;;
    --solvers) solvers=$2; shift ;;
    --out) out=$2; shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) echo "run_report.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

octave_cli=${VORLIN_OCTAVE_CLI:-octave-cli}
python=${VORLIN_PYTHON:-python3}
[ -x /usr/bin/python3 ] && python=${VORLIN_PYTHON:-/usr/bin/python3}
octave_path="addpath('$here/octave'); addpath('$root/octave'); addpath('$build_dir/octave');"
run_octave() {
  "$octave_cli" --no-gui --norc --no-history --quiet --eval "warning('off', 'all'); $octave_path $1"
}

if [ -z "$problems" ]; then
  problems=$(run_octave "P = bq_problems(); printf('%s', strjoin({P.name}, ','));")
fi
seed_first=${seeds%%:*}
seed_last=${seeds##*:}
budget_list=$(echo "$budgets" | tr ',' ' ')
big_budgets=""; small_budgets=""
for b in $budget_list; do
  if awk "BEGIN{exit !($b >= 1e5)}"; then big_budgets="$big_budgets,$b"; else small_budgets="$small_budgets,$b"; fi
done
big_budgets=${big_budgets#,}; small_budgets=${small_budgets#,}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/raw"
joblist=$work/jobs.txt
: > "$joblist"
# One job: solver, problem, budgets, first seed, last seed. The jobs at the
# largest budgets go first so that the slowest ones do not end the run alone.
add_job() { echo "$1 $2 $3 $4 $5" >> "$joblist"; }
for phase in big small; do
  for solver in $(echo "$solvers" | tr ',' ' '); do
    for problem in $(echo "$problems" | tr ',' ' '); do
      if [[ $slow_solvers == *" $solver "* && -n $big_budgets && $((seed_last - seed_first + 1)) -gt $slow_seeds ]]; then
        split=$((seed_first + slow_seeds - 1))
        if [ $phase = big ]; then
          add_job "$solver" "$problem" "$budgets" "$seed_first" "$split"
        elif [ -n "$small_budgets" ]; then
          add_job "$solver" "$problem" "$small_budgets" "$((split + 1))" "$seed_last"
        fi
      elif [ $phase = big ]; then
        # Split the seeds in halves for load balance.
        mid=$(( (seed_first + seed_last) / 2 ))
        add_job "$solver" "$problem" "$budgets" "$seed_first" "$mid"
        [ "$mid" -lt "$seed_last" ] && add_job "$solver" "$problem" "$budgets" "$((mid + 1))" "$seed_last"
      fi
    done
  done
done

run_job() {
  local solver=$1 problem=$2 budgets=$3 first=$4 last=$5
  local file="$work/raw/$solver-$problem-$first.csv"
  case $solver in
    scipy-*)
      (cd "$here/python" && "$python" bq_run_scipy.py "$solver" "$problem" "$budgets" "$first:$last" "$file") ;;
    *)
      run_octave "bq_run_chunk('$solver', {'$problem'}, [$budgets], $first:$last, '$file');" ;;
  esac
}
export -f run_job run_octave
export work here octave_cli python octave_path

echo "$(wc -l < "$joblist") jobs on $jobs processes"
start=$(date +%s)
xargs -P "$jobs" -L 1 bash -c 'run_job "$0" "$@" 2>&1 | grep -v "^$" | sed "s/^/[$0 $1] /" || true' < "$joblist"
elapsed=$(( $(date +%s) - start ))

mkdir -p "$out"
results=$out/results.csv
echo "solver,problem,budget,seed,best,used,hit,seconds" > "$results"
cat "$work"/raw/*.csv 2>/dev/null | sort -t, -k1,1 -k2,2 -k3,3n -k4,4n >> "$results" || true
mkdir -p "$out"
# Alone on the machine now, so the timing is not disturbed by the runs.
run_octave "addpath('$root/bench/octave'); bq_overhead('$out/overhead.md', '$build_dir/bench/octave');" || true
run_octave "bq_report('$results', '$out', $elapsed, $jobs, '$(hostname)');"
echo "report written to $out ($elapsed s of runs on $jobs processes)"
