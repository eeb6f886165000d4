#!/usr/bin/env bash
# Configures a build with a preset of CMakePresets.json: $1 the preset, the rest cmake's options
# (-B DIR for another folder). A folder an older checkout configured for Make is configured afresh
# for Ninja, which the presets name; cmake would refuse it otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=$1
shift
folder=build
[[ $preset == default ]] || folder=build-$preset
options=("$@")
for ((i = 0; i + 1 < ${#options[@]}; ++i)); do
    [[ ${options[i]} == -B ]] && folder=${options[i + 1]}
done
fresh=()
if [[ -f $folder/CMakeCache.txt ]] &&
    ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$folder/CMakeCache.txt"; then
    fresh=(--fresh)
fi
cmake --preset "$preset" "${fresh[@]}" "$@"
