/*
 * Checks that message boxes go to an installed hook, using one that records each box in a shared
 * list instead of showing it.
 */
#include "platform/sdl/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::platform {
namespace {

struct ShownBox {
    MessageBoxKind kind;
    std::string title;
    std::string text;
};
std::vector<ShownBox> shownBoxes;

bool recordBox(MessageBoxKind kind, std::string_view title, std::string_view text)
{
    // Copied into strings, as the views need not outlive the call.
    shownBoxes.push_back({kind, std::string(title), std::string(text)});
    return true;
}

TEST(SdlMessageBox, GoesThroughTheReplaceableHook)
{
    shownBoxes.clear();
    const MessageBoxHook previous = setMessageBoxHook(&recordBox);
    EXPECT_TRUE(showSimpleMessageBox(MessageBoxKind::Error, "Quillmoor", "needs a newer engine"));
    // Setting a hook returns the one it replaces, so this line both restores the old hook and
    // proves ours was installed.
    EXPECT_EQ(setMessageBoxHook(previous), &recordBox);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].kind, MessageBoxKind::Error);
    EXPECT_EQ(shownBoxes[0].title, "Quillmoor");
    EXPECT_EQ(shownBoxes[0].text, "needs a newer engine");
}

} // namespace
} // namespace qm::platform
