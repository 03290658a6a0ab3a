// The weapon strip made from the menu's one list, in copies of the game's main scene: a weapon
// added to the list has its button, cooldown image, selector entries and shots; a weapon
// offered in one camera mode has its button only in that mode's cities; buttons carry their
// names and the chosen one a ring; a list the strip cannot be made from is refused at load.

#include "GameFixture.h"

#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "game/input/InputProcess.h"
#include "game/ui/Menu.h"
#include "tests/support/LoadErrors.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace sm::test {
namespace {

// Declared ahead because MainScene() edits the menu's list before the definition below.
Json& MenuOf(Json& doc);

/// The main scene's document with the bomb's template also under the name "Megabomb", and a
/// strip of the first four weapons only, so that the weapons the game gains later do not move
/// the buttons these tests place.
Json MainScene() {
    // Read from the game's data folder, so these tests follow the scene as it is shipped and need
    // no copy of it.
    std::ifstream in(std::filesystem::path(SMITHEREENS_DATA_DIR) / "scenes/Main.json");
    Json doc = Json::parse(in);
    // An instance of the bomb under another name: it has all that a weapon needs, yet it does not
    // count as a repeat of "@Bomb" when it is listed.
    doc["templates"]["Megabomb"] = {{"name", "Megabomb"}, {"instance", "@Bomb"}};
    // The scene must list at least four weapons, or begin() + 4 would point past the end of the
    // list.
    Json& weapons = MenuOf(doc)["_weapons"];
    weapons.erase(weapons.begin() + 4, weapons.end());
    return doc;
}

/// Where the menu's level data stands in a main scene document ("/objects/7/components/2").
std::string MenuPath(const Json& doc) {
    // Finds both indices by name and type, so objects or components added to the scene do not
    // break the tests. Only the object called "Canvas" is searched.
    const Json& objects = doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]["name"] == "Canvas")
            for (size_t j = 0; j < objects[i]["components"].size(); ++j)
                if (objects[i]["components"][j]["type"] == "Menu")
                    return "/objects/" + std::to_string(i) + "/components/" + std::to_string(j);
    // Failing here gives a clear reason; an empty path would address the whole document.
    throw std::runtime_error("the main scene has no menu");
}

/// The menu's level data in a main scene document.
Json& MenuOf(Json& doc) {
    // A reference into `doc`, not a copy: edits through it change the document, and it must not
    // outlive it.
    return doc[Json::json_pointer(MenuPath(doc))];
}

// With no argument the entry has no "_offeredIn" at all, which tries the list's default; a string
// is written as given, so a bad mode can be passed too.
Json Megabomb(const char* offeredIn = nullptr) {
    Json entry = {{"_weapon", "@Megabomb"}, {"_icon", "BombIcon"}};
    if (offeredIn)
        entry["_offeredIn"] = offeredIn;
    return entry;
}

/// Visible buttons in strip order: name and distance from the strip's left edge.
using Placed = std::vector<std::pair<std::string, float>>;

/// The buttons the menu of `doc` shows side-on or in 3D, in the order and at the places its
/// list and spacing give them.
Placed Offered(Json& doc, bool sideOn) {
    // Works out the expected strip from the document alone, without asking the menu, so that
    // Visible() can be compared with it.
    Json& menu = MenuOf(doc);
    Placed placed;
    for (const Json& entry : menu["_weapons"]) {
        // An entry that does not say where it is offered counts as offered in both modes.
        const std::string mode = entry.value("_offeredIn", "both");
        // The place depends on how many buttons are already placed, not on the entry's index, so a
        // skipped entry leaves no gap. With a first x of 10 and a spacing of 100, the third entry
        // stands at 110 if the second is skipped and at 210 if it is not. substr(1) drops the "@"
        // before the template's name.
        if (mode == "both" || mode == (sideOn ? "sideOn" : "3D"))
            placed.emplace_back(entry["_weapon"].get<std::string>().substr(1),
                                menu["_firstButtonX"].get<float>() +
                                    menu["_buttonSpacing"].get<float>() * float(placed.size()));
    }
    return placed;
}

/// How many entries the main scene's list holds.
size_t Listed() {
    // Counts after MainScene() has cut the list, so the result is 4, which is also the index an
    // entry pushed to the end will get.
    Json doc = MainScene();
    return MenuOf(doc)["_weapons"].size();
}

// Preferences live in a temporary folder, so the city each test picks does not touch any stored
// settings.
struct StripFixture : GameFixture {
    TempDir dir;
    StripFixture() { engine.SetPrefs(std::make_unique<KeyValueStore>(dir.Path())); }
    // The body of a destructor runs before members and base are destroyed, so the scene is let go
    // while the engine and the preferences' folder still exist.
    ~StripFixture() override { engine.SetScene(nullptr); }

    /// Starts `doc` in city `city` and runs it until the city is built.
    void Start(const Json& doc, int city) {
        // The city has to be stored before the scene is loaded and run, as that is how the test
        // tells the game which one to build.
        engine.Prefs().SetInt("City", city);
        engine.SetScene(data->LoadSceneText(engine, "Main", doc.dump(), "Main.json"));
        Frames(2);
    }
    Menu& TheMenu() { return *Get("Canvas").GetComponent<Menu>(); }
    InputProcess& Input() { return *Get("Main Camera").GetComponent<InputProcess>(); }
    // Empty when there is no such button on screen to press, so check the result before
    // dereferencing it.
    std::optional<Vec2> Locate(const std::string& name) {
        return S().System<UiSystem>()->Locate(name);
    }
    // The strip as it really is: the menu's buttons in list order, leaving out those that are not
    // active. The counterpart of Offered().
    Placed Visible() {
        Placed placed;
        for (const Ref<UiImage>& button : TheMenu()._buttonIndex)
            if (button->GetGameObject().ActiveInHierarchy())
                placed.emplace_back(
                    button->GetGameObject().Name(),
                    button->GetGameObject().GetComponent<RectTransform>()->AnchoredPosition().x);
        return placed;
    }
    // Press and release arrive together, before any frame runs; the two frames after them let the
    // menu and the game react.
    void Tap(Vec2 at) {
        engine.GetPointer().Down(at);
        engine.GetPointer().Up(at);
        Frames(2);
    }
    // Gathers what the scene's systems report into one document, from which a test reads the count
    // it needs.
    Json Report() {
        Json r;
        for (const auto& system : S().Systems())
            system->Report(r);
        return r;
    }
};

TEST_F(StripFixture, AFifthWeaponIsOneEntryInTheListWithItsButtonCooldownAndShots) {
    Json doc = MainScene();
    // Taken before the new entry is added, so it is both the old length and the new weapon's
    // index: 4, in a list of 5.
    const size_t last = Listed();
    MenuOf(doc)["_weapons"].push_back(Megabomb());
    Start(doc, 0);
    Menu& menu = TheMenu();
    // The three arrays run in parallel, one slot per list entry. Their sizes are asserted first
    // because `last` indexes each of them below.
    ASSERT_EQ(menu._weaponIndex.size(), last + 1);
    ASSERT_EQ(menu._buttonIndex.size(), last + 1);
    ASSERT_EQ(menu._cooldownIndex.size(), last + 1);
    // The weapon slot refers to the template's own component, not to a clone made for the strip.
    EXPECT_EQ(menu._weaponIndex[last].Get(), S().Template("Megabomb")->GetComponent<WeaponBase>());
    GameObject& button = Get("Canvas/Strip/Weapons/Megabomb");
    EXPECT_EQ(menu._buttonIndex[last].Get(), button.GetComponent<UiImage>());
    EXPECT_EQ(menu._cooldownIndex[last].Get(),
              Get("Canvas/Strip/Weapons/Megabomb/Cooldown").GetComponent<UiImage>());
    EXPECT_EQ(menu._buttonIndex[last]->GetSprite(), menu._buttonIndex[0]->GetSprite())
        << "the bomb's icon";
    // Checking that the expected list ends in "Megabomb" first makes sure the comparison after it
    // really covers the new button.
    const Placed offered = Offered(doc, true);
    ASSERT_EQ(offered.back().first, "Megabomb");
    EXPECT_EQ(Visible(), offered);

    std::optional<Vec2> at = Locate("Megabomb");
    ASSERT_TRUE(at) << "on screen and pressable";
    Tap(*at);
    // A choice shows in two places that must agree: the menu's index and the projectile the input
    // process will shoot.
    EXPECT_EQ(menu._currentWeaponIndex, int(last));
    EXPECT_EQ(Input()._projectile.Get(), menu._weaponIndex[last].Get());
    // A tap away from the strip fires the chosen weapon.
    Tap({640, 420});
    EXPECT_GT(menu._cooldownIndex[last]->FillAmount(), 0) << "its own cooldown runs";
    EXPECT_EQ(menu._cooldownIndex[0]->FillAmount(), 0) << "the bomb's does not";
    // The whole table is compared, so this also proves that the tap on the button fired nothing
    // and that no other weapon was shot.
    EXPECT_EQ(Report()["weaponsFired"], (Json{{"Megabomb", 1}}));
}

TEST_F(StripFixture, AWeaponOfferedInOneCameraModeHasAButtonOnlyInThatModesCities) {
    struct Case {
        const char* offeredIn;
        int city; // 9 to 11: the grid city, seen in 3D; the others side-on
        bool shown;
    };
    // Each single mode is tried in a city that matches it and in one that does not, and "both" in
    // one of each kind.
    const Case cases[] = {{"sideOn", 0, true}, {"sideOn", 9, false}, {"3D", 9, true},
                          {"3D", 3, false},    {"both", 9, true},    {"both", 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offeredIn) + " in city " + std::to_string(c.city));
        Json doc = MainScene();
        Json& list = MenuOf(doc)["_weapons"];
        // Put second, not last, so that hiding it would leave a hole between the first and third
        // buttons if the strip did not close up.
        list.insert(list.begin() + 1, Megabomb(c.offeredIn));
        Start(doc, c.city);
        // True for the cities in the table. The assertion on the camera below stops the case if a
        // city's view changes, before the wrong buttons are expected.
        const bool sideOn = c.city < 9;
        ASSERT_EQ(Input().GetCamera()->orthographic, sideOn);
        EXPECT_EQ(TheMenu()._buttonIndex.size(), list.size()) << "the arrays keep every entry";
        EXPECT_EQ(TheMenu()._cooldownIndex.size(), list.size());
        EXPECT_EQ(Locate("Megabomb").has_value(), c.shown);
        // The others close up where it is not offered.
        const Placed offered = Offered(doc, sideOn);
        // The bomb comes first in either mode, so index 1 is where the new button must be or where
        // its neighbour has moved up. The size is tested before that index is read.
        ASSERT_EQ(offered[0].first, "Bomb");
        EXPECT_EQ(offered.size() > 1 && offered[1].first == "Megabomb", c.shown);
        EXPECT_EQ(Visible(), offered);
        // A hidden button has no position, so dereferencing Locate() below would be invalid.
        if (!c.shown)
            continue;
        Tap(*Locate("Megabomb"));
        // The arrays keep the order of the list, so the entry inserted at 1 is weapon 1.
        EXPECT_EQ(Input()._projectile.Get(), TheMenu()._weaponIndex[1].Get());
    }
}

// Covers both sources of a label: words made from the template's name, and a "_label" in the
// entry, which takes precedence.
TEST_F(StripFixture, EachButtonIsLabelledAndOnlyTheSelectedOneWearsTheRing) {
    Json doc = MainScene();
    Json entry = Megabomb();
    entry["_label"] = "Big one";
    MenuOf(doc)["_weapons"].push_back(entry);
    Start(doc, 0);
    auto label = [&](const std::string& button) {
        return Get("Canvas/Strip/Weapons/" + button + "/Label").GetComponent<UiText>()->GetText();
    };
    EXPECT_EQ(label("Bomb"), "Bomb");
    EXPECT_EQ(label("ClusterBomb"), "Cluster bomb") << "the name in words";
    EXPECT_EQ(label("Megabomb"), "Big one") << "the list's own words";

    // Names the buttons whose ring is switched on. It returns all of them and not just the first,
    // so a ring left behind on the old choice would show up as a second name.
    auto ringed = [&] {
        std::vector<std::string> names;
        for (const Ref<UiImage>& button : TheMenu()._buttonIndex)
            if (button->GetTransform().Find("Ring")->GetGameObject().ActiveSelf())
                names.push_back(button->GetGameObject().Name());
        return names;
    };
    // No weapon is selected at the start, so the first ring appears only with the first tap.
    EXPECT_EQ(ringed(), std::vector<std::string>{}) << "nothing chosen yet";
    Tap(*Locate("Bomb"));
    EXPECT_EQ(ringed(), std::vector<std::string>{"Bomb"});
    Tap(*Locate("Megabomb"));
    EXPECT_EQ(ringed(), std::vector<std::string>{"Megabomb"}) << "the ring moves with the choice";
}

TEST(StripEntryWords, AWeaponsNameReadsAsWords) {
    // A capital after a small letter starts a new word and becomes small itself. A run of capitals
    // stays together, except that its last one goes with the small letters after it: "UFOShip"
    // splits before the S and gives "UFO ship". A digit does not start a word, and an empty name
    // stays empty.
    const std::pair<const char*, const char*> cases[] = {{"Bomb", "Bomb"},
                                                         {"ClusterBomb", "Cluster bomb"},
                                                         {"BomberPlane", "Bomber plane"},
                                                         {"UFO", "UFO"},
                                                         {"C4", "C4"},
                                                         {"UFOShip", "UFO ship"},
                                                         {"ParticleBeam", "Particle beam"},
                                                         {"", ""}};
    for (const auto& [name, words] : cases)
        EXPECT_EQ(StripEntry::Words(name), words) << name;
}

TEST_F(StripFixture, AListTheStripCannotBeMadeFromIsRefusedAtLoad) {
    // Each call starts from a fresh copy of the scene, so one case's change cannot leak into
    // another.
    auto with = [](const std::function<void(Json & doc, Json & menu)>& change) {
        Json doc = MainScene();
        change(doc, MenuOf(doc));
        return doc.dump();
    };
    // Appends the entry to the end of the list, which is why the places expected below carry the
    // index Listed().
    auto adding = [&](Json entry) {
        return with([&](Json&, Json& menu) { menu["_weapons"].push_back(entry); });
    };
    // The place of the appended entry: the menu's path, then "/_weapons/4".
    const std::string list =
        "Main.json: " + MenuPath(MainScene()) + "/_weapons/" + std::to_string(Listed());
    // "@WeaponButton" is a template that exists but is no weapon, which separates that case from
    // an unknown name. For a weapon listed twice it is the later entry that is reported.
    const std::vector<BadCase> cases = {
        {"no icon", adding({{"_weapon", "@Megabomb"}}), {list + "/_icon", "icon"}},
        {"no weapon", adding({{"_icon", "BombIcon"}}), {list + "/_weapon", "template"}},
        {"not a weapon",
         adding({{"_weapon", "@WeaponButton"}, {"_icon", "BombIcon"}}),
         {list + "/_weapon", "WeaponBase"}},
        {"unknown field",
         adding({{"_weapon", "@Megabomb"}, {"_icon", "BombIcon"}, {"_name", "Big"}}),
         {list + "/_name", "_weapon, _icon, _offeredIn, _label"}},
        {"empty label",
         adding({{"_weapon", "@Megabomb"}, {"_icon", "BombIcon"}, {"_label", ""}}),
         {list + "/_label", "words under"}},
        {"unknown mode", adding(Megabomb("top")), {list + "/_offeredIn", "top", "sideOn", "3D"}},
        {"listed twice",
         adding({{"_weapon", "@Bomb"}, {"_icon", "BombIcon"}}),
         {list + "/_weapon", "\"Bomb\"", "listed before"}},
        {"no button template",
         with([](Json&, Json& menu) { menu.erase("_buttonTemplate"); }),
         {"_buttonTemplate", "missing"}},
        {"a button template without its cooldown image",
         with([](Json& doc, Json& menu) {
             // Has a button's components but no children, so there is no cooldown image to find.
             // Adding it under "templates" leaves `menu` valid, since the menu stands under
             // "objects".
             doc["templates"]["Plain"] = {{"name", "Plain"},
                                          {"components",
                                           {{{"type", "RectTransform"}},
                                            {{"type", "Image"}},
                                            {{"type", "Button"}},
                                            {{"type", "PointerTrigger"}}}}};
             menu["_buttonTemplate"] = "@Plain";
         }),
         {"_buttonTemplate", "Plain", "Cooldown"}},
        {"no spacing",
         with([](Json&, Json& menu) { menu["_buttonSpacing"] = 0; }),
         {"_buttonSpacing", "above 0"}},
        {"arrays given by hand",
         with([](Json&, Json& menu) { menu["_buttonIndex"] = {"Canvas/Strip"}; }),
         {"_buttonIndex", "_weapons"}},
    };
    // The text is only loaded, not made the engine's scene: the refusal has to come at load,
    // before a frame runs.
    ExpectRefused(cases, [&](const std::string& text) {
        data->LoadSceneText(engine, "Main", text, "Main.json");
    });
}

} // namespace
} // namespace sm::test
