#pragma once
// Templates of the city made by code from level-data calls. A storey template:
//
//   "Office": {"generator": "storey", "style": "glassOffice", "size": [6, 3, 5],
//              "tint": "#ffffff", "seed": 1, "pieces": 30, "material": "City",
//              "dust": "@Dust", "fire": "@Fire", "roof": "@OfficeRoof",
//              "force": 2, "density": 0.3, "collapse": true}
//
// ("collapse": false leaves the storey standing when the one below it breaks) becomes
//
//   Office
//     Block        layer 10: the intact storey (mesh, box collider, BuildingBlock)
//       Top        where the next storey or the roof stands
//     Shattered    hidden at start: the pieces, layer 9, each with a body, a box collider,
//                  its fragment mesh (facade and rubble sub-meshes) and a PieceRigidbody
//
// The fracture is computed here, once per template; every clone shares its meshes.
// "roof" takes the same look arguments (no "roof" of its own) and makes a breakable roof of
// the same shape. "billboard" makes a flip-book sign:
//
//   "Sign": {"generator": "billboard", "frames": 4, "seed": 3, "size": [3, 1.5],
//            "speed": 0.5, "material": "City"}

namespace sm {

class LevelData;

void RegisterCityTemplates(LevelData& data);

} // namespace sm
