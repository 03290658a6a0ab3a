#!/usr/bin/env bash
# A bomb's breakage on graphics level 0 (the coarser cut) beside the same bomb on level 2, half
# a second, one second and three seconds after its blast, side-on (city 0) and in the grid city
# (city 9), for the README: docs/debris-<city>-level<level>-<when>.png. Uses the Release build
# of ./play (or the game named by SMITHEREENS_GAME).
set -euo pipefail
cd "$(dirname "$0")/.."
game=${SMITHEREENS_GAME:-build/release/app/smithereens}
script=$(mktemp)
trap 'rm -f "$script"' EXIT

echo '[{"t": 0.3, "do": "press", "name": "Bomb"}, {"t": 0.6, "do": "tap", "at": [640, 300]}]' \
    > "$script"
# The city, then the game time at which the bomb tapped at 0.6 s goes off there.
for shot in "0 0.87" "9 0.95"; do
    set -- $shot
    city=$1 blast=$2
    for level in 0 2; do
        shots=()
        for after in 0.5 1 3; do
            at=$(awk -v b="$blast" -v a="$after" 'BEGIN { print b + a }')
            shots+=(--screenshot-at "$at:docs/debris-$city-level$level-${after}s.png")
        done
        "$game" --headless --seconds 4 --size 1280x720 --city "$city" --graphics "$level" \
            --script "$script" "${shots[@]}" > /dev/null
    done
done
