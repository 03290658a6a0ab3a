// Scenes from level data drawn through the real renderer: where things land on screen, the
// interface over the scene, materials of one's own, backdrops, light, profiles and effects.

#include "SceneFixture.h"

#include "engine/ui/UiModule.h"

#include <array>

namespace sm::test {
namespace {

using SceneDrawing = SceneFixture;

// The limits leave room for rounding; white and grey fail on green and blue, and so does red under
// a half transparent white.
bool IsRed(const Color& c) {
    return c.r > 0.8f && c.g < 0.2f && c.b < 0.2f;
}

/// The screen rectangle a box of `size` at `center` covers for `camera`.
UiRect ProjectedBox(const Camera& camera, const Vec3& center, const Vec3& size) {
    // Starts inside out, so the first corner sets both min and max.
    UiRect r{Vec2(1e9f), Vec2(-1e9f)};
    for (int i = 0; i < 8; ++i) {
        // The three lowest bits of i pick the sides: i = 5 gives +x, -y, +z.
        Vec3 corner = center + size * 0.5f * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        Vec2 p(camera.WorldToScreenPoint(corner));
        r.min = glm::min(r.min, p);
        r.max = glm::max(r.max, p);
    }
    return r;
}

// Ties three things together for each camera: the place worked out by hand, the camera's own
// projection and the pixels drawn. The picture is 160 x 90, so its middle is (80, 45).
TEST_F(SceneDrawing, CubeLandsWhereTheCameraComponentProjectsIt) {
    struct Case {
        const char* name;
        std::string camera; // its object's transform and camera fields
        Vec3 cube;
        Vec2 expected; // screen centre of the cube, worked out by hand
    };
    // An orthographic size of 5 shows 10 units over 90 pixels, 9 a unit, so (2, 1) lands at (98,
    // 54). In the turned case forward is +x and right is -z, so z = -1 lies one unit to the right
    // and the cube lands at (89, 27).
    const Case cases[] = {
        {"orthographic",
         R"("position": [0, 0, -10], "components": [{"type": "Camera",
            "orthographic": true, "orthographicSize": 5}])",
         {2, 1, 0},
         {80 + 2 * 9, 45 + 1 * 9}},
        // 60 degrees high at 10 units: half the height is 10 tan 30 = 5.77 units.
        {"perspective",
         R"("position": [0, 0, -10], "components": [{"type": "Camera",
            "fieldOfView": 60}])",
         {-3, 2, 0},
         {80 - 3 * 45 / 5.7735f, 45 + 2 * 45 / 5.7735f}},
        {"turned-to-look-along-x",
         R"("position": [0, 0, 0], "rotation": [0, 90, 0],
            "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 5}])",
         {10, -2, -1},
         {80 + 1 * 9, 45 - 2 * 9}},
    };
    StartDrawing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 p = c.cube;
        // Each pass loads a new scene, so the camera has to be looked up again below instead of
        // being kept from the pass before.
        Load(SceneOf(R"({"name": "Camera", )" + c.camera + "}, " +
                     Cube("Cube", R"("position": )" + FieldCodec<Vec3>::Dump(p).dump())));
        Image image = Shot(std::string("projection-") + c.name);
        const Camera& camera = Get<Camera>("Camera");
        Vec3 screen = camera.WorldToScreenPoint(p);
        EXPECT_NEAR(screen.x, c.expected.x, 0.01f);
        EXPECT_NEAR(screen.y, c.expected.y, 0.01f);
        EXPECT_TRUE(IsRed(image.At(int(screen.x), int(screen.y))));
        // Just inside each edge of the projected box is the cube; just outside is not.
        UiRect box = ProjectedBox(camera, p, Vec3(1));
        Vec2 mid = box.Center();
        // Each pair is the middle of an edge and the direction into the box from there.
        const std::array<std::pair<Vec2, Vec2>, 4> edges{{{{box.min.x, mid.y}, {1, 0}},
                                                          {{box.max.x, mid.y}, {-1, 0}},
                                                          {{mid.x, box.min.y}, {0, 1}},
                                                          {{mid.x, box.max.y}, {0, -1}}}};
        for (const auto& [edge, inwards] : edges) {
            // The 1.5 pixels step over the pixel the edge cuts through. For the orthographic cube
            // the left edge is at 93.5: pixel 95 must be red and pixel 92 not, while the divided
            // pixel 93 is left alone.
            Vec2 in = edge + inwards * 1.5f, out = edge - inwards * 1.5f;
            EXPECT_TRUE(IsRed(image.At(int(in.x), int(in.y)))) << in.x << ", " << in.y;
            EXPECT_FALSE(IsRed(image.At(int(out.x), int(out.y)))) << out.x << ", " << out.y;
        }
        EXPECT_EQ(System().Figures().renderersVisible, 1);
        // The cube's six faces of two triangles; nothing else may be counted.
        EXPECT_EQ(System().Figures().triangles, 12);
    }
}

TEST_F(SceneDrawing, InterfaceIsDrawnOverTheScene) {
    StartDrawing();
    // A red wall behind everything; a green image of 40 x 20 pixels in the middle of a canvas
    // whose units are pixels; a translucent white one at the bottom left corner.
    Load(SceneOf(std::string(kOrthoCamera) + ", " +
                 Cube("Wall", R"("position": [0, 0, 0], "scale": [20, 20, 1])") +
                 R"(, {"name": "Canvas", "components": [{"type": "Canvas",
                       "_referenceResolution": [160, 90]}], "children": [
                     {"name": "Panel", "components": [{"type": "RectTransform",
                       "_sizeDelta": [40, 20]}, {"type": "Image", "_color": "#00ff00"}]},
                     {"name": "Veil", "components": [{"type": "RectTransform",
                       "_anchorMin": [0, 0], "_anchorMax": [0, 0], "_pivot": [0, 0],
                       "_sizeDelta": [10, 10]}, {"type": "Image", "_color": [1, 1, 1, 0.5]}]}]})"));
    Image image = Shot("interface-over-scene");
    // The panel is centred on (80, 45) and so covers x 60 to 100 and y 35 to 55, counted from the
    // bottom. The samples lie one or two pixels to either side of those limits.
    EXPECT_TRUE(Near(image.At(80, 45), {0, 1, 0}));
    EXPECT_TRUE(Near(image.At(61, 36), {0, 1, 0})) << "inside the panel's lower left corner";
    EXPECT_TRUE(Near(image.At(98, 54), {0, 1, 0})) << "inside its upper right corner";
    for (Vec2 outside : {Vec2(58, 45), Vec2(102, 45), Vec2(80, 33), Vec2(80, 57)})
        EXPECT_TRUE(IsRed(image.At(int(outside.x), int(outside.y))))
            << outside.x << ", " << outside.y;
    // Half white over red.
    EXPECT_TRUE(Near(image.At(4, 4), {1, 0.5f, 0.5f}, 0.03f));
    EXPECT_GE(System().Figures().drawCalls, 2) << "scene and interface";
}

TEST_F(SceneDrawing, AMaterialOfItsOwnChangesOneRendererOnly) {
    StartDrawing();
    Load(SceneOf(std::string(kOrthoCamera) + R"(,
        {"name": "Left", "position": [-2, 0, 0], "components": [
            {"type": "MeshFilter", "mesh": "Box"}, {"type": "MeshRenderer", "materials": ["Red"]}]},
        {"name": "Right", "position": [2, 0, 0], "components": [
            {"type": "MeshFilter", "mesh": "Box"}, {"type": "MeshRenderer", "materials": ["Red"]}]})",
                 R"({"Box": {"kind": "mesh", "generator": "box"},
                     "Red": {"kind": "material", "generator": "material", "shader": "Unlit",
                             "color": "#ff0000"}})"));
    auto& left = Get<MeshRenderer>("Left");
    auto& right = Get<MeshRenderer>("Right");
    // GetMaterial() changes the renderer: the first call gives it a copy of its own, which
    // SharedMaterial() returns from then on. The sharing therefore has to be checked before that
    // call.
    ASSERT_EQ(left.SharedMaterial(), right.SharedMaterial()) << "one resource, shared";

    std::shared_ptr<Material> own = right.GetMaterial();
    EXPECT_NE(own, left.SharedMaterial());
    EXPECT_EQ(right.GetMaterial(), own) << "made once";
    EXPECT_EQ(right.SharedMaterial(), own);
    EXPECT_EQ(own->Name(), "Red (Instance)");
    own->SetColor("_Color", {0, 0, 1});
    Image image = Shot("own-material");
    // Two units at 9 pixels each put the boxes 18 pixels to either side of the middle.
    EXPECT_TRUE(IsRed(image.At(80 - 18, 45)));
    EXPECT_TRUE(Near(image.At(80 + 18, 45), {0, 0, 1}));
    EXPECT_EQ(left.SharedMaterial()->GetColor("_Color"), Color(1, 0, 0));

    // Giving it a shared material again drops the copy.
    right.SetSharedMaterial(left.SharedMaterial());
    EXPECT_TRUE(IsRed(Shot().At(80 + 18, 45)));
    EXPECT_NE(right.GetMaterial(), left.SharedMaterial());
}

TEST_F(SceneDrawing, AMeshChangedAtRunTimeShowsOnEveryCloneThatSharesIt) {
    StartDrawing();
    Load(SceneOf(std::string(kOrthoCamera) + ", " + Cube("Cube", R"("position": [-3, 0, 0])")));
    // The instance keeps the same mesh resource instead of getting a copy, which is what lets one
    // edit below reach both cubes.
    GameObject& clone =
        engine.CurrentScene()->Instantiate(Object("Cube"), Vec3(3, 0, 0), math::Identity());
    const std::shared_ptr<Mesh>& mesh = Get<MeshFilter>("Cube").SharedMesh();
    ASSERT_EQ(clone.GetComponent<MeshFilter>()->SharedMesh(), mesh) << "one mesh, shared";
    Image image = Shot();
    EXPECT_TRUE(IsRed(image.At(80 - 27, 45)));
    EXPECT_TRUE(IsRed(image.At(80 + 27, 45)));

    // Raised by two units in place: both are drawn higher, and seen by their new bounds.
    std::vector<Vec3> raised = mesh->Positions();
    // The positions were copied out of the mesh, so nothing changes on screen until SetPositions()
    // hands them back.
    for (Vec3& p : raised)
        p.y += 2;
    mesh->SetPositions(raised);
    image = Shot("mesh-changed");
    // Two units are 18 pixels, so a cube one unit high leaves row 45 and now covers 58.5 to 67.5,
    // with row 63 in its middle.
    for (int x : {80 - 27, 80 + 27}) {
        EXPECT_FALSE(IsRed(image.At(x, 45))) << x;
        EXPECT_TRUE(IsRed(image.At(x, 45 + 18))) << x;
    }
    EXPECT_EQ(System().Figures().renderersVisible, 2);
    // On top of the 2 units already added this makes 52, far above the view's top at 5.
    for (Vec3& p : raised)
        p.y += 50;
    mesh->SetPositions(raised);
    // The figures describe a drawn frame, so one has to run before they can show the change.
    Frames(1);
    EXPECT_EQ(System().Figures().renderersVisible, 0) << "out of view with their mesh";
}

TEST_F(SceneDrawing, GeneratedMeshesFaceOutwardsFromEverySide) {
    StartDrawing();
    const char* meshes[] = {
        R"({"generator": "box", "size": [2, 2, 2]})",
        R"({"generator": "sphere", "radius": 1, "segments": 12, "rings": 6})",
        R"({"generator": "cylinder", "radius": 1, "height": 2, "segments": 12})",
    };
    // Camera poses around the origin, each looking at it.
    const char* views[] = {
        R"("position": [0, 0, -10], "rotation": [0, 0, 0])",
        R"("position": [10, 0, 0], "rotation": [0, -90, 0])",
        R"("position": [0, 10, 0], "rotation": [90, 0, 0])",
        R"("position": [0, -10, 0], "rotation": [-90, 0, 0])",
        R"("position": [0, 0, 10], "rotation": [0, 180, 0])",
    };
    // Three shapes from five sides make 15 scenes, each built from text with the mesh described
    // inside its MeshFilter.
    for (const char* mesh : meshes) {
        for (const char* view : views) {
            SCOPED_TRACE(std::string(mesh) + " seen from " + view);
            // Back faces are culled: only faces turned to the camera can cover the middle.
            Load(SceneOf(std::string(R"({"name": "Camera", )") + view +
                             R"(, "components": [{"type": "Camera", "orthographic": true,
                             "orthographicSize": 3, "backgroundColor": "#000000"}]},
                         {"name": "Shape", "components": [{"type": "MeshFilter", "mesh": )" +
                             mesh + R"(}, {"type": "MeshRenderer", "materials": ["Red"]}]})",
                         R"({"Red": {"kind": "material", "generator": "material",
                             "shader": "Unlit", "color": "#ff0000"}})"));
            Image image = Shot();
            EXPECT_TRUE(IsRed(image.At(80, 45)));
            // At orthographic size 3 a unit is 15 pixels, so this point is 0.4 units to the right
            // of and above the middle, inside shapes that reach 1 unit from it.
            EXPECT_TRUE(IsRed(image.At(80 + 6, 45 + 6)));
        }
    }
}

TEST_F(SceneDrawing, SkyLightAndGlobalIntensityComeFromTheScene) {
    StartDrawing();
    // No ambient light: the key light alone lights the block.
    Load(R"({"settings": {"render": {"ambientSky": "#000000", "ambientGround": "#000000"}},
             "resources": {
                 "Sky": {"kind": "material", "generator": "material", "shader": "Sky",
                         "properties": {"_Color1": "#0000ff", "_Color2": "#ff0000"}},
                 "White": {"kind": "material", "generator": "material", "shader": "Lit"}},
             "objects": [
                 {"name": "Camera", "position": [0, 0, -10], "components": [
                     {"type": "Camera", "orthographic": true, "orthographicSize": 5}]},
                 {"name": "Sky", "components": [{"type": "SkyRenderer", "materials": ["Sky"]}]},
                 {"name": "Sun", "components": [{"type": "Light", "color": "#ffffff",
                     "intensity": 0.8, "shadows": false}]},
                 {"name": "Block", "components": [{"type": "MeshFilter", "mesh":
                     {"generator": "box", "size": [2, 2, 2]}},
                     {"type": "MeshRenderer", "materials": ["White"]}]}]})");
    Image image = Shot("sky-and-light");
    // Column 5 is clear of the block, which spans columns 71 to 89, so it shows the sky alone,
    // with row 89 at the top.
    EXPECT_TRUE(Near(image.At(5, 89), {0, 0, 1}, 0.03f)) << "sky top";
    EXPECT_TRUE(Near(image.At(5, 0), {1, 0, 0}, 0.03f)) << "sky bottom";
    // The sun shines along its object's forward (+z), straight at the block's front face.
    EXPECT_TRUE(Near(image.At(80, 45), {0.8f, 0.8f, 0.8f}, 0.02f));

    // The global intensity scales the ambient light; the sun carries its own intensity.
    Drawing().Globals().SetFloat("_LightIntensity", 0.25f);
    // With black ambient colours there is no ambient light to scale, so the face stays at 0.8; a
    // global that reached the sun would give 0.2.
    EXPECT_TRUE(Near(Shot().At(80, 45), {0.8f, 0.8f, 0.8f}, 0.02f));
    // Globals outlast a frame, so this one is removed before the next shots.
    Drawing().Globals().Remove("_LightIntensity");

    // Half a turn sends the light along -z, away from the front face; with no ambient light that
    // leaves black.
    Object("Sun").GetTransform().SetEulerAngles({0, 180, 0});
    EXPECT_TRUE(Near(Shot().At(80, 45), {0, 0, 0}, 0.02f)) << "turned away";

    // Without a sky the camera's background shows.
    Get<SkyRenderer>("Sky").SetEnabled(false);
    EXPECT_TRUE(Near(Shot().At(5, 89), Get<Camera>("Camera").backgroundColor, 0.01f));
}

// An upright camera with its frame shifted down looks over two slabs of green ground lit from
// straight above: the left one takes the weather, the right one does not. Snow whitens and
// rain darkens only what takes the weather; the haze swallows what lies beyond its range,
// whatever it is; the sky's gradient rises from the horizon.
TEST_F(SceneDrawing, WeatherCoversOnlyWhatTakesItAndTheHazeHidesWhatLiesFar) {
    StartDrawing();
    // Writes one object's text. The slab is 1 high and centred at y = -0.5, so its top is at y =
    // 0; centres at x = -10 and 10 with a width of 20 make the two slabs meet at x = 0.
    auto slab = [](const char* name, float x, const char* material) {
        return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
               R"(, -0.5, 10], "components": [{"type": "MeshFilter", "mesh": {"generator": "box",
               "size": [20, 1, 40]}}, {"type": "MeshRenderer", "materials": [")" +
               material + R"("]}]})";
    };
    Load(R"({"settings": {"render": {"ambientSky": "#000000", "ambientGround": "#000000"}},
             "resources": {
                 "Sky": {"kind": "material", "generator": "material", "shader": "Sky",
                         "properties": {"_Color1": "#0000ff", "_Color2": "#ff0000"}},
                 "Open": {"kind": "material", "generator": "material", "shader": "Lit",
                          "color": "#33aa33", "properties": {"_WeatherCover": 1}},
                 "Sheltered": {"kind": "material", "generator": "material", "shader": "Lit",
                               "color": "#33aa33"}},
             "objects": [
                 {"name": "Camera", "position": [0, 5, -10], "components": [{"type": "Camera",
                     "fieldOfView": 60, "lensShift": [0, -0.3], "farClipPlane": 100}]},
                 {"name": "Sky", "components": [{"type": "SkyRenderer", "materials": ["Sky"]}]},
                 {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light",
                     "color": "#ffffff", "intensity": 0.8, "shadows": false}]},)" +
         slab("Open", -10, "Open") + "," + slab("Sheltered", 10, "Sheltered") + "]}");
    const Camera& camera = Get<Camera>("Camera");
    // Takes the pixel where the camera says a world point is. The camera stays put through the
    // test, so a point means the same pixel in the different shots.
    auto at = [&](const Image& image, const Vec3& world) {
        Vec3 p = camera.WorldToScreenPoint(world);
        return image.At(int(p.x), int(p.y));
    };
    // The points lie on the slabs' tops. From the eye at (0, 5, -10) the first two are about 15
    // units away and the last about 38, to either side of the haze range 20 to 28 set below.
    const Vec3 open(-3, 0, 4), sheltered(3, 0, 4), far(3, 0, 28);
    PropertySet& globals = Drawing().Globals();
    Image dry = Shot("weather-dry");
    // The colour #33aa33 is (0.2, 0.667, 0.2); lit head on at intensity 0.8 it becomes (0.16,
    // 0.53, 0.16). Later shots are held against this pixel.
    const Color green = at(dry, open);
    EXPECT_TRUE(Near(green, {0.16f, 0.53f, 0.16f}, 0.04f)) << "lit from above, no weather";
    EXPECT_TRUE(Near(at(dry, sheltered), green, 0.01f));

    struct Case {
        const char* name;
        const char* global;
        // Judges the open slab's pixel against the dry one. Snow must lift red and blue from 0.16
        // to above 0.65; rain must lower green by more than 0.05 while red stays under 0.4.
        bool (*open)(const Color& seen, const Color& dry);
    };
    const Case cases[] = {
        {"snow", "_Snow", [](const Color& c, const Color&) { return c.r > 0.65f && c.b > 0.65f; }},
        {"rain", "_Wetness",
         [](const Color& c, const Color& d) { return c.g < d.g - 0.05f && c.r < 0.4f; }},
    };
    // A stormy sky for the wet ground to mirror.
    globals.SetColor("_FogColor", Color(0.3f, 0.3f, 0.3f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        globals.SetFloat(c.global, 1);
        Image image = Shot(std::string("weather-") + c.name);
        Color seen = at(image, open);
        EXPECT_TRUE(c.open(seen, green)) << seen.r << " " << seen.g << " " << seen.b;
        EXPECT_TRUE(Near(at(image, sheltered), green, 0.01f)) << "the other slab is sheltered";
        // Without this the rain case would be drawn with the snow still on.
        globals.Remove(c.global);
    }

    // 16 units from the eye the ground is clear, 31 units away it is all haze.
    globals.SetVector("_FogRange", Vec4(20, 28, 0, 0));
    // Replaces the grey of the cases above. Full magenta is the colour of neither the ground nor
    // the sky's two ends, so it marks the haze.
    globals.SetColor("_FogColor", Color(1, 0, 1));
    Image hazy = Shot("weather-haze");
    EXPECT_TRUE(Near(at(hazy, sheltered), green, 0.01f));
    EXPECT_TRUE(Near(at(hazy, far), {1, 0, 1}, 0.02f));
    EXPECT_FALSE(Near(at(dry, far), {1, 0, 1}, 0.3f)) << "without the haze it shows";

    // The horizon, seen where the camera says it is: just above it the sky's bottom colour.
    float horizon = *camera.View().HorizonHeight() * float(kScreen.y);
    // The camera gives the height as a fraction of the picture; in pixels it is 45 + 45 * 0.3 /
    // 0.577 = 68.4.
    EXPECT_NEAR(horizon, 45 + 45 * 0.3f / std::tan(30 * math::kDeg2Rad), 0.01f);
    // Row 69 is the first one wholly above the horizon; the sky has to keep its own colours here
    // although the haze is on.
    EXPECT_TRUE(Near(hazy.At(80, int(horizon) + 1), {1, 0, 0}, 0.08f));
    EXPECT_TRUE(Near(hazy.At(80, kScreen.y - 1), {0, 0, 1}, 0.1f));
}

TEST_F(SceneDrawing, PostProcessingVolumeChoosesTheProfile) {
    StartDrawing();
    Load(SceneOf(std::string(kOrthoCamera) + ", " + Cube("Cube", R"("position": [0, 0, 0])") +
                     R"(, {"name": "Volume", "components": [{"type": "PostProcessVolume",
                            "profile": "Dark"}]})",
                 R"({"Dark": {"kind": "postProfile", "generator": "profile", "effects": "Rich",
                              "exposure": 0.5, "saturation": 1, "contrast": 1,
                              "bloomIntensity": 0}})"));
    // An exposure of 0.5 halves the cube's full red; saturation and contrast of 1 and no bloom
    // leave the rest as it is.
    EXPECT_NEAR(Shot().At(80, 45).r, 0.5f, 0.05f) << "graded by the volume's profile";
    Get<PostProcessVolume>("Volume").SetEnabled(false);
    EXPECT_GT(Shot().At(80, 45).r, 0.95f) << "no volume: no grading";
}

TEST_F(SceneDrawing, EffectsAreDrawnFacingTheCamera) {
    StartDrawing();
    // The line lies at y = -3 and the comet starts at (-4, 3). A single burst of 20 with no rate,
    // no loop and a life of 10 keeps the particle count fixed, and zero speed keeps the particles
    // around x = 3. With cull Off a strip is drawn whichever way it faces.
    Load(SceneOf(std::string(kOrthoCamera) + R"(,
        {"name": "Line", "components": [{"type": "LineRenderer",
            "positions": [[-5, -3, 0], [5, -3, 0]], "startWidth": 0.6, "endWidth": 0.6,
            "startColor": "#00ff00", "endColor": "#00ff00", "materials": ["Solid"]}]},
        {"name": "Comet", "position": [-4, 3, 0], "components": [{"type": "TrailRenderer",
            "time": 5, "startWidth": 0.6, "endWidth": 0.6, "startColor": "#0000ff",
            "endColor": "#0000ff", "materials": ["Solid"]}]},
        {"name": "Sparks", "position": [3, 0, 0], "components": [{"type": "ParticleSystem",
            "looping": false, "rateOverTime": 0, "bursts": [{"time": 0, "count": 20}],
            "startSpeed": 0, "startSize": 1, "startLifetime": 10, "startColor": "#ff0000",
            "shape": {"type": "Sphere", "radius": 0.2}, "materials": ["Solid"]}]})",
                 R"({"Solid": {"kind": "material", "generator": "material", "shader": "Unlit",
                               "cull": "Off"}})"));
    Frames(1);
    // A trail comes from movement over several frames, so the comet goes one unit per frame, from
    // x = -4 to 4 in eight steps, instead of jumping.
    for (int i = 0; i < 8; ++i) {
        Object("Comet").GetTransform().Translate({1, 0, 0});
        Frames(1);
    }
    Image image = Shot("effects");
    EXPECT_TRUE(Near(image.At(80, 45 - 27), {0, 1, 0})) << "the line";
    // Column 62 is x = -2, a place the comet has already left.
    EXPECT_TRUE(Near(image.At(80 - 18, 45 + 27), {0, 0, 1})) << "the trail behind the comet";
    EXPECT_TRUE(Near(image.At(80 + 27, 45), {1, 0, 0})) << "the particles";
    EXPECT_EQ(Get<ParticleSystem>("Sparks").ParticleCount(), 20u);
    EXPECT_GE(System().Figures().renderersVisible, 3);
}

} // namespace
} // namespace sm::test
