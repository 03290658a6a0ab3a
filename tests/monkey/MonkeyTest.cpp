// The main scene under a stream of seeded random input: presses of every button and of the
// props window's props, taps, drags, city changes and restarts, for a long run on each layout.
// Nothing may crash, no transform may go non-finite, and the scene may not grow without end.

#include "app/Run.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/frame/Game.h"
#include "game/frame/PoolManager.h"
#include "game/ui/UIDragAndDropWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace sm {
namespace {

constexpr int64_t kFrames = 20000;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kCheckEvery = 30;
constexpr int kCities = 12; // four layouts of three

// Measured over these runs (every layout, its seed): at most about 4,100 live objects and
// 470 pooled clones at a check. The objects are a city's buildings and traffic and the debris
// of a few barrages, which merging and leaving the view take back; the clones are ten per
// batch for each of the weapons, effects and nineteen cars, more for the cluster bomb's
// bomblets. A bound of a few times that lets any layout, seed or tuning of the level data
// through and still stops growth that nothing takes back.
constexpr size_t kMaxLiveObjects = 12000;
constexpr int kMaxPooledClones = 1500;

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// The path of names from the root, for messages.
std::string PathOf(const GameObject& o) {
    std::string path = o.Name();
    for (Transform* t = o.GetTransform().Parent(); t; t = t->Parent())
        path = t->GetGameObject().Name() + "/" + path;
    return path;
}

/// The first object, active or not, whose pose is not finite; "" when there is none.
std::string FirstNonFinite(const GameObject& o) {
    const Transform& t = o.GetTransform();
    if (!Finite(t.LocalPosition()) || !Finite(t.LocalRotation()) || !Finite(t.LocalScale()) ||
        !Finite(t.Position()))
        return PathOf(o);
    for (Transform* c : t.Children())
        if (std::string bad = FirstNonFinite(c->GetGameObject()); !bad.empty())
            return bad;
    return "";
}

/// Starts no program: the privacy button's press goes the whole way to the platform but the
/// desktop's browser stays shut.
class ShutBrowser final : public ProgramLauncher {
public:
    bool Launch(const std::vector<std::string>&) override { return true; }
};

/// Random input in the spirit of a restless player: one action now and then, a drag spread
/// over the frames that follow its press.
class Monkey {
public:
    Monkey(Engine& engine, uint64_t seed) : engine_(engine), rng_(seed) {}

    void BeforeFrame() {
        if (dragFrames_ > 0)
            return Drag();
        // Players stop now and then; the heaps of debris then come to rest and are merged,
        // which a barrage without end never lets happen.
        if (restFrames_ > 0) {
            --restFrames_;
            return;
        }
        if (Draw(1200) == 0) {
            restFrames_ = 600 + static_cast<int>(Draw(3000));
            return;
        }
        // Seldom enough that a scene lives through many barrages, so that growth shows.
        switch (Draw(2000)) {
        case 0:
            return Restart(CityController::_currentCity);
        case 1:
            return Restart(static_cast<int>(Draw(kCities)));
        default:
            break;
        }
        switch (Draw(24)) {
        case 0:
            return PressButton();
        case 1:
        case 2:
            return Tap(AnyPoint());
        case 3:
            return StartDrag();
        default:
            break;
        }
    }

    int Restarts() const { return restarts_; }

private:
    uint64_t Draw(uint64_t n) { return rng_() % n; }
    float Unit() { return float(rng_() >> 40) / float(1 << 24); }
    Vec2 AnyPoint() {
        IVec2 size = engine_.App().ScreenSize();
        return {Unit() * float(size.x), Unit() * float(size.y)};
    }
    void Tap(Vec2 at) {
        engine_.GetPointer().Down(at);
        engine_.GetPointer().Up(at);
    }
    /// A button, or a prop of the props window (taken by a press, not a click).
    void PressButton() {
        Scene& scene = *engine_.CurrentScene();
        std::vector<GameObject*> elements;
        for (Button* button : scene.FindObjectsOfType<Button>())
            elements.push_back(&button->GetGameObject());
        for (UIDragAndDropWorld* prop : scene.FindObjectsOfType<UIDragAndDropWorld>())
            elements.push_back(&prop->GetGameObject());
        if (elements.empty())
            return;
        const std::string& name = elements[Draw(elements.size())]->Name();
        if (std::optional<Vec2> at = engine_.LocateElement(name))
            Tap(*at);
    }
    void StartDrag() {
        dragAt_ = AnyPoint();
        dragStep_ = Vec2(Unit() - 0.5f, Unit() - 0.5f) * 40.0f;
        dragFrames_ = 2 + static_cast<int>(Draw(60));
        engine_.GetPointer().Down(dragAt_);
    }
    void Drag() {
        dragAt_ += dragStep_;
        if (--dragFrames_ > 0)
            engine_.GetPointer().Move(dragAt_);
        else
            engine_.GetPointer().Up(dragAt_);
    }
    /// Through the game's own restart, as the menu's city buttons do.
    void Restart(int city) {
        if (Game* game = engine_.CurrentScene()->FindObjectOfType<Game>()) {
            game->RestartLevel(city);
            ++restarts_;
        }
    }

    Engine& engine_;
    std::mt19937_64 rng_;
    Vec2 dragAt_{0};
    Vec2 dragStep_{0};
    int dragFrames_ = 0;
    int restFrames_ = 0;
    int restarts_ = 0;
};

int PooledClones() {
    int n = 0;
    if (PoolManager* pool = PoolManager::Instance.Get())
        for (auto& [name, counts] : pool->Stats())
            n += counts.created;
    return n;
}

class MonkeyRun : public ::testing::TestWithParam<int> {};

TEST_P(MonkeyRun, SurvivesRandomPlayWithFinitePosesAndBoundedScene) {
    app::Options o;
    o.headless = true;
    // Drawing would only add time: visibility, which the game reacts to, is worked out
    // without it.
    o.noRender = true;
    o.city = GetParam();
    o.seed = 1000 + static_cast<uint64_t>(GetParam());
    o.dt = kDt;
    o.frames = kFrames;
    app::HeadlessRun run(o);
    Engine& engine = run.GetEngine();
    engine.App().SetLauncher(std::make_unique<ShutBrowser>());
    Monkey monkey(engine, o.seed);

    size_t mostObjects = 0;
    int mostClones = 0;
    for (int64_t frame = 1; frame <= kFrames; ++frame) {
        monkey.BeforeFrame();
        engine.Frame(kDt);
        if (frame % kCheckEvery != 0)
            continue;
        Scene& scene = *engine.CurrentScene();
        for (GameObject* root : scene.Roots()) {
            std::string bad = FirstNonFinite(*root);
            ASSERT_TRUE(bad.empty()) << "frame " << frame << ": " << bad << " is not finite";
        }
        mostObjects = std::max(mostObjects, scene.LiveObjectCount());
        mostClones = std::max(mostClones, PooledClones());
        ASSERT_LE(scene.LiveObjectCount(), kMaxLiveObjects) << "frame " << frame;
        ASSERT_LE(PooledClones(), kMaxPooledClones) << "frame " << frame;
    }
    EXPECT_GT(monkey.Restarts(), 0);
    RecordProperty("mostLiveObjects", static_cast<int>(mostObjects));
    RecordProperty("mostPooledClones", mostClones);
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, MonkeyRun, ::testing::Values(0, 3, 6, 9),
                         [](const auto& info) { return "City" + std::to_string(info.param); });

} // namespace
} // namespace sm
