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
#     --peer-seeds LIST   seeds the peers other than samin run per budget, e.g. 1e3:20,1e4:10,1e5:3
#                         (the default; vorlin runs every seed)
#     --solvers a,b,...   solvers (default: every available one)
#     --out DIR           report folder (default bench/report)
#     --dry-run           list the jobs and stop
#     --merge             keep the results of the solvers not run now from the
#                         report folder's results.csv (e.g. rerun vorlin only)
# The module and the front end come from $VORLIN_BUILD_DIR/octave (default
# build/octave) and octave/. Peers whose packages are missing are skipped
# (bash scripts/setup_bench.sh installs them).
set -euo pipefail
# The whole script is one function, read in full before it runs: bash reads
# a script as it goes, so an edit during a long run would otherwise break it.
main() {
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/bench/quality
build_dir=${VORLIN_BUILD_DIR:-$root/build}

all_solvers="vorlin,vorlin-raw,samin,nlopt-crs2,nlopt-directl,nlopt-mlsl,nlopt-isres,nlopt-esch,fminsearch-restarts,scipy-da,scipy-de"
# vorlin runs every seed at every budget, and so does samin, the peer that
# vorlin is held against problem by problem at 1e5. The other peers spend
# the whole budget at 0.1-0.4 ms per evaluation (their own overhead and the
# Octave or Python call): to keep the run bounded they run fewer seeds at
# the larger budgets.
peer_seeds="1e3:20,1e4:10,1e5:3"
full_seed_solvers=" vorlin samin "
# NLopt's MLSL compares every new sample with all earlier points: its time
# grows with the square of the evaluations (a 2-D run of 1e5 takes 10-20
# minutes), so it runs budgets up to 1e4 only.
budget_caps="nlopt-mlsl:1e4"
cores=$(nproc)
jobs=$(( cores < 8 ? cores : 8 ))
problems=""
budgets="1e3,1e4,1e5"
seeds="1:20"
solvers=$all_solvers
out=$root/bench/report
dry_run=0
merge=0

while [ $# -gt 0 ]; do
  case $1 in
    --quick) problems="branin2,shekel5,rastrigin10_mixed,int_lsq6"; budgets="1e3"; seeds="1:5" ;;
    --jobs) jobs=$2; shift ;;
    --problems) problems=$2; shift ;;
    --budgets) budgets=$2; shift ;;
    --seeds) seeds=$2; shift ;;
    --peer-seeds) peer_seeds=$2; shift ;;
    --solvers) solvers=$2; shift ;;
    --out) out=$2; shift ;;
    --dry-run) dry_run=1 ;;
    --merge) merge=1 ;;
    -h|--help) sed -n '2,23p' "$0"; exit 0 ;;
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
nseeds=$((seed_last - seed_first + 1))
read -r -a budget_list <<< "$(echo "$budgets" | tr ',' '\n' | sort -g | tr '\n' ' ')"

# The seeds a solver runs at budget b.
seeds_at() {
  local solver=$1 b=$2 count=$nseeds entry
  for entry in $(echo "$budget_caps" | tr ',' ' '); do
    if [ "${entry%%:*}" = "$solver" ] && awk "BEGIN{exit !($b > ${entry##*:})}"; then echo 0; return; fi
  done
  if [[ $full_seed_solvers != *" $solver "* ]]; then
    for entry in $(echo "$peer_seeds" | tr ',' ' '); do
      if awk "BEGIN{exit !(${entry%%:*} == $b)}"; then count=${entry##*:}; fi
    done
  fi
  echo $(( count < nseeds ? count : nseeds ))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/raw"
joblist=$work/jobs.txt
: > "$joblist"
# One job: weight (evaluations), solver, problem, budgets, first seed, last
# seed. The heaviest jobs go first so that none ends the run alone.
add_jobs() {  # solver problem budgets first last largest-budget
  # About 2e5 evaluations per job: a process start costs about a second.
  local a=$4 chunk=$(awk "BEGIN{c = int(2e5 / $6); print (c < 1 ? 1 : c)}")
  while [ "$a" -le "$5" ]; do
    local z=$((a + chunk - 1)); [ $z -gt "$5" ] && z=$5
    echo "$(awk "BEGIN{printf \"%d\", $6 * ($z - $a + 1)}") $1 $2 $3 $a $z" >> "$joblist"
    a=$((z + 1))
  done
}
for solver in $(echo "$solvers" | tr ',' ' '); do
  for problem in $(echo "$problems" | tr ',' ' '); do
    if [ "$solver" = vorlin ]; then
      # It fits its schedule to the budget: one run per budget.
      for b in "${budget_list[@]}"; do
        add_jobs "$solver" "$problem" "$b" "$seed_first" "$((seed_first + $(seeds_at "$solver" "$b") - 1))" "$b"
      done
    else
      # One run at the largest budget its seed needs, read at the smaller ones.
      done_upto=0
      for ((i = ${#budget_list[@]} - 1; i >= 0; i--)); do
        count=$(seeds_at "$solver" "${budget_list[$i]}")
        if [ "$count" -gt "$done_upto" ]; then
          list=$(IFS=,; echo "${budget_list[*]:0:$((i + 1))}")
          add_jobs "$solver" "$problem" "$list" "$((seed_first + done_upto))" "$((seed_first + count - 1))" "${budget_list[$i]}"
          done_upto=$count
        fi
      done
    fi
  done
done
sort -k1,1 -g -r "$joblist" | cut -d' ' -f2- > "$joblist.sorted"
mv "$joblist.sorted" "$joblist"
if [ $dry_run = 1 ]; then cat "$joblist"; exit 0; fi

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
runs=$out/runs.txt
header="solver,problem,budget,seed,best,used,hit,seconds"
if [ $merge = 1 ] && [ -f "$results.gz" ]; then
  # Keep the rows of the solvers not run now.
  zcat "$results.gz" | awk -F, -v now=",$solvers," 'NR > 1 && index(now, "," $1 ",") == 0' > "$work/kept.csv"
else
  : > "$work/kept.csv"
  : > "$runs"
fi
echo "$header" > "$results"
cat "$work/kept.csv" "$work"/raw/*.csv 2>/dev/null | sort -t, -k1,1 -k2,2 -k3,3n -k4,4n >> "$results" || true
echo "$(date -u '+%Y-%m-%d %H:%M UTC')|$solvers|$jobs|$elapsed|$(hostname)" >> "$runs"
mkdir -p "$out"
# Alone on the machine now, so the timing is not disturbed by the runs.
run_octave "addpath('$root/bench/octave'); bq_overhead('$out/overhead.md', '$build_dir/bench/octave');" || true
run_octave "bq_report('$results', '$out', '$runs', $(nproc));"
# Every run, kept small: what --merge reads back.
gzip -f -9 "$results"
echo "report written to $out ($elapsed s of runs on $jobs processes)"
}
main "$@"
exit $?
