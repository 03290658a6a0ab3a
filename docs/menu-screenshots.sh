#!/usr/bin/env bash
# Pictures of each menu window open over the first city, for the README: writes
# docs/menu-city.png, docs/menu-weather.png, docs/menu-background.png, docs/menu-settings.png,
# docs/menu-props.png, and docs/props-carried.png: a crate carried onto a roof of the grid
# city, its marker round it, after a barrel was dropped in the street; docs/photo-message.png
# and docs/photo-taken.png: the photo button pressed over the harbour, its message and its photo.
# Uses the game named by SMITHEREENS_GAME, else the dev build.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${SMITHEREENS_GAME:-build/release/app/smithereens}
scripts=$(mktemp -d)
trap 'rm -rf "$scripts"' EXIT
for window in city weather background settings props; do
    button="$(tr '[:lower:]' '[:upper:]' <<< "${window:0:1}")${window:1}Window"
    echo "[{\"t\": 0.3, \"do\": \"press\", \"name\": \"$button\"}]" > "$scripts/$window.json"
    "$game" --headless --seconds 1.2 --size 1280x720 --city 0 --script "$scripts/$window.json" \
        --screenshot "docs/menu-$window.png" > /dev/null
done
echo '[{"t": 0.3, "do": "press", "name": "PropsWindow"}, {"t": 0.8, "do": "press", "name": "Barrel"},
      {"t": 1.3, "do": "tap", "at": [560, 330]}, {"t": 1.5, "do": "press", "name": "PropsWindow"},
      {"t": 2.0, "do": "press", "name": "Crate"}, {"t": 2.5, "do": "down", "at": [700, 330]},
      {"t": 2.6, "do": "move", "at": [660, 360]}]' > "$scripts/carry.json"
"$game" --headless --seconds 3.4 --size 1280x720 --city 9 --script "$scripts/carry.json" \
    --screenshot docs/props-carried.png > /dev/null
photos="$scripts/Pictures"
echo '[{"t": 0.5, "do": "press", "name": "Photo"}]' > "$scripts/photo.json"
"$game" --headless --seconds 1.2 --size 1280x720 --city 6 --script "$scripts/photo.json" \
    --pictures-dir "$photos" --screenshot docs/photo-message.png > /dev/null
mv "$photos"/smithereens-*.png docs/photo-taken.png
