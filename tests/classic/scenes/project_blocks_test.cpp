// A project's scene, dialog and level blocks read as the classic readers'
// records.
#include "classic/scenes/project_blocks.h"

#include "script/front/parser.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>

namespace qm::classic {
namespace {

// Parses short module sources and checks the records that the block readers make of them: a
// scene's commands, points and flag, a dialog's lines, and a level's paths. parse hands each test
// the first block of the first declaration, which then goes to sceneFromBlock, dialogFromBlock or
// appendPaths. Entries of the wrong kind are mixed into the sources to show which are dropped and
// which fall back to zero or empty.
class ProjectBlocks : public ::testing::Test {
protected:
    const Block& parse(std::string_view source)
    {
        ParseDiagnostic diagnostic;
        const Result<Module*> module = parseModule(arena, source, "m.qms", diagnostic);
        EXPECT_TRUE(module.ok()) << diagnostic.message;
        return *(*module)->decls.begin()[0].blocks.begin();
    }

    // Holds the parsed modules. A monotonic resource gives memory back only when it is destroyed,
    // so blocks from several parses in one test stay valid side by side.
    std::pmr::monotonic_buffer_resource arena;
};

// The text conversion the readers ask for, here one that changes nothing, so the expected texts
// can be written as they stand in the source.
const auto asIs = [](std::string_view text) -> Result<std::string> { return std::string(text); };

TEST_F(ProjectBlocks, ASceneGivesItsCommandsPointsAndFlag)
{
    const Block& block = parse("scene intro {\n"
                               "    points = [Point(name = \"gate\", x = 520, y = 180.5, angle = -90), Point(x = 1), 7];\n"
                               "    enabled = false;\n"
                               "    gui::Input(false);\n"
                               "    actor::WalkTo(@hero::selected, \"gate\");\n"
                               "    dialog::Open(intro);\n"
                               "    dialog::Open(@intro);\n"
                               "    scene::Wait(0.05);\n"
                               "    camera::Zoom(factor = 1.5, time = 2);\n"
                               "    WALKTO(x::y::gate, -3);\n"
                               "}\n");
    const Result<ScriptletFile> scene = sceneFromBlock(block, asIs);
    ASSERT_TRUE(scene.ok());
    EXPECT_TRUE(scene->disabled);
    // Two of the three entries: the bare 7 is not a Point and is dropped.
    ASSERT_EQ(scene->points.size(), 2u);
    EXPECT_EQ(scene->points[0].name, "gate");
    EXPECT_FLOAT_EQ(scene->points[0].y, 180.5f);
    EXPECT_FLOAT_EQ(scene->points[0].angle, -90.0f);
    EXPECT_EQ(scene->points[1].name, "");
    // One command for each of the seven calls; the points and enabled settings add none.
    ASSERT_EQ(scene->commands.size(), 7u);
    // Renders a command's arguments as strings so that one comparison covers texts and numbers.
    // Numbers lose their fraction here.
    const auto texts = [&](size_t i) {
        std::vector<std::string> out;
        for (const ScriptletArg& arg : scene->commands[i].args)
            out.push_back(arg.kind == ScriptletArgKind::Text ? arg.text : std::to_string(static_cast<int>(arg.number)));
        return out;
    };
    EXPECT_EQ(scene->commands[0].name, "GUI_DISABLE");
    // Lines count from 1 at the start of the source: the scene's head is 1, points 2, enabled 3,
    // and this call 4.
    EXPECT_EQ(scene->commands[0].line, 4u);
    EXPECT_EQ(texts(1), (std::vector<std::string>{"#HERO_SELECTED", "gate"}));
    // A plain name gets the .dlg ending, while the object name @intro in the next call stays bare.
    // Both calls put an empty text first.
    EXPECT_EQ(texts(2), (std::vector<std::string>{"", "intro.dlg"}));
    EXPECT_EQ(texts(3), (std::vector<std::string>{"", "intro"}));
    // 0.05 seconds at 30 ticks each is 1.5, which rounds to 2.
    EXPECT_EQ(texts(4), (std::vector<std::string>{"2"}));
    EXPECT_EQ(scene->commands[5].name, "ZOOM");
    // Factor and time are both multiplied by 100: 1.5 gives 150 and 2 gives 200.
    EXPECT_EQ(texts(5), (std::vector<std::string>{"150", "200"}));
    EXPECT_EQ(scene->commands[6].name, "WALKTO");
    // Of the qualified name x::y::gate only the last part is kept.
    EXPECT_EQ(texts(6), (std::vector<std::string>{"gate", "-3"}));

    // A repeated setting takes its last value: false and then true leaves the scene enabled.
    const Block& enabled = parse("scene s {\n    enabled = false;\n    enabled = true;\n}\n");
    EXPECT_FALSE(sceneFromBlock(enabled, asIs)->disabled);
    // The number 1 does not disable the scene.
    const Block& plain = parse("scene s {\n    enabled = 1;\n}\n");
    EXPECT_FALSE(sceneFromBlock(plain, asIs)->disabled);
}

TEST_F(ProjectBlocks, ADialogGivesItsLines)
{
    const Block& block = parse("dialog intro {\n"
                               "    Line(who = \"Warden\", text = \"Halt.\", voice = \"voice/w01.wav\", cam = [1.9, -2.9]);\n"
                               "    Line(who = @warden, text = \"Turn back.\", cam = [1, 2, 3]);\n"
                               "    Say(who = \"x\");\n"
                               "    Line(\"positional\");\n"
                               "    Line(who = \"far\", cam = [1e30, -1e30]);\n"
                               "}\n");
    const Result<std::vector<DialogLine>> lines = dialogFromBlock(block, asIs);
    ASSERT_TRUE(lines.ok());
    // Four lines from five entries: Say is not a Line and is dropped, so index 2 is the positional
    // line and index 3 is "far".
    ASSERT_EQ(lines->size(), 4u);
    EXPECT_EQ((*lines)[3].cameraX, 0);  // past the range of the classic conversion
    EXPECT_TRUE((*lines)[3].camera);
    EXPECT_EQ((*lines)[0].label, "Warden");
    EXPECT_EQ((*lines)[0].text, "Halt.");
    // Only the file name of the voice path is kept.
    EXPECT_EQ((*lines)[0].voice, "w01.wav");
    EXPECT_TRUE((*lines)[0].camera);
    // Camera numbers are cut towards zero, not rounded: 1.9 gives 1 and -2.9 gives -2.
    EXPECT_EQ((*lines)[0].cameraX, 1);
    EXPECT_EQ((*lines)[0].cameraY, -2);
    EXPECT_EQ((*lines)[1].label, "warden");
    // A cam list of three numbers is not taken as a camera position.
    EXPECT_FALSE((*lines)[1].camera);
    // Arguments without a name are not read as the speaker, but the line itself is kept.
    EXPECT_EQ((*lines)[2].label, "");

    // An error from the text conversion ends the reading and is returned as it is.
    const auto failing = [](std::string_view) -> Result<std::string> { return Error::InvalidCharacter; };
    EXPECT_EQ(dialogFromBlock(block, failing).error(), Error::InvalidCharacter);
}

TEST_F(ProjectBlocks, ALevelsPathBlocksBecomeItsPaths)
{
    const Block& block = parse("level L01 {\n"
                               "    path patrol {\n"
                               "        link = [1, 0, 2, 0, 9];\n"
                               "        points = [PathPoint(x = 100, y = 200, z = 5), PathPoint(angle = 90), 3];\n"
                               "    }\n"
                               "    path birds { link = [7]; }\n"
                               "    path odd { link = [\"a\", -2]; points = 1; }\n"
                               "}\n");
    std::vector<LevelPath> paths;
    ASSERT_TRUE(appendPaths(block, paths).ok());
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].name, "patrol");
    // A link holds four numbers, so the fifth, 9, is dropped.
    EXPECT_EQ(paths[0].link, (levelText::Vec4{1, 0, 2, 0}));
    ASSERT_EQ(paths[0].points.size(), 2u);
    // The angle comes before z in the record: x 100, y 200, no angle, z 5.
    EXPECT_EQ(paths[0].points[0], (levelText::Vec4{100, 200, 0, 5}));
    EXPECT_EQ(paths[0].points[1], (levelText::Vec4{0, 0, 90, 0}));
    // A short link is filled up with zeros.
    EXPECT_EQ(paths[1].link, (levelText::Vec4{7, 0, 0, 0}));
    EXPECT_TRUE(paths[1].points.empty());
    // The text "a" counts as 0 but keeps its place, so -2 stays second.
    EXPECT_EQ(paths[2].link, (levelText::Vec4{0, -2, 0, 0}));
}

} // namespace
} // namespace qm::classic
