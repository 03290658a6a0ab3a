#!/usr/bin/env bash
# Pictures of the background choices and of the street's tall and flying cars, for the README:
# writes docs/background-<choice>.png (city 0 on a clear day with each background chosen),
# docs/background-mountains-sunset.png (city 6, whose clear weather is a sunset),
# docs/background-mountains-night.png (city 0 at night), and docs/cars-bus.png and
# docs/cars-flying.png (the harbour's and the towers' street zoomed in, a bus beside a shop
# storey and flying cars over it).
# Uses the game named by SMITHEREENS_GAME, else the Release build.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${SMITHEREENS_GAME:-build/release/app/smithereens}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shot NAME CITY BACKGROUND WEATHER [SCRIPT]: one picture with those stored choices.
shot() {
    mkdir -p "$work/$1"
    echo "{\"Background\": $3, \"Weather\": $4}" > "$work/$1/prefs.json"
    local script=()
    [ $# -ge 5 ] && script=(--script "$5")
    "$game" --headless --seconds 0.8 --size 1280x720 --city "$2" --prefs-dir "$work/$1" \
        "${script[@]}" --screenshot "docs/$1.png" > /dev/null
}
choices=(hills mountains skyline clear)
for i in 0 1 2 3; do
    shot "background-${choices[$i]}" 0 "$i" 0
done
shot background-mountains-sunset 6 1 0
shot background-mountains-night 0 1 2
echo '[{"t": 0.2, "do": "move", "at": [640, 400]}, {"t": 0.3, "do": "scroll", "by": 4}]' \
    > "$work/zoom.json"
shot cars-bus 6 0 0 "$work/zoom.json"
shot cars-flying 3 0 0 "$work/zoom.json"
