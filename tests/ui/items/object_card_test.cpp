// The object card's portrait and display name, and the speaker's portrait:
// an actor's card first, then the speaker rows by prefix or whole name.
#include "core/world_harness.h"

#include "ui/assets/icon_cache.h"
#include "ui/items/object_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

class AskedIcons final : public ui::IconSource {
public:
    Result<TextureSet> load(const SafePath& path) override
    {
        asked.emplace_back(path.view());
        return Error::NotFound;
    }
    std::vector<std::string> asked;
};

TEST(ObjectCard, PortraitAndDisplayName)
{
    testing::WorldHarness harness;
    Class* painted = harness.makeClass("painted", {{"portrait", TypeKind::String}});
    Object* warden = harness.make("Warden", HostKind::Actor, painted);
    getVar<"portrait">(*warden)->value = Value::ofString("warden_face");
    Object* guard = harness.make("Guard", HostKind::Actor);
    EXPECT_EQ(ui::objectCard(harness.world, *warden).portrait, "warden_face");
    EXPECT_EQ(ui::objectCard(harness.world, *guard).portrait, "Guard");
    EXPECT_EQ(ui::objectCard(harness.world, *guard).displayName, "Guard");
    EXPECT_EQ(ui::objectCard(harness.world, *guard).row, nullptr);
}

TEST(ObjectCard, SpeakerPortrait)
{
    const std::vector<rows::SpeakerRow> speakers = {
        {"Guard", "guard_face", true}, {"Guardian", "never", false}, {"Old man", "old_face", false}};
    struct SpeakerCase {
        std::string_view what;
        std::string_view speaker;
        bool showing;
        std::vector<std::string> asked;
    };
    const std::vector<SpeakerCase> cases = {
        {"an actor's card", "warden", true, {"sprites/icons/warden_face.spr"}},
        {"a prefix row", "GUARD captain", true, {"sprites/icons/guard_face.spr"}},
        {"the first matching row wins", "guardian", true, {"sprites/icons/guard_face.spr"}},
        {"a whole-name row", "old MAN", true, {"sprites/icons/old_face.spr"}},
        {"a whole-name row needs the whole name", "Old manor", true, {}},
        {"no line shown", "warden", false, {}},
    };
    for (const SpeakerCase& c : cases) {
        testing::WorldHarness harness;
        rows::RulesRecord record;
        record.set<rows::SpeakerRow>(speakers);
        ASSERT_TRUE(harness.rules.publishLookup(rules::classicTables()).ok());
        harness.rules.publish(record);
        Class* painted = harness.makeClass("painted", {{"portrait", TypeKind::String}});
        Object* warden = harness.make("Warden", HostKind::Actor, painted);
        getVar<"portrait">(*warden)->value = Value::ofString("Warden_Face");
        harness.world.play.dialog.line.speaker = c.speaker;
        harness.world.play.dialog.line.showing = c.showing ? 1 : 0;
        AskedIcons source;
        ui::IconCache cache(source);
        EXPECT_EQ(ui::portraitIcon(cache, harness.world), nullptr) << c.what;
        EXPECT_EQ(source.asked, c.asked) << c.what;
    }
}

} // namespace
} // namespace qm
