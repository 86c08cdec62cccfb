// Script error texts, the dropped-module warning and checker messages.
#include "script/values/script_error.h"

#include "platform/log.h"
#include "script/checker/messages.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <memory_resource>

namespace qm {
namespace {

TEST(ScriptError, TextIsFileLineMessage)
{
    const ScriptError error{"mods/quest.qms", "expected ;", 12};
    EXPECT_EQ(error.text(), "mods/quest.qms:12: expected ;");
    EXPECT_TRUE(ScriptError{}.empty());
    EXPECT_FALSE(error.empty());
}

TEST(ScriptError, FormatWritesTheTextAndOmitsAnEmptyFile)
{
    // Both ways of getting the text must agree, with a file name and without one.
    for (const ScriptError& error : {ScriptError{"mods/quest.qms", "expected ;", 12}, ScriptError{"", "boom", 0}}) {
        std::string written;
        StringWriter out(written);
        ASSERT_TRUE(error.format(out).ok());
        EXPECT_EQ(written, error.text());
    }
    // An empty file name leaves out the name alone; the colon and the line number stay, even when
    // the line is 0.
    EXPECT_EQ((ScriptError{"", "boom", 0}.text()), ":0: boom");
    // Four bytes cannot take even "a.qms", so the writer's error has to come back through format.
    char small[4];
    BufferWriter tooSmall(small);
    EXPECT_EQ((ScriptError{"a.qms", "long message", 1}.format(tooSmall).error()), Error::BufferTooSmall);
}

TEST(ScriptError, WarnParenNamesTheCode)
{
    // Collects the log's lines while it is in scope, so it must exist before the first warning.
    log::Capture capture;
    // At level 1 the warning is written and at level 0 it is held back, so of the two calls the
    // first one alone leaves a line.
    log::setLevel(1);
    log::warnParen(ScriptError{"a.qms", "no component Guard", 3}, Error::LinkError);
    log::setLevel(0);
    log::warnParen(ScriptError{"b.qms", "hidden", 4}, Error::LinkError);
    const std::vector<std::string> expected = {"warning: a.qms:3: no component Guard (LinkError)"};
    EXPECT_EQ(capture.lines(), expected);
}

TEST(ScriptError, CheckerMessages)
{
    std::pmr::monotonic_buffer_resource arena;
    EXPECT_EQ(*messages::hasNoParam(arena, "Guard", "range"), "Guard has no param range");
    EXPECT_EQ(*messages::noComponent(arena, "quest::Guard"), "no component quest::Guard");
    std::pmr::memory_resource& none = *std::pmr::null_memory_resource();
    EXPECT_EQ(messages::hasNoParam(none, "a", "b").error(), Error::OutOfMemory);
    // Even an empty name needs memory, because the fixed words in front of it are part of the
    // allocated text.
    EXPECT_EQ(messages::noComponent(none, "").error(), Error::OutOfMemory);
}

} // namespace
} // namespace qm
