#!/usr/bin/env bash
# The camera as a city comes up and after a drag across the ground to the left and two notches
# of the wheel towards the player, side-on (city 0) and in the grid city (city 9), for the
# README: docs/camera-<city>-start.png and docs/camera-<city>-moved.png. Uses the Release build
# of ./play (or the game named by SMITHEREENS_GAME).
set -euo pipefail
cd "$(dirname "$0")/.."
game=${SMITHEREENS_GAME:-build/release/app/smithereens}
script=$(mktemp)
trap 'rm -f "$script"' EXIT

# city, then the height in pixels of the ground the drag holds
for shot in "0 150" "9 300"; do
    set -- $shot
    events="{\"t\": 1.0, \"do\": \"down\", \"at\": [900, $2]}"
    for i in 1 2 3 4 5 6 7 8 9 10; do
        events+=", {\"t\": $(printf '1.%02d' $((5 * i))), \"do\": \"move\", \"at\": [$((900 - 50 * i)), $2]}"
    done
    events+=", {\"t\": 1.6, \"do\": \"up\", \"at\": [400, $2]}"
    events+=", {\"t\": 1.8, \"do\": \"scroll\", \"by\": -2}"
    echo "[$events]" > "$script"
    "$game" --headless --seconds 2.2 --size 1280x720 --city "$1" --script "$script" \
        --screenshot-at "0.9:docs/camera-$1-start.png" \
        --screenshot "docs/camera-$1-moved.png" > /dev/null
done
