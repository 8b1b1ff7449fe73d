#!/usr/bin/env bash
# The module must export mexFunction and nothing else: any other exported
# symbol could bind to another module's copy of the same name in the host.
#   check_module_exports.sh NM MODULE
set -euo pipefail
nm_tool=$1
module=$2
exports=$("$nm_tool" -D --defined-only "$module" | awk '{print $NF}')
echo "Exported symbols of $module:"
echo "$exports"
if [ "$exports" != "mexFunction" ]; then
  echo "FAILED: expected exactly one export, mexFunction" >&2
  exit 1
fi
