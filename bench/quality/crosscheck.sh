#!/usr/bin/env bash
# Compares the Python mirror of the suite with the Octave definitions.
#   crosscheck.sh OCTAVE_CLI WORK_DIR
# Exits with 77 (skipped) when python3 or numpy is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
octave_cli=$1
work=$2
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
if ! command -v "$python" >/dev/null || ! "$python" -c 'import numpy' 2>/dev/null; then
  echo "python3 with numpy is not available: the mirror is not checked"
  exit 77
fi
mkdir -p "$work"
"$octave_cli" --no-gui --norc --no-history --quiet --eval \
  "addpath('$here/octave'); bq_crosscheck_dump('$work/points.csv');"
cd "$here/python"
exec "$python" bq_crosscheck.py "$work/points.csv"
