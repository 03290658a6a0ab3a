#!/usr/bin/env bash
# Pictures of each menu window open over the first city, for the README: writes
# docs/menu-city.png, docs/menu-weather.png, docs/menu-background.png, docs/menu-settings.png.
# Uses the game named by SMITHEREENS_GAME, else the dev build.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${SMITHEREENS_GAME:-build/release/app/smithereens}
scripts=$(mktemp -d)
trap 'rm -rf "$scripts"' EXIT
for window in city weather background settings; do
    button="$(tr '[:lower:]' '[:upper:]' <<< "${window:0:1}")${window:1}Window"
    echo "[{\"t\": 0.3, \"do\": \"press\", \"name\": \"$button\"}]" > "$scripts/$window.json"
    "$game" --headless --seconds 1.2 --size 1280x720 --city 0 --script "$scripts/$window.json" \
        --screenshot "docs/menu-$window.png" > /dev/null
done
