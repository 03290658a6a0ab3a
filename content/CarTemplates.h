#pragma once
// Car templates made by code from level-data calls:
//
//   "RedSedan": {"generator": "car", "look": "sedan", "tint": "#ff8080", "seed": 2,
//                "material": "City", "explosion": "@CarBlastFx", "sound": "CarExplosionSound",
//                "debris": "@PieceDust", "explosionForce": 600, "blastRadius": 5,
//                "disintegrateRadius": 1, "blastHitLayers": [0, 9, 10, 18], "shake": 0.3}
//
// becomes
//
//   RedSedan      layer 18 (cars): Rigidbody (mass by size, drag that holds the street's
//                 cruising speed), BoxCollider round the body, the look's Car class
//     Body        the body mesh (shell and trim sub-meshes)
//     WheelFL..   ground cars: a WheelCollider each, listed in the Car's _wheels,
//       Model     the wheel mesh, which the Car poses where the wheel rolls
//
// The looks take the Car classes in order: sedan Car, taxi Car2, van Car3, bus Car4, pick-up
// Car5, flyer Car6. "look", "material" and "explosion" are required; a flyer has no wheels.

namespace sm {

class LevelData;

void RegisterCarTemplates(LevelData& data);

} // namespace sm
