#!/usr/bin/env bash
# A picture of each weapon at work, side-on (city 0) and in the grid city (city 9), for the
# README: docs/weapon-<Name>-<city>.png. Uses the Release build of ./play (or the game named by
# SMITHEREENS_GAME). A weapon is one line below: its name, the seconds of game time at which the
# picture is taken, the pointer events that fire it after its button is pressed at 0.5 s, and
# the cities it is offered in when not both.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${SMITHEREENS_GAME:-build/release/app/smithereens}
script=$(mktemp)
trap 'rm -f "$script"' EXIT

shoot() {
    local name=$1 seconds=$2 events=$3 cities=${4:-0 9}
    printf '[{"t": 0.5, "do": "press", "name": "%s"}, %s]\n' "$name" "$events" > "$script"
    for city in $cities; do
        "$game" --headless --seconds "$seconds" --size 1280x720 --city "$city" \
            --script "$script" --screenshot "docs/weapon-$name-$city.png" > /dev/null
    done
}

tap='{"t": 1.0, "do": "tap", "at": [640, 330]}'
shoot Bomb 1.9 "$tap"
shoot Meteor 2.0 "$tap"
shoot Nuke 2.3 "$tap"
shoot ClusterBomb 3.0 "$tap"
shoot C4 2.75 '{"t": 1.0, "do": "tap", "at": [340, 330]}, {"t": 1.5, "do": "tap", "at": [380, 400]}, {"t": 2.0, "do": "tap", "at": [150, 360]}, {"t": 2.5, "do": "press", "name": "DetonateC4"}' 0
shoot BomberPlane 3.9 "$tap" 0
shoot Firework 2.6 "$tap"
shoot UFO 5.4 "$tap"
shoot Lightning 1.15 "$tap"
# Held beams: pressed, then swept to the right, still held when the picture is taken.
hold() {
    local y=$1 events i
    events="{\"t\": 1.0, \"do\": \"down\", \"at\": [420, $y]}"
    for i in 1 2 3 4 5 6; do
        events+=", {\"t\": 1.$i, \"do\": \"move\", \"at\": [$((420 + 50 * i)), $y]}"
    done
    echo "$events"
}
shoot ParticleBeam 2.0 "$(hold 330)"
shoot GravityBeam 2.2 "$(hold 250)" 0
shoot BlackHole 3.4 "$tap"
shoot Hurricane 3.2 "$tap"
shoot Tornado 4.2 "$tap"
shoot Tsunami 4.0 "$tap"
shoot EarthQuake 3.0 '{"t": 0.6, "do": "press", "name": "Bomb"}, {"t": 0.8, "do": "tap", "at": [640, 330]}, {"t": 1.6, "do": "press", "name": "EarthQuake"}, {"t": 1.9, "do": "tap", "at": [640, 330]}'
shoot Monster 15.5 "$tap" 0
# Portals: the rings placed in turn, then a bomb; side-on it falls through the first ring and
# comes down out of the second over the storeys on the left.
shoot Portal 3.0 '{"t": 0.9, "do": "tap", "at": [640, 640]}, {"t": 1.5, "do": "tap", "at": [330, 640]}, {"t": 1.8, "do": "press", "name": "Bomb"}, {"t": 2.1, "do": "tap", "at": [640, 300]}' 0
shoot Portal 3.2 '{"t": 0.9, "do": "tap", "at": [235, 560]}, {"t": 1.5, "do": "tap", "at": [960, 470]}, {"t": 1.8, "do": "press", "name": "Bomb"}, {"t": 2.1, "do": "tap", "at": [640, 300]}' 9
shoot Volcano 10.9 "$tap"
shoot Tentacles 9.0 "$tap"
