// The rules loader: sources parsed or dropped, rows derived from blocks and
// read from module-level calls, every warning byte for byte, and publication.
#include "rules/table_dump.h"

#include "platform/log.h"
#include "rules/loading/loader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory_resource>

namespace qm {
namespace {

// Runs rules::load on small sources and checks both what it reports and what the RulesState holds
// afterwards. loadAll resets the state, switches project rules on, loads, and hands back the
// status with the captured log lines; dumpState turns the published tables into text that can be
// compared whole. A state passed to loadAll twice shows what one load leaves for the next. The
// last test swaps the default memory resource around a reset, so that the load itself runs out of
// memory.
const std::filesystem::path loaderGoldenFolder = std::filesystem::path(QM_TEST_SOURCE_DIR) / "golden";

struct LoadedSources {
    Status status;
    std::vector<std::string> warnings;
};

// The capture opens before the reset, so lines logged by any of the four steps are returned. The
// reset must come before the load, since tests call this repeatedly on one state.
LoadedSources loadAll(rules::RulesState& state, std::initializer_list<rules::Source> sources)
{
    log::Capture capture;
    state.resetToClassic();
    state.setProjectRules(true);
    const Status status = rules::load(state, std::vector<rules::Source>(sources));
    return {status, capture.lines()};
}

std::string dumpState(rules::RulesState& state)
{
    return testing::dumpTables(state.lookupTables(), state.current());
}

constexpr std::string_view kRows = R"(Canvas(width = 800, height = 600);
HealBonus(healer = "Medic", pct = 10);
Setting(name = "grid_mode", float = 1.9);
UiText(id = 1, text = "x");
FxAs(weapon = "w");
Blood(count = 2);
KillIcon(fighter = "enemies::soldier", icon = "crown");
popupcolors(miss = [1, 2, 3]);
PopupColors(miss = [1, 2, 3], hp_loss = [1, 2]);
HealBonus(healer = "medic", walk = 2);
)";

// Each weapon covers one class case. The sword's class is the number 3, which WeaponClass refuses
// as a name. The knife (recharge 3) differs from the dagger (recharge 2) and is reported; the dirk
// equals the knife, the row then in force, and is not.
constexpr std::string_view kBlocks = R"(module enemies {
    fighter soldier {
        report_icon = "skull";
        strikes = [3];
        bonus = HealBonus(walk = 1);
    }
    fighter archer { report_icon = "bow"; }
    level harbour { music = "theme"; }
}
game main { blood = Blood(count = 4); other = Motion(gravity = 650.5); }
weapon sword { class = 3; class_rules = WeaponClass(effect = "sleep"); flame = Flame(add = 2); }
action open_door { label = "Open"; }
weapon dagger { class = "blade"; class_rules = WeaponClass(recharge = 2, kind = decoy); }
weapon knife { class = "blade"; class_rules = WeaponClass(recharge = 3); }
weapon dirk { class = "blade"; class_rules = WeaponClass(recharge = 3); }
)";

TEST(RulesLoader, ThreeSourcesPublishTheRecordedTables)
{
    rules::RulesState state;
    const LoadedSources loaded = loadAll(state, {{"broken.qms", "Canvas(width = 1"}, {"rows.qms", kRows}, {"blocks.qms", kBlocks}});
    ASSERT_TRUE(loaded.status.ok());
    EXPECT_EQ(loaded.warnings,
              (std::vector<std::string>{
                  "warning: rules broken.qms:1: expected )",
                  "warning: rules blocks.qms:11: weapon sword: WeaponClass: expected a string",
                  "warning: rules blocks.qms:14: weapon knife: class_rules differs from another block's of its class "
                  "(the later one is in force)",
                  "warning: fighter soldier: strikes: expected MonsterAttack(\xE2\x80\xA6)",
                  "warning: rules blocks.qms:2: fighter soldier: HealBonus: a field without a default is missing",
                  "warning: rules rows.qms:5: FxAs: no such row in Quillmoor (the weapon's effects_from, flash_from, "
                  "launch_from, hit_from, hit_sound)",
                  "warning: rules rows.qms:6: Blood: unknown table",
                  "warning: rules rows.qms:8: popupcolors: unknown table",
                  "warning: rules rows.qms:9: PopupColors: wrong number of list items",
              }));
    // The broken source takes no place among the scripts, so rows.qms moves up to index 0.
    ASSERT_EQ(state.scripts().size(), 2u);
    EXPECT_EQ(state.scripts()[0].name, "rows.qms");
    EXPECT_EQ(state.scripts()[1].text, kBlocks);
    EXPECT_TRUE(state.isCurrent());
    EXPECT_EQ(state.style().canvas.width, 800);
    // The setting was given as float = 1.9; reading it as an integer drops the fraction.
    EXPECT_EQ(tunables::readInt(state.tunables(), "grid_mode", 0), 1);
    // The count comes from the game block's blood field; the module-level Blood(count = 2) was
    // refused.
    EXPECT_EQ(tunables::readIntLow32(state.tunables(), "blood_particle_count", 0), 4);

    const std::string printed = dumpState(state);
    const std::filesystem::path golden = loaderGoldenFolder / "three_sources.txt";
    // Only the exact value "1" rewrites the golden file, and it does so before the comparison
    // reads it. An unset variable gives null, which is tested before the string is built.
    if (const char* update = std::getenv("QM_UPDATE_GOLDEN"); update && std::string(update) == "1")
        testing::writeFileText(golden.string(), printed);
    EXPECT_EQ(printed, testing::readFileText(golden.string()));
}

TEST(RulesLoader, NoSourcesOrOnlyBrokenOnesPublishEmptyTables)
{
    rules::RulesState state;
    for (const auto& sources : {std::vector<rules::Source>{}, std::vector<rules::Source>{{"x.qms", "fighter {"}}}) {
        state.resetToClassic();
        state.setProjectRules(true);
        log::Capture capture;
        ASSERT_TRUE(rules::load(state, sources).ok());
        EXPECT_TRUE(state.isCurrent());
        EXPECT_TRUE(state.scripts().empty());
        EXPECT_EQ(dumpState(state), "");
        // One warning for each source that fails to parse: 0 for the empty list, 1 for the
        // unclosed fighter block.
        EXPECT_EQ(capture.lines().size(), sources.size());
    }
}

TEST(RulesLoader, ClassRowsThatDifferAreReported)
{
    rules::RulesState state;
    const LoadedSources loaded = loadAll(state, {{"w.qms", R"(
weapon sword { class = 3; class_rules = WeaponClass(effect = "sleep"); }
weapon axe { class = 3; class_rules = WeaponClass(effect = "sleep"); }
weapon club { class = 3; class_rules = WeaponClass(effect = "burn"); }
fighter a { battle_class = x; class_ai = AiProfile(plan = 1); }
fighter b { battle_class = "x"; class_ai = AiProfile(plan = 1); }
)"}});
    ASSERT_TRUE(loaded.status.ok());
    // Filtered, because a numeric class also draws warnings of another sort.
    std::vector<std::string> differ;
    for (const std::string& line : loaded.warnings)
        if (line.find("differs") != std::string::npos) differ.push_back(line);
    EXPECT_EQ(differ, (std::vector<std::string>{"warning: rules w.qms:4: weapon club: class_rules differs from another "
                                                "block's of its class (the later one is in force)"}));
}

TEST(RulesLoader, ALaterLoadStartsFromEmptyTables)
{
    rules::RulesState state;
    ASSERT_TRUE(loadAll(state, {{"a.qms", "Canvas(width = 1); Setting(name = \"a\", int = 1);"}}).status.ok());
    ASSERT_TRUE(loadAll(state, {{"b.qms", "HealBonus(healer = 1, pct = 2);"}}).status.ok());
    // A numeric healer is kept as an id with an empty name, hence ""#1.
    EXPECT_EQ(dumpState(state), "HealBonus:\n  [\"\"#1] pct=2 hit=0 damage=0 walk=0\n");
    EXPECT_EQ(state.style().canvas.width, 640);
    EXPECT_EQ(tunables::readIntLow32(state.tunables(), "a", 0), 1);  // no Setting rows: the tunables stay
}

// Runs out after a budget, as the arena's upstream.
class LimitedResource final : public std::pmr::memory_resource {
public:
    explicit LimitedResource(size_t budget) : budget_(budget) {}

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        // Checked before subtracting, so the unsigned budget cannot wrap and a refused request
        // leaves it as it was.
        if (bytes > budget_) throw std::bad_alloc();
        budget_ -= bytes;
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    // Freed bytes are not credited back: the budget limits the total handed out, not what is in
    // use.
    void do_deallocate(void* p, size_t bytes, size_t alignment) override
    {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
    size_t budget_;
};

TEST(RulesLoader, OutOfMemoryEndsTheLoadAndKeepsWhatWasPublished)
{
    LimitedResource limited(64);  // outlives the state, whose arena draws on it
    rules::RulesState state;
    ASSERT_TRUE(loadAll(state, {{"a.qms", "Canvas(width = 1);"}}).status.ok());
    const uint32_t version = state.version();
    std::pmr::memory_resource* const saved = std::pmr::set_default_resource(&limited);
    state.resetToClassic();  // the new arena draws on the limited resource
    // Restored at once, so that the test's own strings and vectors do not draw on the 64 bytes.
    std::pmr::set_default_resource(saved);
    state.setProjectRules(true);
    const std::string big = "Canvas(width = 2);\n" + std::string(100000, ' ');
    const std::vector<rules::Source> sources = {{"b.qms", big}};
    const Status status = rules::load(state, sources);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), Error::OutOfMemory);
    // One step covers the reset, the switch and the failed load together.
    EXPECT_EQ(state.version(), version + 1);
    EXPECT_FALSE(state.isCurrent());
    // The reset's 640 stands: neither the 1 of the first load nor the 2 of the failed one.
    EXPECT_EQ(state.style().canvas.width, 640);
}

} // namespace
} // namespace qm
