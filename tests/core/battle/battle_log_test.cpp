/*
 * Checks the battle log from the text of single lines up to a real file. The line functions take a
 * writer pointer, so the same calls can fill a string, go through the buffered log or, with a null
 * pointer, do nothing. The buffered log owns a sink and holds bytes back until it is full, flushed
 * or destroyed, so the tests bring about one of these moments before they look at the output.
 */
#include "core/battle/battle_log.h"

#include "platform/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qm {
namespace {

TEST(BattleLog, WritesItsLinesWithNamesEscaped)
{
    struct Row {
        std::string_view label;
        std::function<void(TextWriter*)> write;
        std::string_view line;
    };
    // Control bytes come out as a backslash, x and two capital hex digits. A newline inside a name
    // becomes \x0A, so a name cannot split its line in two.
    const Row rows[] = {
        {"a raised walk range", [](TextWriter* log) { battleLog::write(log, {"WalkRange", "hero1", 5, 7}); },
         "  WalkRange hero1: 5 -> 7\n"},
        {"a negative damage", [](TextWriter* log) { battleLog::write(log, {"OnDamage", "m1", 12, -3}); },
         "  OnDamage m1: 12 -> -3\n"},
        {"control bytes of a name", [](TextWriter* log) { battleLog::write(log, {"WalkRange", "a\x01\n", 1, 2}); },
         "  WalkRange a\\x01\\x0A: 1 -> 2\n"},
        {"a push", [](TextWriter* log) { battleLog::writePush(log, 2, "hero1", "barrel\x7f"); },
         "turn 2: hero1 pushes barrel\\x7F\n"},
        {"a medicine", [](TextWriter* log) { battleLog::writeMedicine(log, 3, "hero1", "hero2", "medkit", "heal", 30, 15); },
         "turn 3: hero1 gives hero2 medkit: heal +30+15\n"},
    };
    for (const Row& row : rows) {
        std::string out;
        StringWriter writer(out);
        row.write(&writer);
        EXPECT_EQ(out, row.line) << row.label;
        row.write(nullptr);  // without a log nothing happens
    }
}

// Takes bytes until told to fail.
class FlakySink final : public battleLog::LogSink {
public:
    // The sink keeps references, and the log owns the sink, so the string and the flag must
    // outlive the log. The test declares them before it for that reason.
    explicit FlakySink(std::string& out, bool& failing) : out_(out), failing_(failing) {}
    bool put(std::string_view bytes) override
    {
        // Refused bytes are not kept, so the string shows exactly what was accepted.
        if (failing_) return false;
        out_ += bytes;
        return true;
    }

private:
    std::string& out_;
    bool& failing_;
};

TEST(BattleLog, AFailedDrainLosesTheRestOfThatLineOnly)
{
    std::string out;
    bool failing = false;
    battleLog::BufferedLog log(std::make_unique<FlakySink>(out, failing));
    // Four bytes of room remain, too few for the nine bytes of "abcdefgh" and its newline, so the
    // next write has to drain the buffer while the sink refuses.
    const std::string filler(battleLog::BufferedLog::kCapacity - 4, 'x');
    ASSERT_TRUE(log.write(filler).ok());
    EXPECT_TRUE(out.empty()) << "buffered until full";
    failing = true;
    // The write still reports success although the sink failed.
    ASSERT_TRUE(log.write("abcdefgh\nnext\n").ok()) << "the battle goes on";
    failing = false;
    log.flush();
    // The filler and the whole line it ran into are gone; logging picks up again right after that
    // line's newline.
    EXPECT_EQ(out, "next\n");
    ASSERT_TRUE(log.write("more\n").ok());
    log.flush();
    EXPECT_EQ(out, "next\nmore\n");
}

TEST(BattleLog, FileIsTruncatedAndAMissingFolderWarnsOnce)
{
    testing::TempDir dir;
    const std::string path = dir.file("b.log");
    {
        // The inner scope closes the old file before the log opens the same path.
        std::ofstream old(path);
        old << "old contents\n";
    }
    {
        // The log goes out of scope before the file is read, which writes out the buffered line.
        std::unique_ptr<battleLog::BufferedLog> log = battleLog::openFile(path);
        ASSERT_NE(log, nullptr);
        battleLog::write(log.get(), {"WalkRange", "hero1", 5, 7});
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "  WalkRange hero1: 5 -> 7\n");

    log::Capture capture;
    const std::string missing = dir.file("missing/b.log");
    // The null result can be passed straight to the line functions, which accept it. Comparing the
    // whole captured text proves there was one warning and no more.
    EXPECT_EQ(battleLog::openFile(missing), nullptr);
    EXPECT_EQ(capture.text(), "warning: battle log " + missing + ": FileNotFound\n");
}

} // namespace
} // namespace qm
