#!/usr/bin/env bash
# The grid city in each of its five weathers as it comes up, and in its first weather during
# the bomb barrage and the nuke of data/scripts/barrage.json, for the README:
# docs/grid-<weather>.png (0 to 4, the weather window's order) and docs/grid-barrage.png.
# GRID_CITY picks another of cities 9 to 11 and GRID_OUT another folder (all three cities'
# pictures before, during and after the barrage: GRID_ALL=1). Uses the Release build of
# ./play (or the game named by SMITHEREENS_GAME).
set -euo pipefail
cd "$(dirname "$0")/.."
game=${SMITHEREENS_GAME:-build/release/app/smithereens}
city=${GRID_CITY:-9}
out=${GRID_OUT:-docs}
prefs=$(mktemp -d)
trap 'rm -rf "$prefs"' EXIT
mkdir -p "$out"

# city, weather, then the pictures: game time and file
shoot() {
    local city=$1 weather=$2
    shift 2
    echo "{\"Weather\": $weather}" > "$prefs/prefs.json"
    local shots=()
    for shot in "$@"; do
        shots+=(--screenshot-at "$shot")
    done
    "$game" --headless --prefs-dir "$prefs" --seconds 6.1 --size 1280x720 --city "$city" \
        --script data/scripts/barrage.json "${shots[@]}" > /dev/null
}

if [ -n "${GRID_ALL:-}" ]; then
    for c in 9 10 11; do
        for w in 0 1 2 3 4; do
            shoot "$c" "$w" "0.9:$out/grid-$c-$w-before.png" "4.6:$out/grid-$c-$w-during.png" \
                "6.0:$out/grid-$c-$w-after.png"
        done
    done
    exit 0
fi
for w in 0 1 2 3 4; do
    if [ "$w" = 0 ]; then
        shoot "$city" "$w" "0.9:$out/grid-$w.png" "4.6:$out/grid-barrage.png"
    else
        shoot "$city" "$w" "0.9:$out/grid-$w.png"
    fi
done
