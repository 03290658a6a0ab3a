/*
 * Feeds small JSON level documents to LevelData and checks either the scene that comes out or the
 * message of the LoadError that stops the load. The probe component and the shape resource give
 * the documents something to fill in, and the fixture registers both, along with generators that
 * build shapes and whole templates in code, before any text is loaded. Most tests hand a document
 * to the fixture's Load, which returns a scene that has not begun; the tests that go through the
 * engine instead load a scene by name and make it current. Documents to be refused are kept in
 * tables that pair each one with pieces of the expected message, above all the path to the faulty
 * value.
 */
#include "engine/data/LevelData.h"
#include "engine/scene/GameObject.h"

#include "tests/support/LoadErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sm {

// The loader hands shapes out as shared pointers, so two fields hold the same shape only if their
// pointers compare equal. The tests use that to tell a shared resource from an equal copy.
struct TestShape {
    std::string name;
    float size = 0;
};
// The kind text has to match the one given to RegisterGenerator, the one put into generated
// resources and the "kind" written in the documents; change one and the others must follow.
template <> struct ResourceTraits<TestShape> {
    static constexpr const char* kKind = "shape";
    static const std::string& Name(const TestShape& s) { return s.name; }
};

namespace {

// The enumerators get their JSON spelling only in Probe::Describe, so a new value needs an entry
// there before a document can name it.
enum class Kind { Slow, Fast };

// Carries one field for each form of value the loader reads. The defaults differ from what the
// good scene writes, so a field that was skipped shows up as a failed check.
class Probe : public Component {
public:
    static constexpr const char* kTypeName = "Probe";
    int _count = 0;
    float _speed = 0;
    bool _on = false;
    std::string _label;
    Vec3 _offset{0};
    Color _tint;
    LayerMask _mask;
    Kind _kind = Kind::Slow;
    Ref<GameObject> _target;
    Ref<GameObject> _self;
    // Written in a document as the path of an object, like the references above, but it resolves
    // to the Probe on that object. An object without one is refused, as the "Plain" case shows.
    Ref<Probe> _peer;
    // Entries may be null: such an entry stays in the list as an empty reference, so the positions
    // of those after it do not shift.
    std::vector<Ref<GameObject>> _list;
    /// Originals it would clone.
    std::vector<Ref<GameObject>> _spawns;
    std::vector<int> _numbers;
    std::shared_ptr<TestShape> _shape;
    std::vector<std::shared_ptr<TestShape>> _shapes;

    // The names given here are the keys a document may use. A key outside this list is refused
    // with a message that names known ones, so a new member stays unreachable from JSON until it
    // is added.
    static void Describe(Fields<Probe>& f) {
        f.Field("_count", &Probe::_count);
        f.Field("_speed", &Probe::_speed);
        f.Field("_on", &Probe::_on);
        f.Field("_label", &Probe::_label);
        f.Field("_offset", &Probe::_offset);
        f.Field("_tint", &Probe::_tint);
        f.Field("_mask", &Probe::_mask);
        // The order of the pairs shows in the error text: a wrong value is answered with "one of
        // Slow, Fast".
        f.Enum("_kind", &Probe::_kind, {{"Slow", Kind::Slow}, {"Fast", Kind::Fast}});
        f.Field("_target", &Probe::_target);
        f.Field("_self", &Probe::_self);
        f.Field("_peer", &Probe::_peer);
        f.Field("_list", &Probe::_list);
        f.Field("_spawns", &Probe::_spawns);
        f.Field("_numbers", &Probe::_numbers);
        f.Field("_shape", &Probe::_shape);
        f.Field("_shapes", &Probe::_shapes);
    }
    /// A probe may not count below zero; the loader asks once every field is set.
    void CheckLoaded(LoadContext& ctx) const {
        // The scope adds "_count" to the path while the failure is raised, so -2 on the second
        // object is reported at /objects/1/components/0/_count and not at the component as a
        // whole. Zero passes.
        if (_count < 0) {
            LoadContext::Scope scope(ctx, "_count");
            ctx.Fail("a count of 0 or more");
        }
    }
};

// Each test gets an engine and a set of registrations of its own. The engine is declared first
// because installing the level data needs it, and members are initialised in the order of
// declaration.
struct LoaderFixture : ::testing::Test {
    Engine engine;
    LevelData& data = LevelData::Install(engine, SMITHEREENS_TEST_DATA_DIR);

    LoaderFixture() {
        data.Register<Probe>();
        // Marks _spawns as a field whose references will be cloned, which is what the clone cycle
        // check follows. _self is left out, so an object may name its own root there without being
        // refused.
        data.RegisterClones<Probe>({"_spawns"});
        // Serves both named resources and a shape written in place in a field. The scope is opened
        // before the size is read, so a bad size is reported at its own key, as in
        // /resources/S/size.
        data.RegisterGenerator("shape", "box", [](const Json& args, LoadContext& ctx) {
            auto s = std::make_shared<TestShape>();
            s->name = "box";
            LoadContext::Scope scope(ctx, "size");
            // A missing size becomes 1 and goes through the same codec as a written one, so both
            // get the same type and range checks.
            FieldCodec<float>::Load(args.value("size", Json(1)), s->size, ctx);
            return s;
        });
        // A row of probes, each with a shape of its own made by the generator.
        data.RegisterTemplateGenerator("row", [this](const Json& args, LoadContext& ctx) {
            // Counts real calls of the generator. A template taken from an earlier load does not
            // come through here, and that is how the reuse test tells the two apart.
            ++rowsMade;
            LevelData::GeneratedTemplate t;
            int n = 0;
            {
                // The scope sits in a block of its own so that "count" leaves the path once the
                // number has been checked. A missing count reads as 0 and is refused like a
                // written 0.
                LoadContext::Scope scope(ctx, "count");
                FieldCodec<int>::Load(args.value("count", Json(0)), n, ctx);
                if (n < 1)
                    ctx.Fail("at least one in a row");
            }
            t.object = {{"name", "Row"}, {"children", Json::array()}};
            for (int i = 0; i < n; ++i) {
                // The template's name goes in front, so rows of different names do not claim the
                // same resource: "Three" makes Three/0, Three/1 and Three/2. The name is read
                // without a default, so a call of this generator must supply one.
                std::string shape = args["name"].get<std::string>() + "/" + std::to_string(i);
                auto made = std::make_shared<TestShape>(TestShape{shape, float(i)});
                // The index doubles as the size, which lets a test see that P2 received shape 2
                // and not a neighbour's.
                t.resources.push_back({shape, "shape", made});
                // The children are plain JSON in the form a document would use, and name their
                // shapes by the keys pushed just above. The "." in _self stands for the root of
                // the instance, not for the child that holds it.
                t.object["children"].push_back(
                    {{"name", "P" + std::to_string(i)},
                     {"position", {i, 0, 0}},
                     {"components", {{{"type", "Probe"}, {"_shape", shape}, {"_self", "."}}}}});
            }
            return t;
        });
    }
    // The last argument is the file name that error messages begin with, which is why the expected
    // texts start with "test.json". The scene returned is loaded but has not begun.
    std::unique_ptr<Scene> Load(const std::string& text) {
        return data.LoadSceneText(engine, "Test", text, "test.json");
    }
    int rowsMade = 0;
};

// Manager refers both backwards, to Ground, and forwards, to Parked, so references can only be
// resolved once all objects exist. "Ground" is the name of a layer and of an object, told apart by
// the key it stands under. @Car and the Box shape are not defined here and have to come in through
// the include.
constexpr const char* kGoodScene = R"({
  "include": ["templates/car.json"],
  "settings": {"fixedStep": 0.01, "layers": {"18": "Cars", "12": "Ground"}},
  "objects": [
    {"name": "Ground", "layer": "Ground", "position": [0, -1, 0]},
    {"name": "Manager", "components": [{
      "type": "Probe", "_count": 3, "_speed": 2.5, "_on": true, "_label": "hi",
      "_offset": [1, 2, 3], "_tint": "#ff800080", "_mask": ["Ground", "Cars", 0],
      "_target": "Ground", "_peer": "Parked", "_list": ["Ground", null, "@Car/Body"],
      "_numbers": [1, 2], "_shape": "Box"}]},
    {"name": "Parked", "instance": "@Car", "position": [5, 0, 0],
     "components": [{"type": "Probe", "_label": "parked", "_peer": "Manager"}]}
  ]
})";

TEST_F(LoaderFixture, ReadsEveryKindOfFieldTemplatesAndInstances) {
    auto scene = Load(kGoodScene);
    EXPECT_FLOAT_EQ(scene->FixedStep(), 0.01f);
    GameObject* manager = scene->Find("Manager");
    ASSERT_NE(manager, nullptr);
    auto* p = manager->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->_count, 3);
    EXPECT_FLOAT_EQ(p->_speed, 2.5f);
    EXPECT_TRUE(p->_on);
    EXPECT_EQ(p->_label, "hi");
    EXPECT_EQ(p->_offset, Vec3(1, 2, 3));
    // The colour text is read as red, green, blue, alpha: #ff800080 gives green 0x80 = 128 and
    // alpha 128, each divided by 255.
    EXPECT_NEAR(p->_tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(p->_tint.a, 128 / 255.0f, 1e-6f);
    // Names and numbers mix in a mask. Ground is layer 12, Cars is 18 and the bare 0 is layer 0,
    // so the bits are 4096 + 262144 + 1.
    EXPECT_EQ(p->_mask.value, (1u << 12) | (1u << 18) | 1u);
    EXPECT_EQ(p->_target.Get(), scene->Find("Ground"));
    GameObject* parked = scene->Find("Parked");
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(p->_peer.Get(), parked->GetComponent<Probe>());
    ASSERT_EQ(p->_list.size(), 3u);
    EXPECT_FALSE(p->_list[1]);
    // A path that starts with "@" leads to the template's own part, not to a copy of it in the
    // scene.
    EXPECT_TRUE(p->_list[2]->IsTemplate());
    EXPECT_EQ(p->_numbers, (std::vector<int>{1, 2}));
    ASSERT_TRUE(p->_shape);
    EXPECT_FLOAT_EQ(p->_shape->size, 2);

    // The instance: template fields, then the overrides written at the instance.
    auto* pp = parked->GetComponent<Probe>();
    EXPECT_EQ(pp->_label, "parked");
    // The document writes no _kind at Parked, so Fast can only have come from the template. The
    // same goes for the wheel's count of 4 and for layer 18 further down.
    EXPECT_EQ(pp->_kind, Kind::Fast);
    EXPECT_EQ(pp->_peer.Get(), p);
    EXPECT_EQ(pp->_self.Get(), parked) << "\".\" is the instance's own root";
    GameObject* wheel = scene->Find("Parked/Body/Wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(pp->_target.Get(), wheel) << "template paths resolve inside the instance";
    EXPECT_EQ(wheel->GetComponent<Probe>()->_count, 4);
    EXPECT_EQ(wheel->GetTransform().LocalPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(parked->Layer(), 18);
    EXPECT_EQ(scene->Find("Ground")->Layer(), 12);
    EXPECT_FALSE(manager->ActiveInHierarchy()) << "nothing runs before the scene begins";

    // Objects are dumped in document order, so index 1 is Manager. A component reference is
    // written with its class after a colon, and _kind appears although the document left it at its
    // default.
    Json dump = LevelData::Dump(*scene);
    EXPECT_EQ(dump["objects"][1]["components"][0]["_peer"], "Parked:Probe");
    EXPECT_EQ(dump["objects"][1]["components"][0]["_kind"], "Slow");
    EXPECT_EQ(dump["templates"]["Car"]["components"][0]["_target"], "@Car/Body/Wheel");
}

TEST_F(LoaderFixture, GeneratedTemplatesAreMadeOnceAndSharedByEveryInstance) {
    auto scene = Load(R"({
      "templates": {"Three": {"generator": "row", "name": "Three", "count": 3}},
      "objects": [{"name": "A", "instance": "@Three"},
                  {"name": "B", "instance": "@Three", "position": [0, 5, 0]}]
    })");
    GameObject* a2 = scene->Find("A/P2");
    ASSERT_TRUE(a2);
    // P2 is the third child, with index 2, so its shape must be called Three/2 and have size 2.
    auto* probe = a2->GetComponent<Probe>();
    ASSERT_TRUE(probe->_shape);
    EXPECT_EQ(probe->_shape->name, "Three/2");
    EXPECT_FLOAT_EQ(probe->_shape->size, 2);
    EXPECT_EQ(probe->_self.Get(), scene->Find("A")) << "\".\" is each instance's own root";
    EXPECT_EQ(scene->Find("B/P2")->GetComponent<Probe>()->_shape, probe->_shape)
        << "made once, shared";
    EXPECT_EQ(scene->Template("Three")->GetTransform().ChildCount(), 3u);

    // A reload (a restart) reuses what was made; another template with the same call does not.
    auto again = Load(R"({"templates": {"Three": {"generator": "row", "name": "Three", "count": 3},
                                        "Other": {"generator": "row", "name": "Other", "count": 3}}})");
    // The first load ran the generator once for both instances. The second took Three from what
    // was kept and ran it only for Other, which makes 2; without the reuse it would be 3.
    EXPECT_EQ(rowsMade, 2);
    EXPECT_EQ(again->Template("Three")
                  ->GetTransform()
                  .Find("P2")
                  ->GetGameObject()
                  .GetComponent<Probe>()
                  ->_shape,
              probe->_shape);
}

// Going through the engine makes the scene current and begins it, so its objects are active at
// once, unlike those of a scene from the fixture's Load.
TEST_F(LoaderFixture, SceneByNameBeginsWhenMadeCurrent) {
    engine.LoadScene("Tiny");
    Scene* scene = engine.CurrentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Name(), "Tiny");
    EXPECT_TRUE(scene->Find("Thing")->ActiveInHierarchy());
}

TEST_F(LoaderFixture, BadDocumentsStopWithOneClearMessage) {
    // Each row is a label, a document and pieces of the message expected for it. Several put an
    // empty object first, so that the index in the path has to be the real one and not simply 0.
    // In the template cycle A holds B and B instances A; the message stands at B, where the ring
    // closes. A broken resource is reported even when no object asks for it.
    const test::BadCase cases[] = {
        {"syntax", "{\n  \"objects\": [,]\n}", {"test.json", "not valid JSON", "line 2"}},
        {"top-level key", R"({"object": []})", {"test.json", "/object", "unknown key"}},
        {"unknown component",
         R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         {"test.json: /objects/0/components/0/type", "known component", "Nope"}},
        {"unknown field",
         R"({"objects": [{"components": [{"type": "Probe", "_nope": 1}]}]})",
         {"test.json: /objects/0/components/0/_nope", "none called \"_nope\"", "_count"}},
        {"wrong type",
         R"({"objects": [{}, {"components": [{"type": "Probe", "_count": "ten"}]}]})",
         {"test.json: /objects/1/components/0/_count", "expected an integer", "\"ten\""}},
        {"wrong vector",
         R"({"objects": [{"position": [1, 2]}]})",
         {"/objects/0/position", "[x, y, z]"}},
        {"dangling reference",
         R"({"objects": [{"components": [{"type": "Probe", "_target": "Missing/Part"}]}]})",
         {"test.json: /objects/0/components/0/_target", "no object at \"Missing/Part\""}},
        {"reference to the wrong class",
         R"({"objects": [{"name": "Plain"}, {"components": [{"type": "Probe", "_peer": "Plain"}]}]})",
         {"/objects/1/components/0/_peer", "a Probe component on \"Plain\""}},
        {"dangling reference in an array",
         R"({"objects": [{"components": [{"type": "Probe", "_list": [null, "Gone"]}]}]})",
         {"/objects/0/components/0/_list/1", "no object at \"Gone\""}},
        {"reference cycle in templates",
         R"({"templates": {"A": {"children": [{"instance": "@B"}]}, "B": {"instance": "@A"}}})",
         {"test.json: /templates/B/instance", "reference cycle in templates", "A -> B -> A"}},
        {"unknown template",
         R"({"objects": [{"instance": "@Nope"}]})",
         {"/objects/0/instance", "Nope"}},
        {"unknown enum value",
         R"({"objects": [{"components": [{"type": "Probe", "_kind": "Medium"}]}]})",
         {"_kind", "one of Slow, Fast", "\"Medium\""}},
        {"unknown layer", R"({"objects": [{"layer": "Lava"}]})", {"/objects/0/layer", "\"Lava\""}},
        {"layer out of range", R"({"objects": [{"layer": 32}]})", {"/objects/0/layer", "0 to 31"}},
        {"unknown resource",
         R"({"objects": [{"components": [{"type": "Probe", "_shape": "Ball"}]}]})",
         {"_shape", "no resource named \"Ball\""}},
        {"unknown generator",
         R"({"objects": [{"components": [{"type": "Probe", "_shape": {"generator": "cone"}}]}]})",
         {"_shape", "generator", "box", "\"cone\""}},
        {"bad generator argument",
         R"({"resources": {"S": {"kind": "shape", "generator": "box", "size": "big"}},
             "objects": [{"components": [{"type": "Probe", "_shape": "S"}]}]})",
         {"/resources/S/size", "expected a number"}},
        {"bad resource named from inside an array",
         R"({"resources": {"S": {"kind": "shape", "generator": "box", "size": "big"}},
             "objects": [{"components": [{"type": "Probe", "_shapes": ["S"]}]}]})",
         {"/resources/S/size", "expected a number"}},
        {"bad resource that nothing uses",
         R"({"resources": {"S": {"kind": "shape", "generator": "box", "size": "big"}}})",
         {"/resources/S/size", "expected a number"}},
        {"include outside the data folder",
         R"({"include": ["../secrets.json"]})",
         {"/include/0", "inside the data folder"}},
        {"missing include",
         R"({"include": ["templates/none.json"]})",
         {"/include/0", "readable file"}},
        {"error inside an included file",
         R"({"include": ["templates/broken.json"]})",
         {"broken.json", "/templates/Bad/components/0/_count", "an integer"}},
        {"duplicate template",
         R"({"include": ["templates/car.json"], "templates": {"Car": {}}})",
         {"/templates/Car", "defined twice"}},
        {"unknown setting",
         R"({"settings": {"gravity": 3}})",
         {"/settings/gravity", "known setting"}},
        {"template generator of no known name",
         R"({"templates": {"T": {"generator": "column"}}})",
         {"/templates/T/generator", "one of row", "\"column\""}},
        {"template generator's own refusal",
         R"({"templates": {"T": {"generator": "row", "name": "T", "count": 0}}})",
         {"/templates/T/count", "at least one"}},
        {"generated resource named like another",
         R"({"resources": {"T/0": {"kind": "shape", "generator": "box"}},
             "templates": {"T": {"generator": "row", "name": "T", "count": 1}}})",
         {"\"T/0\" is defined twice"}},
        {"component check on an object",
         R"({"objects": [{}, {"components": [{"type": "Probe", "_count": -2}]}]})",
         {"/objects/1/components/0/_count", "a count of 0 or more"}},
        {"component check on a template",
         R"({"templates": {"T": {"components": [{"type": "Probe", "_count": -1}]}}})",
         {"/templates/T/components/0/_count", "a count of 0 or more"}},
        {"component check on an instance's adjustment",
         R"({"templates": {"T": {"components": [{"type": "Probe"}]}},
             "objects": [{"instance": "@T", "components": [{"type": "Probe", "_count": -1}]}]})",
         {"/objects/0/components/0/_count", "a count of 0 or more"}},
        {"fixed step out of range",
         R"({"settings": {"fixedStep": 0}})",
         {"/settings/fixedStep", "between 0.001 and 0.1"}},
    };
    // The lambda drops the scene it gets, since these cases are only about the error. A document
    // that loads without one fails its case.
    test::ExpectRefused(cases, [&](const std::string& text) { Load(text); });
}

/// `open` `depth` times, then `middle`, then `close` as often.
std::string Nested(const std::string& open, const std::string& middle, const std::string& close,
                   int depth) {
    // Nested("[", "1", "]", 2) gives [[1]]. A depth of 0 gives the middle alone.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += middle;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

/// `count` templates, each instancing the next.
std::string TemplateChain(int count) {
    // A count of 3 gives T0 instancing T1, T1 instancing T2, and T2 as an empty object that ends
    // the chain. The last entry also goes without a comma, since JSON allows none there.
    std::string text = R"({"templates": {)";
    for (int i = 0; i < count; ++i)
        text += "\"T" + std::to_string(i) + "\": " +
                (i + 1 < count ? R"({"instance": "@T)" + std::to_string(i + 1) + "\"}" : "{}") +
                (i + 1 < count ? ", " : "");
    return text + "}}";
}

/// Templates each holding ten instances of the next: a short document of a million objects.
std::string TemplateFan(int levels) {
    // With 6 levels the last template, F6, is one object, F5 is 11, F4 is 111, and F0 comes to
    // 1,111,111, from a text with only sixty instances in it. Six levels stay below the limit of
    // 16 on instancing depth, so it is the limit on objects that has to stop this document.
    std::string text = R"({"templates": {)";
    for (int i = 0; i < levels; ++i) {
        std::string next = R"({"instance": "@F)" + std::to_string(i + 1) + "\"}";
        std::string kids;
        for (int k = 0; k < 10; ++k)
            kids += (k ? ", " : "") + next;
        text += "\"F" + std::to_string(i) + "\": {\"children\": [" + kids + "]}, ";
    }
    return text + "\"F" + std::to_string(levels) + "\": {}}}";
}

TEST_F(LoaderFixture, HostileDocumentsAreRefusedCleanly) {
    // Left open after the type, so each case adds one field and closes the brackets itself with
    // }]}]}.
    const std::string probe = R"({"objects": [{"components": [{"type": "Probe", )";
    // The path that belongs to the prefix above: first object, first component, then the field the
    // case adds.
    const std::string at = "test.json: /objects/0/components/0/";
    // The numbers sit just past the limits of the types. 1e999 does not fit a double and fails
    // while the text is parsed; 1e39 is a good double but above the largest float, about 3.4e38,
    // and fails at its field. 2147483648 is one more than an int holds, and 2^64 - 1 would turn
    // into -1 if it were simply narrowed. The nesting cases must end in a message too, not in a
    // stack overflow.
    const test::BadCase cases[] = {
        {"number beyond a double",
         probe + R"("_speed": 1e999}]}]})",
         {"test.json", "not valid JSON", "line 1", "beyond the range"}},
        {"number beyond a float", probe + R"("_speed": 1e39}]}]})", {at + "_speed", "a number"}},
        {"vector beyond a float",
         R"({"objects": [{"position": [0, -3.5e38, 0]}]})",
         {"/objects/0/position", "[x, y, z]"}},
        {"colour beyond a float", probe + R"("_tint": [1, 1e300, 1]}]}]})", {at + "_tint"}},
        {"integer of 2^64 - 1",
         probe + R"("_count": 18446744073709551615}]}]})",
         {at + "_count", "an integer", "18446744073709551615"}},
        {"integer of 2^63", probe + R"("_count": 9223372036854775808}]}]})", {at + "_count"}},
        {"integer past an int", probe + R"("_count": 2147483648}]}]})", {at + "_count"}},
        {"layer of 2^64 - 1", R"({"objects": [{"layer": 18446744073709551615}]})", {"/layer"}},
        {"key given twice",
         R"({"objects": [{"name": "A", "tag": "T", "name": "B"}]})",
         {"test.json: /objects/0/name", "given twice"}},
        {"key given twice at the top", R"({"objects": [], "objects": []})", {"/objects", "twice"}},
        {"value nested 100,000 deep",
         probe + R"("_label": )" + Nested("[", "1", "]", 100000) + "}]}]}",
         {at + "_label", "levels of nesting"}},
        {"deep value quoted short",
         probe + R"("_count": )" + Nested("[", "1", "]", 50) + "}]}]}",
         {at + "_count", "expected an integer, got [[[[[[[[[["}},
        {"children nested 4,000 deep",
         R"({"objects": [)" + Nested(R"({"children": [)", "{}", "]}", 4000) + "]}",
         {"test.json", "/children/0/children", "levels of nesting"}},
        {"10,000 templates each instancing the next",
         TemplateChain(10000),
         {"/instance", "instanced at most 16 deep", "T0 -> T1 -> T2"}},
        {"a million objects from a short document",
         TemplateFan(6),
         {"/templates/", "at most 200000 objects"}},
        {"template cloning itself",
         R"({"templates": {"T": {"components": [{"type": "Probe", "_spawns": ["."]}]}}})",
         {"test.json: /templates/T/components/0/_spawns/0", "@T clones @T again"}},
        {"template part cloning its template",
         R"({"templates": {"T": {"children": [{"name": "C", "components": [
              {"type": "Probe", "_spawns": ["@B", "."]}]}]}, "B": {}}})",
         {"/templates/T/children/0/components/0/_spawns/1", "@T clones @T again"}},
        {"two templates cloning each other",
         R"({"templates": {"A": {"components": [{"type": "Probe", "_spawns": ["@B"]}]},
                           "B": {"children": [{"components": [{"type": "Probe", "_spawns": ["@A"]}]}]}}})",
         {"/templates/B/children/0/components/0/_spawns/0", "@A clones @B clones @A again"}},
        {"scene object cloning itself",
         R"({"objects": [{"name": "S", "components": [{"type": "Probe", "_spawns": ["S"]}]}]})",
         {at + "_spawns/0", "S clones S again"}},
    };
    test::ExpectRefused(cases, [&](const std::string& text) { Load(text); });

    // A long value is quoted in a few words, however long it is.
    try {
        // A string of 1,048,576 characters where an integer belongs. The message may quote only
        // its beginning to stay under 200 characters.
        Load(probe + R"("_count": ")" + std::string(1 << 20, 'x') + R"("}]}]})");
        ADD_FAILURE() << "loaded without complaint";
    } catch (const LoadError& e) {
        EXPECT_LT(std::string(e.what()).size(), 200u) << e.what();
    }
    // Cloning another template, or naming its own root in a field it does not clone, is fine.
    auto scene = Load(R"({"templates": {"A": {"components": [{"type": "Probe", "_spawns": ["@B"],
                                                                "_self": "."}]},
                                        "B": {"components": [{"type": "Probe", "_self": "."}]}},
                          "objects": [{"instance": "@A"}, {"instance": "@B"}]})");
    // The clone source is the template itself, still marked as one, and not the instance of B that
    // the scene also holds.
    EXPECT_TRUE(scene->Template("A")->GetComponent<Probe>()->_spawns[0]->IsTemplate());
}

// A scene that fails to load must throw before the engine gives up the current one. Comparing the
// pointer shows that the old scene is still in place, not that an equal one was loaded.
TEST_F(LoaderFixture, BadSceneOnReloadLeavesTheRunningSceneStanding) {
    engine.LoadScene("Tiny");
    Scene* running = engine.CurrentScene();
    EXPECT_THROW(engine.LoadScene("Broken"), LoadError);
    EXPECT_EQ(engine.CurrentScene(), running);
    // Tiny exists under its plain name, so it is the step out of the folder that is refused here.
    EXPECT_THROW(engine.LoadScene("../Tiny"), LoadError);
}

} // namespace
} // namespace sm
