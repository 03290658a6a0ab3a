// Every reader of level data (the loader, resource generators, the interface's formats, sound
// recipes, scripts) refuses what it cannot read at the place where it stands: the file, the
// JSON path, and for a key it does not know, every key that was allowed there.

#include "app/Script.h"
#include "tests/game/GameFixture.h"

#include <functional>

namespace sm::test {
namespace {

/// Included files and a sound recipe, each wrong in one way.
struct KeyDataDir {
    TempDir dir;
    KeyDataDir() {
        for (const char* sub : {"scenes", "templates", "sounds"})
            std::filesystem::create_directories(dir.Path() / sub);
        std::ofstream(dir / "templates/key.json") << R"({"templatez": {}})";
        std::ofstream(dir / "templates/list.json") << R"({"templates": []})";
        std::ofstream(dir / "templates/entry.json") << R"({"templates": {"T": 3}})";
        std::ofstream(dir / "templates/good.json") << R"({"templates": {"Crate": {"name": "Crate"}},
                   "resources": {"Box": {"kind": "mesh", "generator": "box"}}})";
        std::ofstream(dir / "sounds/hiss.json")
            << R"({"duration": 1, "layers": [{"noise": "white", "gian": 1}]})";
    }
};

struct LevelDataKeys : KeyDataDir, GameFixture {
    LevelDataKeys() : GameFixture({1280, 720}, dir.Path()) {}
};

struct Refusal {
    const char* name;
    std::function<void()> load;
    std::string file, path, expected;
};

void ExpectRefusals(std::span<const Refusal> cases) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.load();
            ADD_FAILURE() << "loaded without complaint";
        } catch (const LoadError& e) {
            EXPECT_EQ(e.File(), c.file);
            EXPECT_EQ(e.Path(), c.path);
            EXPECT_EQ(e.Expected(), c.expected);
        }
    }
}

std::string Unknown(const std::string& key, const std::string& allowed) {
    return "unknown key \"" + key + "\" (expected one of " + allowed + ")";
}

TEST_F(LevelDataKeys, EveryReaderNamesAnUnknownKeyWithTheKeysAllowed) {
    auto scene = [this](std::string text) { return [this, text] { Load(text); }; };
    auto script = [](std::string text) { return [text] { app::ParseScript(text, "s.json"); }; };
    const Refusal cases[] = {
        {"scene document", scene(R"({"objectz": []})"), "test.json", "/objectz",
         Unknown("objectz", "include, settings, resources, templates, objects")},
        {"included file", scene(R"({"include": ["templates/key.json"]})"),
         dir / "templates/key.json", "/templatez", Unknown("templatez", "templates, resources")},
        {"object", scene(R"({"objects": [{"nam": "A"}]})"), "test.json", "/objects/0/nam",
         Unknown("nam", "name, tag, layer, active, position, rotation, scale, instance, "
                        "components, children")},
        {"mesh generator call",
         scene(R"({"resources": {"Box": {"kind": "mesh", "generator": "box", "sise": 1}}})"),
         "test.json", "/resources/Box/sise",
         Unknown("sise", "kind, generator, name, size, color, bottomColor")},
        {"icon shape", scene(R"({"resources": {"Icon": {"kind": "sprite", "generator": "icon",
             "size": [10, 10], "shapes": [{"shape": "circle", "center": [5, 5], "radus": 4}]}}})"),
         "test.json", "/resources/Icon/shapes/0/radus",
         Unknown("radus", "shape, center, radius, stroke, fill")},
        {"recipe written in place", scene(R"({"resources": {"Hiss": {"kind": "clip",
             "generator": "recipe", "recipe": {"duration": 1,
             "layers": [{"noise": "white", "gian": 1}]}}}})"),
         "test.json", "/resources/Hiss/recipe/layers/0/gian",
         Unknown("gian", "noise, tone, clicks, start, duration, gain, seed, filter, drive, "
                         "envelope, tremolo")},
        {"recipe file", scene(R"({"resources": {"Hiss": {"kind": "clip",
             "generator": "recipeFile", "file": "sounds/hiss.json"}}})"),
         "test.json", "/resources/Hiss/file",
         dir / "sounds/hiss.json" + ": /layers/0/gian: " +
             Unknown("gian", "noise, tone, clicks, start, duration, gain, seed, filter, drive, "
                             "envelope, tremolo")},
        {"clip generator call", scene(R"({"resources": {"Hiss": {"kind": "clip",
             "generator": "recipeFile", "file": "sounds/hiss.json", "loop": true}}})"),
         "test.json", "/resources/Hiss/loop", Unknown("loop", "kind, generator, file")},
        {"particle emitter shape", scene(R"({"objects": [{"name": "P", "components": [
             {"type": "ParticleSystem", "shape": {"type": "Sphere", "radios": 1}}]}]})"),
         "test.json", "/objects/0/components/0/shape/radios",
         Unknown("radios", "type, radius, angle, boxSize, fromShell")},
        {"script event", script(R"([{"t": 1, "do": "tap", "at": [1, 1], "speed": 3}])"), "s.json",
         "/0/speed", Unknown("speed", "t, do, at, world, name, by")},
        {"recorded session", script(R"({"events": [], "sede": 2})"), "s.json", "/sede",
         Unknown("sede", "seed, scene, size, prefs, frameMicros, events")},
    };
    ExpectRefusals(cases);
}

// A fault found while reading one file is told in that file's name, whichever file was read
// before it.
TEST_F(LevelDataKeys, AFaultNamesTheFileItIsIn) {
    auto scene = [this](std::string text) { return [this, text] { Load(text); }; };
    const Refusal cases[] = {
        {"templates of an included file", scene(R"({"include": ["templates/list.json"]})"),
         dir / "templates/list.json", "/templates",
         "expected an object of named templates, got []"},
        {"a template of an included file", scene(R"({"include": ["templates/entry.json"]})"),
         dir / "templates/entry.json", "/templates/T", "expected an object, got 3"},
        {"the scene's templates after an included file's resources",
         scene(R"({"include": ["templates/good.json"], "templates": 5})"), "test.json",
         "/templates", "expected an object of named templates, got 5"},
        {"the scene's objects after an included file's templates",
         scene(R"({"include": ["templates/good.json"], "objects": {}})"), "test.json", "/objects",
         "expected an array of objects, got {}"},
    };
    ExpectRefusals(cases);
}

} // namespace
} // namespace sm::test
