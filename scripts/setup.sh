#!/usr/bin/env bash
# Installs from Debian's packages what the build, the tests and the Octave
# module need. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(g++ make cmake libgtest-dev libgmock-dev libbenchmark-dev octave liboctave-dev
          gnuplot-nox fonts-freefont-otf octave-parallel procps)
# gnuplot-nox draws vorlin_plot's figures in an Octave without a display;
# Octave needs the fonts to lay out any axes. octave-parallel runs the
# multi-start's worker processes and cluster servers; the loopback cluster
# test ends its servers' processes with procps's ps.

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
