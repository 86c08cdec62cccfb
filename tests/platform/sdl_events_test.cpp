/*
 * Sends events through the real queue and checks that the fields set before the push are the ones
 * read back. The tests share one video initialisation and one process-wide queue, so the queue is
 * emptied before each test and exact counts can be asserted. Most of the work is a round trip:
 * fill events, push them, drain the queue and compare by position. The rest covers the wait
 * timeout, key lookup by name and the state of an idle keyboard.
 */
#include "platform/sdl/events.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/subsystems.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qm::platform {
namespace {

class SdlEvents : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(initVideo().ok()) << lastError(); }
    static void TearDownTestSuite() { quitVideo(); }

    void SetUp() override
    {
        // Pumping first moves pending system events into the queue, so the loop below removes
        // those too and not just what an earlier test left.
        pumpEvents();
        Event stale;
        while (pollEvent(stale)) {
        }
    }

    // The events of the given types now in the queue, in order.
    static std::vector<Event> drain()
    {
        std::vector<Event> events;
        Event event;
        // Events that the wrapper reports as Other are dropped, since the system may add some of
        // its own and would upset the exact counts.
        while (pollEvent(event))
            if (event.type != EventType::Other) events.push_back(event);
        return events;
    }
};

TEST_F(SdlEvents, PushedPointerEventsKeepTheirFractions)
{
    Event motion;
    motion.type = EventType::MouseMotion;
    motion.windowId = 7;
    // The fractions used here are sums of powers of two, which a float holds exactly, so the test
    // can compare with == and still notice any rounding to whole pixels.
    motion.x = 12.25f;
    motion.y = 7.75f;
    motion.xrel = 1.5f;
    motion.yrel = -0.5f;
    Event down;
    down.type = EventType::MouseButtonDown;
    down.windowId = 7;
    down.x = 100.125f;
    down.y = 200.875f;
    down.button = mouse_button::kRight;
    down.clicks = 2;
    down.down = true;
    Event up = down;
    up.type = EventType::MouseButtonUp;
    up.down = false;
    Event wheel;
    wheel.type = EventType::MouseWheel;
    wheel.x = 3.5f;
    wheel.y = 4.5f;
    wheel.wheelY = -1.0f;
    for (const Event& e : {motion, down, up, wheel}) ASSERT_TRUE(pushEvent(e).ok());

    const std::vector<Event> got = drain();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].type, EventType::MouseMotion);
    EXPECT_EQ(got[0].windowId, 7u);
    EXPECT_EQ(got[0].x, 12.25f);
    EXPECT_EQ(got[0].y, 7.75f);
    EXPECT_EQ(got[0].xrel, 1.5f);
    EXPECT_EQ(got[0].yrel, -0.5f);
    EXPECT_EQ(got[1].type, EventType::MouseButtonDown);
    EXPECT_EQ(got[1].x, 100.125f);
    EXPECT_EQ(got[1].y, 200.875f);
    EXPECT_EQ(got[1].button, mouse_button::kRight);
    EXPECT_EQ(got[1].clicks, 2);
    EXPECT_TRUE(got[1].down);
    EXPECT_EQ(got[2].type, EventType::MouseButtonUp);
    EXPECT_FALSE(got[2].down);
    EXPECT_EQ(got[3].type, EventType::MouseWheel);
    EXPECT_EQ(got[3].wheelY, -1.0f);
    EXPECT_EQ(got[3].x, 3.5f);
}

TEST_F(SdlEvents, PushedKeyTextQuitAndWindowEventsComeBack)
{
    Event keyDown;
    keyDown.type = EventType::KeyDown;
    // Looked up by name here but compared with the constant after the round trip, so name lookup
    // and event translation have to agree.
    keyDown.key = keyFromName("Return");
    keyDown.scancode = 40;
    keyDown.mods = keymod::kLeftShift | keymod::kRightCtrl;
    keyDown.repeat = true;
    keyDown.down = true;
    Event keyUp = keyDown;
    keyUp.type = EventType::KeyUp;
    keyUp.down = false;
    keyUp.repeat = false;
    Event text;
    text.type = EventType::TextInput;
    // The é takes two bytes in UTF-8, so a text cut or converted byte by byte would not compare
    // equal.
    std::strcpy(text.text.data(), "hé");
    Event resized;
    resized.type = EventType::WindowResized;
    resized.windowId = 3;
    resized.data1 = 800;
    resized.data2 = 600;
    Event quit;
    quit.type = EventType::Quit;
    for (const Event& e : {keyDown, keyUp, text, resized, quit}) ASSERT_TRUE(pushEvent(e).ok());

    const std::vector<Event> got = drain();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].type, EventType::KeyDown);
    EXPECT_EQ(got[0].key, key::kReturn);
    EXPECT_EQ(got[0].scancode, 40);
    EXPECT_EQ(got[0].mods, keymod::kLeftShift | keymod::kRightCtrl);
    EXPECT_TRUE(got[0].repeat);
    EXPECT_TRUE(got[0].down);
    EXPECT_EQ(got[1].type, EventType::KeyUp);
    EXPECT_FALSE(got[1].down);
    EXPECT_EQ(got[2].type, EventType::TextInput);
    EXPECT_STREQ(got[2].text.data(), "hé");
    EXPECT_EQ(got[3].type, EventType::WindowResized);
    EXPECT_EQ(got[3].windowId, 3u);
    EXPECT_EQ(got[3].data1, 800);
    EXPECT_EQ(got[3].data2, 600);
    EXPECT_EQ(got[4].type, EventType::Quit);
}

TEST_F(SdlEvents, WaitingOnAnEmptyQueueTimesOut)
{
    Event event;
    // Relies on SetUp having emptied the queue; a leftover event would end the wait with true.
    EXPECT_FALSE(waitEvent(event, 1));
    Event quit;
    quit.type = EventType::Quit;
    ASSERT_TRUE(pushEvent(quit).ok());
    // The event is already queued, so the second is an upper bound and not a delay.
    ASSERT_TRUE(waitEvent(event, 1000));
    EXPECT_EQ(event.type, EventType::Quit);
}

TEST_F(SdlEvents, KeysByName)
{
    struct Case {
        const char* name;
        Keycode key;
    };
    // Letter case makes no difference: "a" and "A" give the same key. An empty or unknown name
    // gives kUnknown instead of an error.
    const Case cases[] = {
        {"Return", key::kReturn}, {"Escape", key::kEscape},      {"F2", key::kF2},
        {"a", key::letter('a')}, {"A", key::letter('a')},      {"`", key::kBackquote},
        {"Space", key::kSpace},   {"Keypad Enter", key::kKeypadEnter}, {"Up", key::kUp},
        {"", key::kUnknown},      {"no such key", key::kUnknown},
    };
    for (const Case& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
}

TEST_F(SdlEvents, NoKeysHeldOnAnIdleDisplay)
{
    EXPECT_FALSE(shiftHeld());
    EXPECT_EQ(modState() & keymod::kShift, 0);
    EXPECT_FALSE(scancodeHeld(scancode::kLeft));
    // 9999 lies past the end of SDL's key state table, so it must be answered as not held and not
    // used as an index.
    EXPECT_FALSE(scancodeHeld(9999));
}

} // namespace
} // namespace qm::platform
