/*
 * Tests how the sky picks a weather entry and drives the scene light, sky colours, effects, night
 * lights and shader globals. Scenes are built as JSON text, loaded through the fixture and stepped
 * frame by frame, after which the tests compare components and globals with the entry's numbers.
 * Flashes and nukes arrive through static members of SkyChanger that outlast a scene, so a test
 * must start them from known values. The entry shown is the Weather preference plus the City
 * preference, so both have to be set before loading.
 */
#include "GameFixture.h"

#include "engine/render/Effects.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderService.h"
#include "game/frame/Tally.h"
#include "game/ui/SkyChanger.h"
#include "tests/support/LoadErrors.h"

#include <cmath>
#include <string>
#include <vector>

namespace sm::test {
namespace {

constexpr float kDt = 1.0f / 60;
// Red is 2, above what a hex colour can reach, so a flash in this colour can push a channel past
// any weather's light.
const Color kOrange(2, 1, 0, 1);
const Color kWhite(1, 1, 1, 1);

// Five looks; entry 1 snows, entries 3 and 4 share the rain, so a change between them must
// leave it on. `ground` adds the entry's snow or wetness fields.
std::string Entry(const char* name, const char* top, const char* bottom, const char* light,
                  float intensity, const char* effects, const std::string& ground = "") {
    // The effects text is pasted in as raw JSON, so a caller passes either null or a name with its
    // quotes. The ground text must open with its own comma, because it follows directly after the
    // effects value.
    return std::string(R"({"_weatherName": ")") + name + R"(", "_topColour": ")" + top +
           R"(", "_bottomColour": ")" + bottom + R"(", "_lightColour": ")" + light +
           R"(", "_lightIntensity": )" + std::to_string(intensity) + R"(, "_effects": )" + effects +
           ground + "}";
}

// Extra fields land inside the SkyChanger record right after the weather list, so they too must
// open with a comma.
std::string SkyScene(const std::string& skyExtra = "") {
    std::string entries =
        Entry("Day", "#3b7dd8", "#d3e6f5", "#fff1dc", 1.0f, "null") + "," +
        Entry("Snow", "#8a96a8", "#d0d6de", "#d8e0ff", 0.8f, R"("Snow")", R"(, "_snow": 1)") + "," +
        Entry("Night", "#050a1e", "#1c2a4a", "#6070b0", 0.35f, "null") + "," +
        Entry("Storm", "#3a4048", "#6a7078", "#a0a8b0", 0.6f, R"("Rain")", R"(, "_wetness": 1)") +
        "," +
        Entry("Drizzle", "#607080", "#a0aab4", "#c0c8d0", 0.7f, R"("Rain")",
              R"(, "_wetness": 0.5)");
    // The scene light starts magenta at intensity 3, which matches no entry, so a test sees the
    // weather's values only if the sky really wrote them. Both effects start inactive for the same
    // reason. The water starts at height 2, the base for the heights checked after a nuke.
    return R"({
      "resources": {"SkyMat": {"kind": "material", "generator": "material", "shader": "Sky"}},
      "objects": [
        {"name": "Light", "components": [{"type": "Light", "color": "#ff00ff", "intensity": 3}]},
        {"name": "Water", "position": [0, 2, 0]},
        {"name": "Clouds"},
        {"name": "Rain", "active": false, "components": [{"type": "ParticleSystem",
          "looping": true, "duration": 5, "rateOverTime": 20}]},
        {"name": "Snow", "active": false, "components": [{"type": "ParticleSystem",
          "looping": true, "duration": 5, "rateOverTime": 20}]},
        {"name": "Sky", "components": [{"type": "SkyRenderer", "materials": ["SkyMat"]},
          {"type": "SkyChanger", "_sceneLight": "Light", "_water": "Water", "_clouds": "Clouds",
           "_nukeSkyColour1": "#400000", "_nukeSkyColour2": "#ff8000",
           "_nukeLightColour": "#ff6020", "_weatherTypes": [)" +
           entries + "]" + skyExtra + "}]}]}";
}

// Holds the shared start-up and the shortcuts for these tests. The accessors look their object up
// again on each call, so they stay right after a test loads another scene.
struct SkyFixture : GameFixture {
    SkyFixture() {
        // The shared values outlive scenes, so each case starts them from a clean run.
        SkyChanger::_lightIntensityAdd = 0;
        SkyChanger::_lightColourAdd = Color(0, 0, 0, 0);
        SkyChanger::_lightningFlash = false;
        SkyChanger::_nukeSky = false;
        SkyChanger::_nukeTimer = 0;
    }
    // The preferences go in before the load because the sky chooses its entry while it is being
    // created. Weather 1 with city 1, for example, opens on entry 2.
    Scene& LoadWith(int weather, int city) {
        engine.Prefs().SetInt("Weather", weather);
        engine.Prefs().SetInt("City", city);
        return Load(SkyScene());
    }
    SkyChanger& Sky() { return *Get("Sky").GetComponent<SkyChanger>(); }
    Light& TheLight() { return *Get("Light").GetComponent<Light>(); }
    Material& SkyMaterial() { return *Get("Sky").GetComponent<SkyRenderer>()->SharedMaterial(); }
    Color Top() { return SkyMaterial().GetColor("_Color1"); }
    Color Bottom() { return SkyMaterial().GetColor("_Color2"); }
    // The fallback of -1 is no valid intensity, so a global that was never written cannot pass for
    // a dark light.
    float GlobalIntensity() {
        return engine.Service<RenderService>()->Globals().GetFloat("_LightIntensity", -1);
    }
    // Frames until the lightning's flash is over; -1 when it outlasts `limit`.
    int FramesUntilFlashEnds(int limit = 600) {
        // A frame runs before the first check, so the result is at least 1, and frames the caller
        // ran earlier are not counted. The default limit is ten seconds of frames, which keeps a
        // flash that never ends from hanging the test.
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            if (!SkyChanger::_lightningFlash)
                return n;
        }
        return -1;
    }
};

::testing::AssertionResult Near(const Color& got, const Color& want, float tolerance = 2e-3f) {
    // The default tolerance of 0.002 is about half of one 8-bit colour step (1/255 is roughly
    // 0.0039), so it forgives rounding but still tells neighbouring hex values apart. Alpha is
    // compared as well.
    const float g[4] = {got.r, got.g, got.b, got.a}, w[4] = {want.r, want.g, want.b, want.a};
    for (int i = 0; i < 4; ++i)
        if (std::abs(g[i] - w[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "(" << g[0] << ", " << g[1] << ", " << g[2] << ", " << g[3] << ") is not ("
                   << w[0] << ", " << w[1] << ", " << w[2] << ", " << w[3] << ")";
    return ::testing::AssertionSuccess();
}

// Takes 0xRRGGBB and gives an opaque colour with channels from 0 to 1: 0x400000 becomes a red of
// 64/255, about 0.25.
Color Hex(unsigned rgb) {
    return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f,
            float(rgb & 0xff) / 255.0f, 1};
}

// ---- the flash ------------------------------------------------------------------------------

TEST(SkyLightUpdate, AddsOnlyBelowTheCallersMaximumAndAlwaysTakesTheLatestColour) {
    struct Call {
        float intensity;
        Color colour;
        float max;
    };
    // One run of calls from a given starting brightness, with the total expected at the end. The
    // expected colour needs no field, since it is that of the last call, whether or not its
    // brightness was accepted.
    struct Case {
        const char* name;
        float start;
        std::vector<Call> calls;
        float added;
    };
    const Color kGreen(0.5f, 1, 0.2f, 1);
    // A call counts only if the sum stays below its maximum. From 7, adding 3 reaches 10 and is
    // refused whole. The faint beam gets in three times, to 0.075, and its fourth call would reach
    // 0.1. In the last case 4 and 5 make 9, and the further 2 would make 11, so it only changes
    // the colour.
    const std::vector<Case> cases = {
        {"under the maximum", 0, {{4, kWhite, 10}}, 4},
        {"reaching the maximum adds nothing", 7, {{3, kWhite, 10}}, 7},
        {"passing it adds nothing, not a clipped share", 7, {{4, kOrange, 10}}, 7},
        {"alone at or above its maximum only tints", 0, {{5, kOrange, 2}}, 0},
        {"a faint beam piles up to just under its cap",
         0,
         {{0.025f, kOrange, 0.1f},
          {0.025f, kOrange, 0.1f},
          {0.025f, kOrange, 0.1f},
          {0.025f, kOrange, 0.1f}},
         0.075f},
        {"two in one frame add, each against its own maximum",
         0,
         {{4, kOrange, 10}, {5, kGreen, 10}, {2, kWhite, 10}},
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The members are static, so without this each case would carry on from the total of the
        // one before.
        SkyChanger::_lightIntensityAdd = c.start;
        SkyChanger::_lightColourAdd = Color(0, 0, 0, 0);
        for (const Call& call : c.calls)
            SkyChanger::LightUpdate(call.intensity, call.colour, call.max);
        EXPECT_NEAR(SkyChanger::_lightIntensityAdd, c.added, 1e-5f);
        EXPECT_TRUE(Near(SkyChanger::_lightColourAdd, c.calls.back().colour));
    }
    // This test has no fixture to reset the shared values, so it puts them back itself.
    SkyChanger::_lightIntensityAdd = 0;
    SkyChanger::_lightColourAdd = Color(0, 0, 0, 0);
}

// ---- choosing the weather -------------------------------------------------------------------

TEST_F(SkyFixture, CreationShowsTheEntryOfWeatherPlusCityAtOnce) {
    struct Case {
        const char* name;
        int weather, city, entry;
        unsigned top, bottom, light;
        float intensity;
        const char* effects; // the one switched on, or ""
    };
    // The index is weather plus city, checked against a list of five. 4 + 11 = 15 lies past the
    // end and -9 + 2 = -7 before the start, and both show entry 0.
    const std::vector<Case> cases = {
        {"city alone", 0, 0, 0, 0x3b7dd8, 0xd3e6f5, 0xfff1dc, 1.0f, ""},
        {"weather alone", 1, 0, 1, 0x8a96a8, 0xd0d6de, 0xd8e0ff, 0.8f, "Snow"},
        {"sum of both", 1, 1, 2, 0x050a1e, 0x1c2a4a, 0x6070b0, 0.35f, ""},
        // The index starts at 3; the entry is shown all the same, not left to a black light.
        {"sum equal to the starting index", 2, 1, 3, 0x3a4048, 0x6a7078, 0xa0a8b0, 0.6f, "Rain"},
        {"past the last entry", 4, 11, 0, 0x3b7dd8, 0xd3e6f5, 0xfff1dc, 1.0f, ""},
        {"below the first", -9, 2, 0, 0x3b7dd8, 0xd3e6f5, 0xfff1dc, 1.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the remains of a flash behind on purpose, so the zero checked after loading
        // proves that creation clears it.
        SkyChanger::_lightIntensityAdd = 5;
        SkyChanger::_lightColourAdd = kOrange;
        LoadWith(c.weather, c.city);
        EXPECT_EQ(Sky()._weatherIndex, c.entry);
        EXPECT_EQ(SkyChanger::_lightIntensityAdd, 0) << "a new sky starts without flashes";
        EXPECT_TRUE(Near(SkyChanger::_lightColourAdd, Color(0, 0, 0, 0)));
        // No frame has been run by the test yet, so these checks would fail if the sky drifted
        // from other colours instead of opening on its entry's.
        EXPECT_TRUE(Near(Top(), Hex(c.top)));
        EXPECT_TRUE(Near(Bottom(), Hex(c.bottom)));
        EXPECT_TRUE(Near(TheLight().color, Hex(c.light)));
        EXPECT_FLOAT_EQ(TheLight().intensity, c.intensity);
        EXPECT_EQ(Get("Rain").ActiveSelf(), std::string(c.effects) == "Rain");
        EXPECT_EQ(Get("Snow").ActiveSelf(), std::string(c.effects) == "Snow");
        // A few frames settle nothing away: the light stays on its weather.
        Frames(30);
        EXPECT_NEAR(TheLight().intensity, c.intensity, 1e-4f);
        EXPECT_TRUE(Near(TheLight().color, Hex(c.light)));
    }
    // Writing to the shared asset would carry one scene's sky colours over to every other user of
    // that material, so the name must differ from the asset's.
    EXPECT_NE(S().Find("Sky")->GetComponent<SkyRenderer>()->SharedMaterial()->Name(), "SkyMat")
        << "the sky colours go to the renderer's own copy of its material";
}

TEST_F(SkyFixture, SetSceneSwitchesEffectsOnlyWhenTheEntryChanges) {
    LoadWith(3, 0);
    Frames(30);
    ParticleSystem& rain = *Get("Rain").GetComponent<ParticleSystem>();
    const float rainTime = rain.Time();
    // Half a second of rain has to be on the clock first. Otherwise a restart, which sets the time
    // back to the beginning, could not be told from rain left running.
    ASSERT_GT(rainTime, 0.4f);

    SkyChanger::_lightIntensityAdd = 2; // mid-flash: the same weather must not reset the light
    const float intensity = TheLight().intensity;
    // The city is 0, so this asks for the entry already shown.
    Sky().SetScene(3);
    EXPECT_TRUE(Get("Rain").ActiveSelf());
    EXPECT_FLOAT_EQ(rain.Time(), rainTime) << "the rain was not switched off and on";
    EXPECT_FLOAT_EQ(TheLight().intensity, intensity);
    SkyChanger::_lightIntensityAdd = 0;

    Sky().SetScene(4); // shares the rain: off and straight back on
    EXPECT_TRUE(Get("Rain").ActiveSelf());
    EXPECT_FLOAT_EQ(TheLight().intensity, 0.7f);

    // The old entry's effect must go off as the new one's comes on, here from rain to snow.
    Sky().SetScene(1);
    EXPECT_FALSE(Get("Rain").ActiveSelf());
    EXPECT_TRUE(Get("Snow").ActiveSelf());
    EXPECT_TRUE(Near(Top(), Hex(0x8a96a8)));

    // SetScene adds the city as it stands at the time of the call, so weather 0 now gives entry 2.
    // The later call with 40 gives 42, which is past the list.
    engine.Prefs().SetInt("City", 2); // the menu applies a weather in another city
    Sky().SetScene(0);
    EXPECT_EQ(Sky()._weatherIndex, 2);
    EXPECT_FALSE(Get("Snow").ActiveSelf());
    Sky().SetScene(40);
    EXPECT_EQ(Sky()._weatherIndex, 0) << "a sum past the list falls back to the first entry";
}

TEST_F(SkyFixture, SkyColoursDriftToTheWeatherAndTheLightFollowsFlashes) {
    LoadWith(0, 0);
    Sky().SetScene(2); // night, shown at once
    // Overwrites the colour by hand to create a distance to drift over, since SetScene has already
    // put the night's colour in place.
    SkyMaterial().SetColor("_Color1", kWhite);
    Frames(1);
    Color top = Top();
    EXPECT_LT(top.r, 1.0f);
    EXPECT_GT(top.r, Hex(0x050a1e).r) << "the sky moves a share of the way per frame";
    // Four seconds is enough for the drift to come within the tolerance of the night's colour.
    Frames(240);
    EXPECT_TRUE(Near(Top(), Hex(0x050a1e)));

    SkyChanger::LightUpdate(4, kOrange, 10);
    float peak = 0;
    // The peak is collected over a second because the light climbs towards the flash while the
    // flash itself is fading, so the brightest frame is not known beforehand. The night's own
    // share is 0.35, so passing 2.35 means that at least 2 came from the flash.
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        peak = std::max(peak, TheLight().intensity);
        ASSERT_FLOAT_EQ(GlobalIntensity(), TheLight().intensity)
            << "the city's materials see the light's intensity every frame";
    }
    EXPECT_GT(peak, 0.35f + 2.0f) << "the flash brightens the light well past the weather";
    EXPECT_GT(TheLight().color.r, Hex(0x6070b0).r) << "and tints it towards the flash colour";
    Frames(240);
    EXPECT_NEAR(TheLight().intensity, 0.35f, 1e-3f) << "then it fades back";
    EXPECT_TRUE(Near(TheLight().color, Hex(0x6070b0)));
    EXPECT_NEAR(GlobalIntensity(), 0.35f, 1e-3f);
}

TEST_F(SkyFixture, TheBackgroundPictureIsLitByTheWeathersLightFlashesAndTheNuke) {
    // The sky scene with the background picture the menu's window changes.
    std::string scene = SkyScene();
    // The 12 characters replaced are exactly the opening of the objects list, which the new text
    // repeats before adding the picture. The picture's daylight colour equals the light colour of
    // the Day entry, which is why the first check expects a plain white tint.
    scene.replace(scene.find(R"("objects": [)"), 12, R"("objects": [
        {"name": "Picture", "components": [
          {"type": "SkyRenderer", "materials": [{"generator": "material", "shader": "Background",
            "blend": "Alpha"}], "backdrop": "Background"},
          {"type": "BackdropLight", "_light": "Light", "_daylight": "#fff1dc"}]},)");
    engine.Prefs().SetInt("Weather", 0);
    engine.Prefs().SetInt("City", 0);
    Load(scene);
    auto tint = [&] {
        return Get("Picture").GetComponent<SkyRenderer>()->SharedMaterial()->GetColor("_Color");
    };
    Frames(2);
    EXPECT_TRUE(Near(tint(), kWhite, 0.01f)) << "the clear day shows the picture as painted";

    Sky().SetScene(2);
    Frames(2);
    Color night = tint();
    // The largest channel is tested, so no single colour may stay bright.
    EXPECT_LT(std::max({night.r, night.g, night.b}), 0.5f) << "dark at night";
    EXPECT_GT(night.b, night.r * 1.3f) << "and blue";
    EXPECT_EQ(night.a, 1) << "the picture's own alpha stays, so the sky still shows through";

    SkyChanger::LightUpdate(4, kOrange, 10);
    Frames(20);
    // Compared with the tint measured at night rather than a fixed number, so it shows a rise
    // caused by the flash.
    EXPECT_GT(tint().r, night.r * 2) << "a flash lights it with the city";
    EXPECT_LE(tint().r, 1.6f) << "short of a white sheet";

    // Five seconds let the orange flash die down first, so the red measured next comes from the
    // nuke.
    Frames(300);
    SkyChanger::_nukeSky = true;
    Frames(60);
    Color nuked = tint();
    EXPECT_GT(nuked.r, nuked.b * 1.5f) << "the nuke's light turns it red";
}

// What the weather does to the ground and how far the view hazes over reach the city's
// materials as global shader values every frame: snow and wetness from the entry shown, the
// haze in the colour at the bottom of the sky, the nuke's too.
TEST_F(SkyFixture, TheGroundSeesTheWeathersSnowAndWetAndTheSkysHorizonColour) {
    struct Case {
        int weather;
        float snow, wetness;
        unsigned bottom;
    };
    LoadWith(0, 0);
    PropertySet& globals = engine.Service<RenderService>()->Globals();
    // The order matters: entries 2 and 0 have neither snow nor wetness and follow a wet one, so
    // they show that the globals return to 0 instead of keeping the last weather's values. The
    // city is 0 throughout, so the weather number is the entry.
    for (Case c : {Case{1, 1, 0, 0xd0d6de}, Case{3, 0, 1, 0x6a7078}, Case{4, 0, 0.5f, 0xa0aab4},
                   Case{2, 0, 0, 0x1c2a4a}, Case{0, 0, 0, 0xd3e6f5}}) {
        SCOPED_TRACE(c.weather);
        Sky().SetScene(c.weather);
        Frames(1);
        EXPECT_FLOAT_EQ(globals.GetFloat("_Snow", -1), c.snow);
        EXPECT_FLOAT_EQ(globals.GetFloat("_Wetness", -1), c.wetness);
        EXPECT_TRUE(Near(globals.GetColor("_FogColor"), Hex(c.bottom)));
    }
    // Orange 0xff8000 is the scene's second nuke colour, the one used at the bottom of the sky. A
    // single frame is enough, as the nuke sky does not drift in.
    SkyChanger::_nukeSky = true;
    Frames(1);
    EXPECT_TRUE(Near(globals.GetColor("_FogColor"), Hex(0xff8000)));
}

TEST_F(SkyFixture, FlashesAreCountedInTheSceneWhereTheyLand) {
    LoadWith(0, 0);
    Tally& tally = *S().System<Tally>();
    // The count goes by frames, not calls: one call in the first frame gives 1, two calls in the
    // second give 1 more. The call with 50 is over its maximum of 10 and leaves the total at 2.
    SkyChanger::LightUpdate(4, kWhite, 10);
    Frames(1);
    SkyChanger::LightUpdate(4, kWhite, 10);
    SkyChanger::LightUpdate(4, kWhite, 10);
    Frames(1);
    SkyChanger::LightUpdate(50, kWhite, 10); // refused: tints only
    Frames(5);
    EXPECT_EQ(tally.Get("lightFlashes"), 2) << "two frames with flashes; the refused one adds none";
}

// ---- light modes and the nuke sky -----------------------------------------------------------

TEST_F(SkyFixture, LightningFadesFastThenReturnsToTheNormalRate) {
    LoadWith(0, 0);
    // The mark only selects the fast fade; the brightness still has to come from LightUpdate.
    SkyChanger::_lightningFlash = true;
    SkyChanger::LightUpdate(4, kWhite, 10);
    Frames(1);
    EXPECT_EQ(Sky()._lerpTime, SkyChanger::kLightningLerp);
    // One frame has already run above, so it is added to the helper's count.
    int frames = FramesUntilFlashEnds() + 1;
    // 4 × (1 − 10/60)^n falls below 0.1 on the 21st frame: about a third of a second.
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(Sky()._lerpTime, SkyChanger::kNormalLerp);
    EXPECT_LT(SkyChanger::_lightIntensityAdd, 0.1f);

    // The same flash without the lightning mark fades at the normal rate, far slower.
    SkyChanger::_lightIntensityAdd = 0;
    // Starts from the same 4 as the lightning did, because the remainder was cleared first, so the
    // two fades can be compared after an equal 21 frames.
    SkyChanger::LightUpdate(4, kWhite, 10);
    Frames(21);
    EXPECT_GT(SkyChanger::_lightIntensityAdd, 0.5f);
}

TEST_F(SkyFixture, TwoNukesFiveSecondsApartRestartTheNukeSkyAndLowerTheWaterTwice) {
    LoadWith(0, 0);
    const Color nukeTop = Hex(0x400000), nukeBottom = Hex(0xff8000), nukeLight = Hex(0xff6020);
    // Makes the two changes a blast makes: the flag asks for the nuke sky, while the time is added
    // to whatever is left, so that blasts accumulate.
    auto nuke = [] {
        SkyChanger::_nukeSky = true;
        SkyChanger::_nukeTimer += 20;
    };
    nuke();
    Frames(1);
    EXPECT_FALSE(SkyChanger::_nukeSky) << "the request is taken once";
    EXPECT_EQ(Sky()._lerpTime, SkyChanger::kAfterNukeLerp);
    EXPECT_FALSE(Get("Clouds").ActiveSelf());
    // Each blast lowers the water by 20: from 2 to -18 now, and to -38 after the second.
    EXPECT_FLOAT_EQ(Get("Water").GetTransform().Position().y, -18);
    EXPECT_TRUE(Near(Top(), nukeTop));
    EXPECT_TRUE(Near(TheLight().color, nukeLight));

    Frames(299); // five seconds
    SkyChanger::LightUpdate(4, kOrange, 10);
    nuke();
    Frames(1);
    // The two timers treat a second blast differently. After 300 frames the nuke time has 15 of
    // its 20 seconds left, and 20 more make 35. The sky timer starts again at 15 instead of adding
    // to the 10 it had left. The tolerance covers the one frame run since.
    EXPECT_NEAR(SkyChanger::_nukeTimer, 35, 0.05f);
    EXPECT_NEAR(Sky()._skyTimer, 15, 0.05f);
    EXPECT_FLOAT_EQ(Get("Water").GetTransform().Position().y, -38);
    EXPECT_TRUE(Near(TheLight().color, nukeLight))
        << "the nuke light holds against the flash colour";

    Frames(14 * 60); // 14 more seconds: still the nuke sky, though the first one ran out
    EXPECT_TRUE(Near(Top(), nukeTop));
    EXPECT_TRUE(Near(Bottom(), nukeBottom));
    // The restarted sky timer had about a second left, so roughly three seconds remain for the
    // colours to drift back. The nuke time still has about 17 seconds to go, which is why the fade
    // rate has not changed yet.
    Frames(4 * 60);
    EXPECT_TRUE(Near(Top(), Hex(0x3b7dd8))) << "afterwards the weather's sky comes back";
    EXPECT_EQ(Sky()._lerpTime, SkyChanger::kAfterNukeLerp) << "flashes still fade slowly";
    EXPECT_FALSE(Get("Clouds").ActiveSelf()) << "the clouds stay away until a reload";

    // 14 + 4 + 17 seconds use up the 35, and the single frame run right after the second blast
    // carries the timer to zero or below. The water does not rise again when the time is over.
    Frames(17 * 60); // past the 35 s of the two blasts
    EXPECT_LE(SkyChanger::_nukeTimer, 0);
    EXPECT_EQ(Sky()._lerpTime, SkyChanger::kNormalLerp);
    EXPECT_FLOAT_EQ(Get("Water").GetTransform().Position().y, -38);
}

TEST_F(SkyFixture, LightningDuringTheAfterNukeModeEndsInTheNormalRate) {
    LoadWith(0, 0);
    SkyChanger::_nukeSky = true;
    SkyChanger::_nukeTimer += 20;
    Frames(60);
    ASSERT_EQ(Sky()._lerpTime, SkyChanger::kAfterNukeLerp);

    SkyChanger::_lightningFlash = true;
    SkyChanger::LightUpdate(4, kWhite, 10);
    Frames(1);
    EXPECT_EQ(Sky()._lerpTime, SkyChanger::kLightningLerp);
    // One frame short of the 21 in the plain lightning test, because the first one ran just above.
    // The nuke mode therefore does not slow the lightning down.
    EXPECT_EQ(FramesUntilFlashEnds(), 20);
    EXPECT_EQ(Sky()._lerpTime, SkyChanger::kNormalLerp);
    // Little more than a second of the 20 has passed, so the normal rate was set by the end of the
    // lightning and not by the timer.
    EXPECT_GT(SkyChanger::_nukeTimer, 10) << "even though the nuke time has not run out";
}

// ---- level data -----------------------------------------------------------------------------

TEST_F(SkyFixture, ASkyItCannotShowIsRefusedAtLoad) {
    // Works on a copy, so the good text stays whole for the next case. If the searched text is not
    // in the scene, std::string::replace throws, so a case cannot quietly test an unchanged scene.
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::string good = SkyScene();
    // The number in a path is the entry's place in the list, counted from 0: Night is 2, Snow is 1
    // and Drizzle is 4. In the case that is not a record, the 3 is put in front of the list and so
    // becomes entry 0.
    const std::vector<BadCase> cases = {
        {"no light",
         replace(good, R"("_sceneLight": "Light")", R"("_sceneLight": null)"),
         {"_sceneLight", "Light"}},
        {"no entries",
         SkyScene().substr(0, good.find("\"_weatherTypes\"")) + R"("_weatherTypes": []}]}]})",
         {"_weatherTypes", "weather entry"}},
        {"unknown field",
         replace(good, R"("_weatherName": "Night")", R"("_name": "Night")"),
         {"_weatherTypes/2", "_name", "_lightIntensity"}},
        {"not a record",
         replace(good, R"("_weatherTypes": [)", R"("_weatherTypes": [3,)"),
         {"_weatherTypes/0", "weather entry"}},
        {"bad colour",
         replace(good, R"("_topColour": "#050a1e")", R"("_topColour": true)"),
         {"_weatherTypes/2/_topColour"}},
        {"more than all snow",
         replace(good, R"("_snow": 1)", R"("_snow": 2)"),
         {"_weatherTypes/1/_snow", "0 to 1"}},
        {"drier than dry",
         replace(good, R"("_wetness": 0.5)", R"("_wetness": -0.5)"),
         {"_weatherTypes/4/_wetness", "0 to 1"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

TEST_F(SkyFixture, ACopiedSkyPointsAtItsOwnLightAndEffects) {
    // The references are names of children inside the template, so every copy has to resolve them
    // within itself. The water and the clouds are left out, which a sky is allowed to do.
    Load(R"({"templates": {"WeatherSky": {"name": "WeatherSky", "components": [
        {"type": "SkyChanger", "_sceneLight": "Lamp", "_weatherTypes": [
          {"_weatherName": "Rainy", "_lightIntensity": 0.6, "_effects": "Rain"},
          {"_weatherName": "Dry"}]}],
        "children": [{"name": "Rain", "active": false},
                     {"name": "Lamp", "components": [{"type": "Light"}]}]}}, "objects": []})");
    GameObject& first = S().Instantiate(*S().Template("WeatherSky"));
    // With two copies alive, a reference that still led to the first copy or to the template would
    // show up as the wrong address below.
    GameObject& second = S().Instantiate(*S().Template("WeatherSky"));
    for (GameObject* copy : {&first, &second}) {
        const SkyChanger& sky = *copy->GetComponent<SkyChanger>();
        ASSERT_EQ(sky._weatherTypes.size(), 2u);
        GameObject& rain = copy->GetTransform().Find("Rain")->GetGameObject();
        EXPECT_EQ(sky._weatherTypes[0]._effects.Get(), &rain) << "its own child";
        EXPECT_TRUE(rain.ActiveSelf()) << "switched on as the shown weather";
        EXPECT_FLOAT_EQ(
            copy->GetTransform().Find("Lamp")->GetGameObject().GetComponent<Light>()->intensity,
            0.6f);
        EXPECT_EQ(sky._weatherTypes[1]._weatherName, "Dry");
        EXPECT_FALSE(sky._weatherTypes[1]._effects);
    }
    EXPECT_FALSE(
        S().Template("WeatherSky")->GetTransform().Find("Rain")->GetGameObject().ActiveSelf())
        << "the template is left as it was";
}

// ---- the night's own lights -------------------------------------------------------------------

float NightLight(Engine& engine) {
    // As with the intensity, -1 marks a global that was never written.
    return engine.Service<RenderService>()->Globals().GetFloat("_NightLight", -1);
}

std::string NightScene() {
    std::string scene = SkyScene();
    const std::string end = "}]}]}";
    // Cuts off the brackets that close the sky's record, its object and the scene, adds
    // NightLights as one more component of the Sky object, and closes them again. The cut relies
    // on SkyScene ending in exactly these characters.
    return scene.substr(0, scene.size() - end.size()) +
           R"(}, {"type": "NightLights", "_sky": "Sky", "_dayIntensity": 0.65,
                  "_nightIntensity": 0.45, "_fadeRate": 2}]}]})";
}

// Lit windows, lamps and car lights come with the dark and only with it: a scene opens on its
// weather's share at once, and a change of weather fades it over half a second.
TEST_F(SkyFixture, NightLightsFollowTheWeathersDarkAndFadeWhenItChanges) {
    struct Case {
        const char* name;
        int weather;
        float night;
    };
    // The share runs from 0 at the day intensity of 0.65 to 1 at the night intensity of 0.45.
    // Storm at 0.6 gives (0.65 - 0.6) / (0.65 - 0.45) = 0.25. Snow and Drizzle lie above 0.65 and
    // stay at 0, while Night at 0.35 lies below 0.45 and stays at 1.
    const Case cases[] = {{"day", 0, 0},
                          {"snow", 1, 0},
                          {"night", 2, 1},
                          {"storm, dusky", 3, 0.25f},
                          {"drizzle", 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Prefs().SetInt("Weather", c.weather);
        engine.Prefs().SetInt("City", 0);
        Load(NightScene());
        Frames(1);
        EXPECT_NEAR(NightLight(engine), c.night, 1e-4f);
    }
    engine.Prefs().SetInt("Weather", 2);
    Load(NightScene());
    Frames(1);
    // The fade rate of 2 is a change per second: 15 frames are a quarter second and take 0.5 off
    // the full share, and 15 more bring it to 0.
    Sky().SetScene(0);
    Frames(15);
    EXPECT_NEAR(NightLight(engine), 0.5f, 0.02f) << "a quarter second fades half of it";
    Frames(15);
    EXPECT_NEAR(NightLight(engine), 0.0f, 1e-4f);
    Sky().SetScene(2);
    Frames(60);
    EXPECT_NEAR(NightLight(engine), 1.0f, 1e-4f);
}

TEST_F(SkyFixture, NightLightsWithoutASkyOrBoundsToFadeBetweenAreRefused) {
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::string good = NightScene();
    // The day intensity must lie above the night's, since the share is measured across the gap
    // between them; 0.4 against 0.45 turns it round. A fade rate of 0 would never reach a new
    // weather's share.
    const std::vector<BadCase> cases = {
        {"no sky", replace(good, R"("_sky": "Sky")", R"("_sky": null)"), {"_sky", "SkyChanger"}},
        {"day darker than night",
         replace(good, R"("_dayIntensity": 0.65)", R"("_dayIntensity": 0.4)"),
         {"_dayIntensity", "above _nightIntensity"}},
        {"no fade", replace(good, R"("_fadeRate": 2)", R"("_fadeRate": 0)"), {"_fadeRate"}},
    };
    ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

// The game's own sky: of the five weathers a city offers, only its night lights the city.
TEST_F(GameFixture, TheMainSceneLightsItsNightOnlyAtNight) {
    engine.Prefs().SetInt("City", 0);
    engine.SetScene(data->LoadScene(engine, "Main"));
    SkyChanger& sky = *S().Find("Sky")->GetComponent<SkyChanger>();
    for (int weather = 0; weather < 5; ++weather) {
        // EntryFor turns a weather number into an index of the list, so the trace and the check
        // below name the entry really shown.
        SCOPED_TRACE(sky._weatherTypes[size_t(sky.EntryFor(weather))]._weatherName);
        sky.SetScene(weather);
        // A second lets the fade from the previous weather finish; without it the weather after
        // the night would still show some of its lights.
        Frames(60);
        bool night = sky._weatherTypes[size_t(sky.EntryFor(weather))]._weatherName == "Night";
        EXPECT_NEAR(NightLight(engine), night ? 1.0f : 0.0f, 1e-4f);
    }
}

} // namespace
} // namespace sm::test
