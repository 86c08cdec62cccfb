// The scene command table and the conversion of a project scene's calls
// into classic scene commands.
#include "classic/scenes/scene_call.h"
#include "classic/scenes/scene_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>
#include <vector>

namespace qm::classic {
namespace {

// Checks the table that pairs engine call names with classic command names, and the conversion
// that uses it. Static assertions fix the table's size and some lookups at compile time, and the
// first test checks the rules each row must keep. The other tests pass calls through
// convertSceneCall and compare the command's name, line and arguments. Lookup goes by engine name
// plus, for names that two rows share, a bool that picks the row.
static_assert(kSceneCommands.size() == 67);
static_assert(kCommandNames[1] == "WALKTO" && kCommandNames[66] == "WALKAREA");
// With no bool given the lookup finds the row for false; with true it finds the other one.
static_assert(findSceneCommand("gui::Input")->classicName == "GUI_DISABLE");
static_assert(findSceneCommand("gui::Input", true)->classicName == "GUI_ENABLE");
// A row without a fixed bool is found whatever bool is passed.
static_assert(findSceneCommand("scene::Wait", true)->classicName == "DELAY");
// The lookup knows engine names only, so a classic name finds no row.
static_assert(findSceneCommand("WALKTO") == nullptr);

TEST(SceneCommandTable, RowsAreWellFormed)
{
    std::set<std::string_view> classicNames;
    for (const SceneCommandRow& row : kSceneCommands) {
        // insert reports false in second for a name already there, so a repeated classic name
        // fails.
        EXPECT_TRUE(classicNames.insert(row.classicName).second) << row.classicName;
        EXPECT_NE(row.engineName.find("::"), std::string_view::npos) << row.classicName;
        EXPECT_TRUE(row.fixed == kNoFixed || row.fixed == kFixedFalse || row.fixed == kFixedTrue) << row.classicName;
        // Every signature letter must be one of these; any other character fails the row.
        EXPECT_EQ(row.signature.find_first_not_of("aonplesdLifSwbBPTZC_"), std::string_view::npos) << row.classicName;
    }
    // Rows that share an engine name are told apart by their fixed bools.
    for (const SceneCommandRow& row : kSceneCommands) {
        const SceneCommandRow* first = findSceneCommand(row.engineName);
        // A row that is not the first under its engine name can be reached only by its fixed bool.
        // So the first row must have one too, and looking up with this row's own value must lead
        // back to this very row.
        if (first != &row) {
            ASSERT_TRUE(first->hasFixed()) << row.classicName;
            EXPECT_EQ(findSceneCommand(row.engineName, row.fixedValue()), &row);
        }
    }
}

const auto commandAsIs = [](std::string_view text) -> Result<std::string> { return std::string(text); };

// An expected argument: a number or a text.
using Expected = std::variant<float, std::string>;

struct Case {
    std::string_view call;
    // The call's arguments as the scene gives them, before any conversion.
    std::vector<SceneArg> args;
    std::string_view command;
    std::vector<Expected> expected;
};

TEST(SceneCommandTable, CallsConvertByTheirRowsLetters)
{
    using A = SceneArg;
    // Some rules the rows show. Scaled zoom values keep three decimals: 0.010004 times 100 is
    // 1.0004, which becomes 1. Wait times become whole ticks, with halves going away from zero:
    // -0.05 times 30 is -1.5 and gives -2. A missing or non-bool argument picks the row for false.
    // WEAPON gets a 1 for true and no argument for false, while DISABLEOBJECT turns the bool
    // round, so enabling gives 0. A name with no row passes through unchanged.
    const Case cases[] = {
        {"camera::Zoom", {A::ofNumber(1.5f), A::ofNumber(2)}, "ZOOM", {150.0f, 200.0f}},
        {"camera::Zoom", {A::ofNumber(1.23456f), A::ofNumber(0.010004f)}, "ZOOM", {123.456f, 1.0f}},
        {"scene::Wait", {A::ofNumber(0.05f)}, "DELAY", {2.0f}},
        {"scene::Wait", {A::ofNumber(1.5f)}, "DELAY", {45.0f}},
        {"scene::Wait", {A::ofNumber(-0.05f)}, "DELAY", {-2.0f}},
        {"gui::Input", {A::ofBool(true)}, "GUI_ENABLE", {}},
        {"gui::Input", {A::ofBool(false)}, "GUI_DISABLE", {}},
        {"gui::Input", {A::ofText("x")}, "GUI_DISABLE", {}},
        {"gui::Input", {}, "GUI_DISABLE", {}},
        {"camera::Panorama", {A::ofBool(true)}, "PANORAMA_ON", {}},
        {"camera::Panorama", {A::ofBool(false)}, "PANORAMA_OFF", {}},
        {"actor::Idle", {A::ofText("Traveller"), A::ofBool(false)}, "IDLE_OFF", {std::string("Traveller")}},
        {"area::Walkable", {A::ofText("door"), A::ofNumber(0), A::ofBool(true)}, "ALLOW_WALK_IN_AREA",
         {std::string("door"), 0.0f}},
        {"dialog::Open", {A::ofText("intro")}, "DIALOG_INIT", {std::string(), std::string("intro.dlg")}},
        {"dialog::Open", {A::ofText("intro.DLG")}, "DIALOG_INIT", {std::string(), std::string("intro.DLG")}},
        {"dialog::Open", {A::ofObjectName("intro")}, "DIALOG_INIT", {std::string(), std::string("intro")}},
        {"actor::Wait", {A::ofObjectName("hero::selected")}, "WAITFORACTOR", {std::string("#HERO_SELECTED")}},
        {"actor::Weapon", {A::ofText("a"), A::ofText("axe"), A::ofBool(true)}, "WEAPON",
         {std::string("a"), std::string("axe"), 1.0f}},
        {"actor::Weapon", {A::ofText("a"), A::ofText("axe"), A::ofBool(false)}, "WEAPON",
         {std::string("a"), std::string("axe")}},
        {"object::Enable", {A::ofText("door"), A::ofBool(true)}, "DISABLEOBJECT", {std::string("door"), 0.0f}},
        {"object::Enable", {A::ofText("door"), A::ofBool(false)}, "DISABLEOBJECT", {std::string("door"), 1.0f}},
        {"hero::SetInParty", {A::ofText("a"), A::ofBool(true)}, "SETHERO", {std::string("a"), 1.0f}},
        {"music::Play", {A::ofText("hero::selected")}, "MP3_PLAY", {std::string("#HERO_SELECTED")}},
        {"actor::Wait", {A::ofText("hero::last_action")}, "WAITFORACTOR", {std::string("#LAST_ACTION_HERO")}},
        {"WALKTO", {A::ofText("a"), A::ofNumber(1.5f), A::ofBool(true)}, "WALKTO",
         {std::string("a"), 1.5f, 1.0f}},
        {"actor::Run", {A::ofNumber(1.5f)}, "actor::Run", {1.5f}},
        {"scene::NoSkip", {A::ofNumber(3)}, "NO_SKIP", {3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call));
        // The 7 is an arbitrary source line, which must come back in the command.
        const Result<ScriptletCommand> command = convertSceneCall(c.call, c.args, 7, commandAsIs);
        ASSERT_TRUE(command.ok());
        EXPECT_EQ(command->name, c.command);
        EXPECT_EQ(command->line, 7u);
        // Fatal, because the loop below indexes both lists by the same count.
        ASSERT_EQ(command->args.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const ScriptletArg& arg = command->args[i];
            // The type held by the expected value also decides which kind the argument must have.
            if (const float* number = std::get_if<float>(&c.expected[i])) {
                EXPECT_EQ(arg.kind, ScriptletArgKind::Number) << i;
                EXPECT_FLOAT_EQ(arg.number, *number) << i;
            } else {
                EXPECT_EQ(arg.kind, ScriptletArgKind::Text) << i;
                EXPECT_EQ(arg.text, std::get<std::string>(c.expected[i])) << i;
            }
        }
    }
}

TEST(SceneCommandTable, TextsGoThroughTheConversionAndItsErrorsComeBack)
{
    const SceneArg args[] = {SceneArg::ofText("hero::selected"), SceneArg::ofText("gate")};
    std::vector<std::string> seen;
    // Keeps each text it is given and returns it in angle brackets, so the test can see both what
    // went in and what was stored.
    const auto recording = [&](std::string_view text) -> Result<std::string> {
        seen.emplace_back(text);
        return "<" + std::string(text) + ">";
    };
    const Result<ScriptletCommand> command = convertSceneCall("actor::WalkTo", args, 1, recording);
    ASSERT_TRUE(command.ok());
    // The hero name is replaced by its classic placeholder before the conversion sees it.
    EXPECT_EQ(seen, (std::vector<std::string>{"#HERO_SELECTED", "gate"}));
    EXPECT_EQ(command->args[1].text, "<gate>");

    const auto failing = [](std::string_view) -> Result<std::string> { return Error::InvalidCharacter; };
    // One text that cannot be converted fails the whole call, with the conversion's own error.
    EXPECT_EQ(convertSceneCall("actor::WalkTo", args, 1, failing).error(), Error::InvalidCharacter);
}

} // namespace
} // namespace qm::classic
