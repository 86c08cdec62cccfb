// The runtime's subscription list: dropping the subscriptions of detached
// components whatever way they left their owner (and only when one could
// have), and finding an event's subscriptions in list order after changes.
#include "script/runtime/runtime_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::subscriptionListTest {
namespace {

using testing::ScriptHarness;

// The handler must be called OnAlarm, because both tests subscribe by that name; the calls of
// subscribe are asserted to succeed.
constexpr std::string_view kModule = "component Probe for fighter {\n"
                                     "    fn OnAlarm(n) { return n; }\n"
                                     "}\n";

// The components whose subscriptions are left, by name, in list order.
std::string left(const SubscriptionList& list)
{
    // Each name is followed by a semicolon, so the text shows order, count and an empty list at
    // once: two subscriptions give "probe;other;", one gives "probe;", none gives "".
    std::string names;
    for (const Subscription& subscription : list) names += std::string(subscription.component->name) + ";";
    return names;
}

// Each row gets a harness of its own, so a change that damages the ownership links cannot leak
// into the next row. The list is dropped once before the row's change and once after it, and the
// names left are compared both times.
TEST(SubscriptionList, DropsWhatLeftItsOwnerSinceTheLastDrop)
{
    struct Row {
        std::string_view name;
        // A plain function pointer, so the row's lambda can capture nothing and gets the objects
        // it changes as parameters. The harness's own host and probe are reached through the first
        // one.
        void (*change)(ScriptHarness&, Object& other, Object& ghost);
        std::string_view left;
    };
    const Row rows[] = {
        {"nothing changed", [](ScriptHarness&, Object&, Object&) {}, "probe;other;"},
        {"removed from its owner's components",
         [](ScriptHarness& script, Object& other, Object&) {
             script.host->components.retainIf([&](const Object* component) { return component != &other; });
         },
         "probe;"},
        {"its owner set to an object that does not hold it",
         [](ScriptHarness& script, Object&, Object& ghost) { script.probe->owner = &ghost; }, "other;"},
        {"another component attached elsewhere",
         [](ScriptHarness& script, Object&, Object& ghost) {
             (void)script.attachComponent(ghost, "Probe", "haunting");
         },
         "probe;other;"},
        {"removed and attached again before the drop",
         [](ScriptHarness& script, Object& other, Object&) {
             script.host->components.retainIf([&](const Object* component) { return component != &other; });
             (void)script.host->attach(script.runtime.worldArena(), other);
         },
         "probe;other;"},
    };
    for (const Row& row : rows) {
        ScriptHarness script;
        ASSERT_TRUE(script.load(kModule)) << script.loadError;
        // Both components hang on the same host, and probe subscribes first, which is why the
        // unchanged list reads "probe;other;".
        Object* const other = script.attachComponent(*script.host, "Probe", "other");
        Object* const ghost = script.addObject("ghost");
        ASSERT_TRUE(script.runtime.subscribe(*script.probe, "alarm", "OnAlarm"));
        ASSERT_TRUE(script.runtime.subscribe(*other, "alarm", "OnAlarm"));
        SubscriptionList& list = script.runtime.subscriptions;
        // This first drop deals with whatever the setup's own attachments left to check. The
        // second drop then has to notice the row's change by itself; without this call, a drop
        // that misses a later change could still pass.
        list.dropDetached();
        ASSERT_EQ(left(list), "probe;other;") << row.name;
        row.change(script, *other, *ghost);
        list.dropDetached();
        EXPECT_EQ(left(list), row.left) << row.name;
    }
}

TEST(SubscriptionList, FindsAnEventsSubscriptionsInListOrderAfterChanges)
{
    ScriptHarness script;
    ASSERT_TRUE(script.load(kModule)) << script.loadError;
    std::vector<Object*> components{script.probe};
    // With the harness's probe in front, components holds six entries, at indexes 0 to 5.
    for (int i = 0; i < 5; ++i)
        components.push_back(script.attachComponent(*script.host, "Probe", "probe" + std::to_string(i)));
    // Even indexes subscribe to "alarm" and odd ones to "Alarm", so the two events alternate in
    // the list. They differ in case alone and must still be told apart.
    for (size_t i = 0; i < components.size(); ++i)
        ASSERT_TRUE(script.runtime.subscribe(*components[i], i % 2 == 0 ? "alarm" : "Alarm", "OnAlarm"));
    SubscriptionList& list = script.runtime.subscriptions;
    // Copies the positions out of the returned span, so the comparison does not depend on storage
    // the list may reuse. A failed lookup is reported here and gives an empty vector.
    const auto positions = [&](std::string_view event) {
        std::vector<uint32_t> found;
        const Result<std::span<const uint32_t>> looked = list.positionsOf(event);
        EXPECT_TRUE(looked);
        if (looked) found.assign(looked->begin(), looked->end());
        return found;
    };
    EXPECT_EQ(positions("alarm"), (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(positions("Alarm"), (std::vector<uint32_t>{1, 3, 5}));
    // An event nobody subscribed to is a successful lookup with no positions, not an error.
    EXPECT_TRUE(positions("bell").empty());
    // Taking out position 2 moves everything behind it down by one: 4 becomes 3 for "alarm", while
    // 3 and 5 become 2 and 4 for "Alarm". Positions found before the change are therefore stale.
    list.retainIf([&](const Subscription& subscription) { return subscription.component != components[2]; });
    EXPECT_EQ(positions("alarm"), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(positions("Alarm"), (std::vector<uint32_t>{1, 2, 4}));
    // Five subscriptions are left, so the new one lands at the end, at position 5, and not in its
    // old place.
    ASSERT_TRUE(script.runtime.subscribe(*components[2], "alarm", "OnAlarm"));
    EXPECT_EQ(positions("alarm"), (std::vector<uint32_t>{0, 3, 5}));
    for (const uint32_t position : positions("alarm")) EXPECT_EQ(list[position].event, "alarm");
}

} // namespace
} // namespace qm::subscriptionListTest
