#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/configure.sh default
cmake --build --preset default --parallel "$(nproc)" --target vorlik
exec build/vorlik "$@"
