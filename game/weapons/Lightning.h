#pragma once
// The scene's lightning: strikes a point with a jagged bolt and its branches that flash down
// to height 14 and fade within 0.4 seconds, flashes the light white, plays thunder, and hits
// everything in a tall thin box around the strike (storeys shatter, loose bodies are thrown
// outwards, a saucer caught in it is shot down). One per scene; the weapon only aims it.

#include "engine/audio/AudioSource.h"
#include "engine/render/Effects.h"

#include <vector>

namespace sm {

class Lightning : public Component {
public:
    static constexpr const char* kTypeName = "Lightning";
    /// Every bolt ends at this height.
    static constexpr float kStrikeHeight = 14;
    static constexpr float kShowSeconds = 0.4f;
    static constexpr float kFlashIntensity = 4;
    static constexpr float kFlashMax = 10;
    /// Points per unit of the main bolt, and of a branch before its random stretch.
    static constexpr float kMainDensity = 3;
    static constexpr float kBranchDensity = 1.5f;
    /// Branch i starts at this many times i points down the main bolt.
    static constexpr int kBranchSpacing = 15;
    static constexpr float kMainWidth = 1;
    static constexpr float kBranchWidth = 0.5f;
    /// The damage box hangs this far below the lightning object, with these half extents.
    static constexpr float kBoxDrop = 12.5f;
    static constexpr Vec3 kBoxHalfExtents{0.5f, 30, 3};
    static constexpr float kThrow = 2;

    /// The scene's lightning, set when it is created.
    static inline Ref<Lightning> Instance;

    ClipPtr _sound;
    /// [0] the main bolt, the rest its branches.
    std::vector<Ref<LineRenderer>> _beams;
    int _beamCount = 0;
    int _ufoLayer = 0;
    Vec3 _origin{0};
    Vec3 _target{0};
    Vec3 _rand{0};
    float _showBeam = 0;

    static void Describe(Fields<Lightning>& f);

    void CheckLoaded(LoadContext& ctx) const;
    void OnCreate() override;
    void OnFixedUpdate() override;

    /// Strikes at (posX, posZ).
    void FireWeapon(float posX, float posZ);
    /// Lays every bolt out, then hits what lies in the box again.
    void ShootBeam();
    /// Hits everything in the box below the lightning object.
    void DamageObjects();

private:
    void BuildBolt(int index);
    void SetWidths(float main, float branchStart, float branchEnd);
};

} // namespace sm
