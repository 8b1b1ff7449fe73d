#!/usr/bin/env bash
# Installs from Debian's packages what the solution-quality benchmark
# (bench/quality/run_report.sh) needs beyond scripts/setup.sh: the peers
# (optim's samin, NLopt, SciPy) and gnuplot, which headless Octave draws the
# data profiles with. The tests never need these. Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

packages=(octave-optim octave-nlopt python3-numpy python3-scipy gnuplot-nox)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
