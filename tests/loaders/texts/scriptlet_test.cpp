// Scriptlet files: commands with text and number arguments and their line
// numbers, and the named points beside them.
#include "loaders/texts/scriptlet.h"

#include "fixtures/level_writer.h"
#include "loaders/level_store.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace qm {
namespace {

using Arg = std::variant<std::string, float>;

// The expected form of a command, with arguments as variants so that the number 12 and the quoted
// text "12" never compare equal.
struct Command {
    std::string name;
    std::vector<Arg> args;
    // Real line numbers start at 1, so 0 is free to mean that the line isn't checked.
    uint32_t line = 0;
};

std::vector<Arg> argsOf(const ScriptletCommand& command)
{
    std::vector<Arg> out;
    for (const ScriptletArg& arg : command.args) {
        // The kind tells which field of the argument holds its value, so only that one is copied.
        if (arg.kind == ScriptletArgKind::Number) out.emplace_back(arg.number);
        else out.emplace_back(arg.text);
    }
    return out;
}

void expectCommands(std::string_view text, const std::vector<Command>& want, const char* what)
{
    const Result<std::vector<ScriptletCommand>> commands = scriptlets::parseCommands(text);
    ASSERT_TRUE(commands.ok()) << what << ": " << errorName(commands.error());
    // Ends the helper on a different count, before the loop indexes both lists.
    ASSERT_EQ(commands->size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ((*commands)[i].name, want[i].name) << what;
        EXPECT_EQ(argsOf((*commands)[i]), want[i].args) << what;
        if (want[i].line != 0) {
            EXPECT_EQ((*commands)[i].line, want[i].line) << what;
        }
    }
}

TEST(Scriptlet, CommandLines)
{
    using S = std::string;
    const struct {
        const char* what;
        const char* text;
        std::vector<Command> want;
    } cases[] = {
        {"bare line", "WALKTO(hero, gate)", {{"WALKTO", {S("hero"), S("gate")}, 1}}},
        {"semicolon and comment", "  WALKTO(hero, gate) ; ; // go\r\n", {{"WALKTO", {S("hero"), S("gate")}, 1}}},
        {"empty parentheses", "GUI_NORMAL()", {{"GUI_NORMAL", {}, 1}}},
        {"trailing comma adds nothing", "A(1,)", {{"A", {1.0f}, 1}}},
        {"leading comma adds an empty text", "A(,1)", {{"A", {S(""), 1.0f}, 1}}},
        {"numbers", "A(12, -3.5, 1e2)", {{"A", {12.0f, -3.5f, 100.0f}, 1}}},
        {"letters are text, quoted numbers stay text", "A(abc, \"12\")", {{"A", {S("abc"), S("12")}, 1}}},
        {"quotes keep commas and blanks", "A(\"x, y \" , 2)", {{"A", {S("x, y "), 2.0f}, 1}}},
        {"text after a quote is the next argument", "A(\"x\" y, z)", {{"A", {S("x"), S("y"), S("z")}, 1}}},
        {"blank name before the parenthesis", "  ( 1 )", {{"", {1.0f}, 1}}},
        {"no closing parenthesis", "A(1, 2", {{"A", {1.0f, 2.0f}, 1}}},
        {"arguments up to the last closing parenthesis", "A(f(1), 2)", {{"A", {S("f(1)"), 2.0f}, 1}}},
        {"closing parenthesis without opening one", "B)", {{"B)", {}, 1}}},
        {"name without parentheses", "\tFADE_IN  ;", {{"FADE_IN", {}, 1}}},
        {"comment and semicolon lines count", "// intro\n;;;\n\nA()\n  \nB()", {{"A", {}, 4}, {"B", {}, 6}}},
    };
    for (const auto& c : cases) expectCommands(c.text, c.want, c.what);
}

TEST(Scriptlet, BrokenCommandLinesFailTheScriptlet)
{
    // The last: a comment marker cuts the line even inside quotes.
    const char* texts[] = {"A)(", "A(\"", "A(\"abc)", "OK()\nA(1, \"x)\n", "A(\"a//b\")"};
    for (const char* text : texts) EXPECT_EQ(scriptlets::parseCommands(text).error(), Error::BadSyntax) << text;
}

TEST(Scriptlet, PointLines)
{
    const struct {
        const char* what;
        const char* text;
        // No value means that the line has to fail with BadSyntax.
        std::optional<ScriptletPoint> want;
    } cases[] = {
        {"full line", "gate, 1, 2.5, 90\r\n", ScriptletPoint{"gate", 1, 2.5f, 90}},
        {"only a name", "gate\n", ScriptletPoint{"gate", 0, 0, 0}},
        {"two values", "gate,1,2\n", ScriptletPoint{"gate", 1, 2, 0}},
        {"fields after the fourth are ignored", "gate,1,2,3,junk\n", ScriptletPoint{"gate", 1, 2, 3}},
        {"name is not trimmed further", "  my gate ,1\n", ScriptletPoint{"my gate ", 1, 0, 0}},
        {"tab before a number", "gate,\t1\n", std::nullopt},
        {"empty field", "gate,,1\n", std::nullopt},
        {"letters", "gate,x\n", std::nullopt},
    };
    for (const auto& c : cases) {
        // The added line feeds put empty lines around the point, so the count of 1 below also
        // shows that those produce no points.
        const Result<std::vector<ScriptletPoint>> points = scriptlets::parsePoints(std::string("\n") + c.text + "\n");
        ASSERT_EQ(points.ok(), c.want.has_value()) << c.what;
        if (!points) {
            EXPECT_EQ(points.error(), Error::BadSyntax) << c.what;
            // A refused line has no point to compare, so the remaining checks don't apply.
            continue;
        }
        ASSERT_EQ(points->size(), 1u) << c.what;
        EXPECT_EQ(points->at(0).name, c.want->name) << c.what;
        EXPECT_EQ((std::array{points->at(0).x, points->at(0).y, points->at(0).angle}),
                  (std::array{c.want->x, c.want->y, c.want->angle}))
            << c.what;
    }
}

class ScriptletArchive : public ::testing::Test {
protected:
    // Writes the archive and opens it for the test to read. It returns nothing because ASSERT_TRUE
    // needs a void function, so the archive is handed over through the member.
    void write(std::vector<fixtures::ArchiveFile> files)
    {
        game.folder.archive("other.dat", files);
        Result<Archive> opened = Archive::open(systemIo(), game.folder.dir(""), "other.dat");
        ASSERT_TRUE(opened.ok());
        other.emplace(std::move(opened).value());
    }

    testing::LevelStore game;
    // Empty until write() has run, since each test brings its own entries. Declared after game, it
    // is destroyed first, while the folder it was opened from still exists.
    std::optional<Archive> other;
};

TEST_F(ScriptletArchive, CommandsAndPointsFromTheArchive)
{
    const fixtures::CommandRows commands[] = {{"WALKTO", {"\"hero\"", "gate"}}, {"DELAY", {"30"}}};
    const fixtures::PointRows points[] = {{"gate", 520, 180, 90}};
    // The entry "Intro.SCR" is requested below as "intro", so entry names must match regardless of
    // case. The other pairs cover a missing points file, a malformed one and a script of zero
    // bytes.
    write({{"scriptlets\\Intro.SCR", testing::bytesOf(fixtures::scriptletText(commands))},
           {"scriptlets\\intro.pts", testing::bytesOf(fixtures::pointsText(points))},
           {"scriptlets\\nopoints.scr", testing::bytesOf("A()\n")},
           {"scriptlets\\badpoints.scr", testing::bytesOf("A()\n")},
           {"scriptlets\\badpoints.pts", testing::bytesOf("p, x\n")},
           {"scriptlets\\empty.scr", {}}});

    const Result<ScriptletFile> intro = scriptlets::readClassic(*other, "intro");
    ASSERT_TRUE(intro.ok()) << errorName(intro.error());
    ASSERT_EQ(intro->commands.size(), 2u);
    EXPECT_EQ(intro->commands[0].name, "WALKTO");
    // The quotes around "hero" are syntax and don't reach the argument; "gate" is text without
    // them.
    EXPECT_EQ(argsOf(intro->commands[0]), (std::vector<Arg>{std::string("hero"), std::string("gate")}));
    EXPECT_EQ(intro->commands[1].line, 2u);
    ASSERT_EQ(intro->points.size(), 1u);
    EXPECT_EQ(intro->points[0].name, "gate");
    EXPECT_EQ(intro->points[0].angle, 90.0f);
    EXPECT_FALSE(intro->disabled);

    const Result<ScriptletFile> noPoints = scriptlets::readClassic(*other, "nopoints");
    ASSERT_TRUE(noPoints.ok());
    // A script may come without a points file, which gives an empty list and no error.
    EXPECT_TRUE(noPoints->points.empty());
    EXPECT_TRUE(scriptlets::readClassic(*other, "empty")->commands.empty());
    // A points file that exists must parse: its bad line fails the whole read even though the
    // commands are valid.
    EXPECT_EQ(scriptlets::readClassic(*other, "badpoints").error(), Error::BadSyntax);
    // The script itself is required, unlike its points.
    EXPECT_EQ(scriptlets::readClassic(*other, "missing").error(), Error::NotFound);
}

TEST_F(ScriptletArchive, EntryNamesLongerThanTheirBufferAreNoSpaceLeft)
{
    write({{"scriptlets\\" + std::string(97, 'a') + ".scr", testing::bytesOf("A()\n")}});
    // "scriptlets\" (11) + 97 + ".scr" (4) is 112 bytes: found.
    EXPECT_TRUE(scriptlets::readClassic(*other, std::string(97, 'a')).ok());
    // One more byte makes 113. The error is NoSpaceLeft and not NotFound, so a name that can't be
    // built is told apart from an entry that isn't there.
    EXPECT_EQ(scriptlets::readClassic(*other, std::string(98, 'a')).error(), Error::NoSpaceLeft);
}

} // namespace
} // namespace qm
