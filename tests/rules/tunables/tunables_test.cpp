// Tunables: the table, the typed reads, Setting refills, families, and the
// Adjust and IntSum values worked out against the table.
#include "rules/rules_harness.h"

#include "platform/log.h"
#include "rules/rows/adjust.h"
#include "rules/rows/row_kinds.h"
#include "rules/lookups/rules_state.h"
#include "rules/loading/setting_family.h"
#include "rules/rows/setting_row.h"
#include "rules/tunables/kept_read.h"
#include "rules/tunables/setting_tables.h"

#include <cmath>
#include <limits>
#include <string>

namespace qm {
namespace {

using rows::ValueError;
using testing::RowCalls;
using tunables::Rgb;
using tunables::TunableTable;

// Publishes the Setting rows of the text as a project's rules would.
void publishSettings(rules::RulesState& state, RowCalls& calls)
{
    rows::RowStore store(calls.arena);
    for (const CallExpr* call : calls.calls) {
        rows::ReadContext context{calls.arena};
        // A refused row ends this helper, not the calling test; the printed number is the
        // ValueError of the row.
        ASSERT_TRUE(store.addLookupRow(*call, context).ok()) << static_cast<int>(context.code);
    }
    state.setProjectRules(true);
    ASSERT_TRUE(state.publishLookup(store.lookupTables()).ok());
}

TEST(Tunables, SettingRowsBecomeEntriesByKind)
{
    // Eight rows leave five entries. A row with a weapon makes none, whether the weapon is a name
    // or a number, and neither does a row without a value.
    RowCalls calls(R"(
        Setting(name = "gravity", float = 900);
        Setting(name = "grid_color", int = 5);
        Setting(name = "both", int = 1, float = 2.0);
        Setting(name = "armed", weapon = "sword", int = 3);
        Setting(name = "armed_id", weapon = 4, int = 3);
        Setting(name = "col", rgba = [1, 2, 3]);
        Setting(name = "none");
        Setting(name = "big", float = 3e9);
    )");
    rules::RulesState state;
    publishSettings(state, calls);
    TunableTable& table = state.tunables();
    EXPECT_EQ(tunables::readFloat(table, "gravity", 1.0f), 900.0f);
    EXPECT_EQ(tunables::readIntLow32(table, "gravity", 1), 900);
    // The entry exists but is an int, and an int is not read as a colour, so the caller's fallback
    // comes back.
    EXPECT_EQ(tunables::readColour(table, "grid_color", Rgb{32, 48, 32}), (Rgb{32, 48, 32}));
    // With both given, the int is taken; the float would have read as 2.
    EXPECT_EQ(tunables::readIntLow32(table, "both", 0), 1);
    EXPECT_FALSE(table.find("armed").has_value());
    EXPECT_FALSE(table.find("armed_id").has_value());
    EXPECT_EQ(tunables::readColour(table, "col", Rgb{}), (Rgb{1, 2, 3}));
    EXPECT_FALSE(table.find("none").has_value());
    // The low 32 bits are taken as a signed number: 3,000,000,000 - 4,294,967,296 =
    // -1,294,967,296. The wide read below gives the full value.
    EXPECT_EQ(tunables::readIntLow32(table, "big", 0), -1'294'967'296);
    EXPECT_EQ(tunables::readInt(table, "big", 0), 3'000'000'000);
    EXPECT_EQ(table.size(), 5u);
}

TEST(Tunables, ARefillReplacesEverythingAndNoSettingsLeaveTheTable)
{
    rules::RulesState state;
    RowCalls first("Setting(name = \"a\", int = 1); Setting(name = \"b\", int = 2);");
    publishSettings(state, first);
    RowCalls second("Setting(name = \"b\", int = 3);");
    publishSettings(state, second);
    // The second text does not name a, so it goes with the refill and is not carried over from the
    // first.
    EXPECT_FALSE(state.tunables().find("a").has_value());
    EXPECT_EQ(tunables::readIntLow32(state.tunables(), "b", 0), 3);
    // Rules without a single Setting row do not count as an empty refill: b keeps the 3 from the
    // publish before.
    RowCalls none("HealBonus(healer = 1, pct = 1);");
    publishSettings(state, none);
    EXPECT_EQ(tunables::readIntLow32(state.tunables(), "b", 0), 3);
}

TEST(Tunables, TheTableGrowsAndTracksUseOnlyWhenAsked)
{
    TunableTable table;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(table.put("n" + std::to_string(i), tunables::Value::ofInt(i)).ok());
    // Putting a name that is already there changes its value in place, so the size stays at 1000.
    ASSERT_TRUE(table.put("n7", tunables::Value::ofInt(-7)).ok());
    EXPECT_EQ(table.size(), 1000u);
    EXPECT_EQ(tunables::readIntLow32(table, "n999", 0), 999);
    EXPECT_EQ(tunables::readIntLow32(table, "n7", 0), -7);
    // Names are matched by case, so N7 is absent and gives the fallback 5.
    EXPECT_EQ(tunables::readIntLow32(table, "N7", 5), 5);
    // The reads above came before tracking was on and left no trace.
    EXPECT_TRUE(table.usedNames().empty());
    table.setTracking(true);
    (void)tunables::readIntLow32(table, "n1", 0);
    (void)tunables::readIntLow32(table, "absent", 0);
    // A name that was asked for but is not in the table is noted too, hence two.
    EXPECT_EQ(table.usedNames().size(), 2u);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(table.find("n1").has_value());
    // A cleared table can be filled again, and a name may return as another kind: n1 was an int
    // before.
    ASSERT_TRUE(table.put("n1", tunables::Value::ofFloat(2.5f)).ok());
    EXPECT_EQ(tunables::readFloat(table, "n1", 0), 2.5f);
}

TEST(Tunables, TypedReadsOfEveryKind)
{
    TunableTable table;
    ASSERT_TRUE(table.put("i", tunables::Value::ofInt(-3)).ok());
    ASSERT_TRUE(table.put("f", tunables::Value::ofFloat(-2.75f)).ok());
    ASSERT_TRUE(table.put("c", tunables::Value::ofColour(9, 8, 7)).ok());
    ASSERT_TRUE(table.put("nan", tunables::Value::ofFloat(std::numeric_limits<float>::quiet_NaN())).ok());
    ASSERT_TRUE(table.put("huge", tunables::Value::ofFloat(1e19f)).ok());
    // Cuts toward zero: -2.75 gives -2, where rounding down would give -3.
    EXPECT_EQ(tunables::readIntLow32(table, "f", 0), -2);
    EXPECT_EQ(tunables::readIntLow32(table, "c", 11), 11);
    // The entry is there and is a number kind, so the fallback 11 is not used; a value that no
    // integer can hold reads as 0.
    EXPECT_EQ(tunables::readIntLow32(table, "nan", 11), 0);
    // 1e19 lies above the largest signed 64-bit integer, about 9.22e18, so it gives 0 like the
    // NaN.
    EXPECT_EQ(tunables::readIntLow32(table, "huge", 11), 0);
    EXPECT_EQ(tunables::readFloat(table, "i", 0), -3.0f);
    // Colours have no number reading, and numbers no colour reading; both ways the fallback is
    // returned.
    EXPECT_EQ(tunables::readFloat(table, "c", 0.5f), 0.5f);
    EXPECT_EQ(tunables::readColour(table, "i", Rgb{1, 1, 1}), (Rgb{1, 1, 1}));
    EXPECT_EQ(tunables::readColour(table, "c", Rgb{}), (Rgb{9, 8, 7}));
}

TEST(Tunables, KeptReadsFollowEveryChangeOfTheTableAndTheName)
{
    TunableTable table;
    ASSERT_TRUE(table.put("explosion_scale", tunables::Value::ofFloat(800.0f)).ok());
    ASSERT_TRUE(table.put("shot_light_color", tunables::Value::ofColour(1, 2, 3)).ok());
    tunables::KeptRead kept;
    EXPECT_EQ(kept.readFloat(table, "explosion_scale", 1000.0f), 800.0f);
    // The same read again may be answered from what was kept, and must give the same value.
    EXPECT_EQ(kept.readFloat(table, "explosion_scale", 1000.0f), 800.0f);
    // A put after a kept read must make the kept value stale, even though name and table are the
    // same and only the entry's kind and value differ.
    ASSERT_TRUE(table.put("explosion_scale", tunables::Value::ofInt(3)).ok());
    EXPECT_EQ(kept.readFloat(table, "explosion_scale", 1000.0f), 3.0f);
    // Another name of the same length and first bytes, and a name read from
    // another buffer with the same bytes.
    EXPECT_EQ(kept.readFloat(table, "explosion_scalf", 7.0f), 7.0f);
    std::string copied = "explosion_scale";
    EXPECT_EQ(kept.readFloat(table, copied, 1000.0f), 3.0f);
    // Changes the name inside the same buffer. Matching the kept name by address would still
    // answer 3; matching by bytes finds no such entry and gives the fallback.
    copied[0] = 'X';
    EXPECT_EQ(kept.readFloat(table, copied, 1000.0f), 1000.0f);
    EXPECT_EQ(kept.readColour(table, "shot_light_color", Rgb{}), (Rgb{1, 2, 3}));
    // The name is a prefix of the one just read, so the length has to be part of the match.
    EXPECT_EQ(kept.readColour(table, "shot", Rgb{4, 4, 4}), (Rgb{4, 4, 4}));
    // An equal table elsewhere, then the first one cleared.
    TunableTable other;
    ASSERT_TRUE(other.put("shot_light_color", tunables::Value::ofColour(5, 6, 7)).ok());
    EXPECT_EQ(kept.readColour(table, "shot_light_color", Rgb{}), (Rgb{1, 2, 3}));
    // The name was read from the first table a moment ago. The table belongs to what is kept, or
    // this would answer 1, 2, 3.
    EXPECT_EQ(kept.readColour(other, "shot_light_color", Rgb{}), (Rgb{5, 6, 7}));
    // Clearing counts as a change just as a put does.
    other.clear();
    EXPECT_EQ(kept.readColour(other, "shot_light_color", Rgb{9, 9, 9}), (Rgb{9, 9, 9}));
    // With tracking on every read is noted, kept or not.
    table.setTracking(true);
    EXPECT_EQ(kept.readFloat(table, "explosion_scale", 0.0f), 3.0f);
    EXPECT_EQ(kept.readFloat(table, "explosion_scale", 0.0f), 3.0f);
    // Two reads leave the name noted once.
    EXPECT_EQ(table.usedNames().count("explosion_scale"), 1u);
    // A name longer than is kept is looked up every time.
    const std::string longName(60, 'n');
    ASSERT_TRUE(table.put(longName, tunables::Value::ofFloat(1.5f)).ok());
    // Tracking goes off again, so the long name is read under the same terms as the names at the
    // start of the test.
    table.setTracking(false);
    EXPECT_EQ(kept.readFloat(table, longName, 0.0f), 1.5f);
    // If the first read of the long name had been kept by a shortened name or without its change,
    // 1.5 would come back here.
    ASSERT_TRUE(table.put(longName, tunables::Value::ofFloat(2.5f)).ok());
    EXPECT_EQ(kept.readFloat(table, longName, 0.0f), 2.5f);
}

TEST(Tunables, RgbValues)
{
    struct Case {
        std::string_view value;
        ValueError code;  // NotAValue: accepted
    };
    // A colour is a list of exactly three integers from 0 to 255, written with brackets or as
    // List(...). Out of range is refused, not clamped, and 1.0 is refused although it is a whole
    // number.
    const Case cases[] = {
        {"[1, 2, 3]", ValueError::NotAValue},   {"List(0, 255, 0)", ValueError::NotAValue},
        {"[256, 0, 0]", ValueError::OutOfRange}, {"[-1, 0, 0]", ValueError::OutOfRange},
        {"[1, 2]", ValueError::ListLength},     {"\"red\"", ValueError::ExpectedList},
        {"[1.0, 2, 3]", ValueError::ExpectedNumber},
    };
    for (const Case& c : cases) {
        RowCalls calls("Probe(v = " + std::string(c.value) + ");");
        // A new context for each case, so that the code of an earlier refusal cannot pass for this
        // one's.
        rows::ReadContext context{calls.arena};
        const Result<Rgb> read = rows::readRgb(calls.value(0), context);
        EXPECT_EQ(read.ok(), c.code == ValueError::NotAValue) << c.value;
        if (!read.ok()) {
            EXPECT_EQ(context.code, c.code) << c.value;
        }
    }
}

TEST(Tunables, AdjustValues)
{
    TunableTable table;
    struct Case {
        std::string_view call;
        bool tunableSet;
        float expected;
    };
    // The base is the tunable if set, else d. int cuts it before the division, trunc cuts the
    // result after it: with d = 1 and div = 2, int leaves 1 / 2 = 0.5, and trunc turns that into
    // 0. Sums add their items, which may be calls themselves: 2 + 1 + 3 / 2 = 4.5.
    const Case cases[] = {
        {"A(adj = \"teff_height\", d = 1, div = 2, int = true)", true, 325.0f},
        {"A(adj = \"teff_height\", d = 1, div = 2, int = true)", false, 0.5f},
        {"A(adj = \"teff_height\", d = 1, div = 2, int = true, trunc = 1)", false, 0.0f},
        {"A(d = 2, sum = [1, B(d = 3, div = 2)])", false, 4.5f},
        {"A(adj = \"teff_height\", d = 7.9, int = 1)", false, 7.0f},
        {"A(adj = \"teff_height\", d = 1)", true, 650.0f},
    };
    for (const Case& c : cases) {
        // The cases share one table, and a 650 left by an earlier one would hide the d that an
        // unset case expects.
        table.clear();
        if (c.tunableSet) {
            ASSERT_TRUE(table.put("teff_height", tunables::Value::ofInt(650)).ok());
        }
        RowCalls calls(std::string(c.call) + ";");
        rows::ReadContext context{calls.arena};
        const Result<tunables::Adjust> adjust = rows::readAdjust(calls[0], context);
        ASSERT_TRUE(adjust.ok()) << c.call << " code " << static_cast<int>(context.code);
        EXPECT_EQ(tunables::adjustFloat(table, *adjust), c.expected) << c.call;
    }
    // d is required even beside adj, since it is the value used when the tunable is absent.
    // Unknown fields and wrong kinds are refused with their own codes and not skipped.
    const std::pair<std::string_view, ValueError> refused[] = {
        {"A(1)", ValueError::Positional},
        {"A()", ValueError::MissingField},
        {"A(adj = \"x\")", ValueError::MissingField},
        {"A(d = 1, e = 2)", ValueError::UnknownField},
        {"A(d = 1, sum = 3)", ValueError::ExpectedList},
        {"A(d = \"1\")", ValueError::ExpectedNumber},
        {"A(d = 1, adj = 3)", ValueError::ExpectedString},
    };
    for (const auto& [call, code] : refused) {
        RowCalls calls(std::string(call) + ";");
        rows::ReadContext context{calls.arena};
        EXPECT_FALSE(rows::readAdjust(calls[0], context).ok()) << call;
        EXPECT_EQ(context.code, code) << call;
    }
}

// Made values never pass the parser: a hand-built nest of sums deeper than its limit.
TEST(Tunables, NestedAdjustSumsStopAtTheParsersDepth)
{
    std::pmr::monotonic_buffer_resource arena;
    constexpr size_t kDepth = 300;
    // The nodes point into one another, so each vector gets its full size here. Growing one later
    // would move its elements and leave those pointers dangling.
    std::vector<Expr> calls(kDepth);
    std::vector<Expr> lists(kDepth);
    std::vector<Expr*> items(kDepth);
    std::vector<NamedArg> arguments(2 * kDepth);
    Expr one;
    one.literal.value = Value::ofInt(1);
    // Level i is a call with d = 1 and a sum of one item: the next level's call, or the plain
    // literal 1 at the innermost. A nest of n levels is therefore worth n + 1.
    for (size_t i = 0; i < kDepth; ++i) {
        calls[i].kind = ExprKind::Call;
        calls[i].call = CallExpr{};
        arguments[2 * i] = {"d", &one};
        lists[i].kind = ExprKind::List;
        lists[i].list = ListExpr{};
        const bool last = i + 1 == kDepth;
        items[i] = last ? &one : &calls[i + 1];
        lists[i].list.items = {&items[i], 1};
        arguments[2 * i + 1] = {"sum", &lists[i]};
        // Each call views its own pair in the shared vector: d at 2 * i and sum at 2 * i + 1.
        calls[i].call.named = {&arguments[2 * i], 2};
    }
    rows::ReadContext context{arena};
    EXPECT_FALSE(rows::readAdjust(calls[0].call, context).ok());
    // Too deep a nest is not the fault of a field, and NotAValue is the code seen here.
    EXPECT_EQ(context.code, ValueError::NotAValue);
    // Starts at level 200, so 100 calls remain: 100 times d = 1 plus the innermost literal gives
    // 101. The context is the one that was just refused, so a refusal must not leave its depth
    // counted.
    const Result<tunables::Adjust> shallow = rows::readAdjust(calls[kDepth - 100].call, context);
    ASSERT_TRUE(shallow.ok());
    TunableTable table;
    EXPECT_EQ(tunables::adjustFloat(table, *shallow), 101.0f);
}

TEST(Tunables, ColorAdjustValues)
{
    TunableTable table;
    ASSERT_TRUE(table.put("glow", tunables::Value::ofColour(4, 5, 6)).ok());
    RowCalls calls(R"(Probe(v = C(adj = "glow", d = [1, 2, 3]));
                      Probe(v = C(adj = "other", d = [1, 2, 3]));
                      Probe(v = C(adj = "glow"));
                      Probe(v = 3);
                      Probe(v = C(d = [1, 2, 3], x = 1));)");
    rows::ReadContext context{calls.arena};
    // glow is in the table and wins over d; the next call names a tunable that is not there and
    // falls back to d.
    EXPECT_EQ(tunables::adjustColour(table, *rows::readColorAdjust(calls.value(0), context)), (Rgb{4, 5, 6}));
    EXPECT_EQ(tunables::adjustColour(table, *rows::readColorAdjust(calls.value(1), context)), (Rgb{1, 2, 3}));
    // d is required here as well, although glow is set and d would not be used.
    EXPECT_FALSE(rows::readColorAdjust(calls.value(2), context).ok());
    EXPECT_EQ(context.code, ValueError::MissingField);
    EXPECT_FALSE(rows::readColorAdjust(calls.value(3), context).ok());
    EXPECT_EQ(context.code, ValueError::ExpectedRecord);
    EXPECT_FALSE(rows::readColorAdjust(calls.value(4), context).ok());
    EXPECT_EQ(context.code, ValueError::UnknownField);
}

TEST(Tunables, IntSumsClampEachTermAndTheResult)
{
    TunableTable table;
    // With t unset the first sum is 5 - 9 = -4, which clamps to 0. The second is built so that its
    // running total can pass the largest 32-bit int.
    RowCalls calls(R"(Probe(v = 5 - adjust("t", 9));
                      Probe(v = 2147483647 + adjust("t", 1) + adjust("u", 1));)");
    rows::ReadContext context{calls.arena};
    rows::IntSum first;
    ASSERT_TRUE(rows::readIntSum(first, calls.value(0), false, context).ok());
    EXPECT_EQ(tunables::adjustInt(table, first), 0);
    ASSERT_TRUE(table.put("t", tunables::Value::ofInt(-3)).ok());
    // The term is clamped before it is taken away: -3 counts as 0, giving 5. Clamping just the
    // result would give 8.
    EXPECT_EQ(tunables::adjustInt(table, first), 5);
    rows::IntSum wrapping;
    ASSERT_TRUE(rows::readIntSum(wrapping, calls.value(1), false, context).ok());
    // t counts as 0 and u falls back to 1, so 2147483647 + 1 wraps to -2147483648.
    EXPECT_EQ(tunables::adjustInt(table, wrapping), 0);  // wraps below 0, then clamps
    ASSERT_TRUE(table.put("u", tunables::Value::ofInt(0)).ok());
    // With u at 0 the total is exactly the largest int and passes through unchanged.
    EXPECT_EQ(tunables::adjustInt(table, wrapping), 2147483647);
}

TEST(Tunables, FamiliesExpandToSettingBlocks)
{
    log::Capture capture;
    RowCalls calls(R"(PopupColors(miss = [255, 0, 0], colour = 1, hp_loss = [1, 2, 3]);
                      Flame(colour = 1);
                      Blood(count = 2.5);)");
    std::vector<Expr*> out;
    ASSERT_TRUE(rules::expandSettingFamily(calls.arena, calls[0], out, {}).ok());
    // Expansion appends to the same list. Flame has one field and it is unknown, so the call
    // succeeds, logs a warning and adds nothing; the two blocks counted next come from miss and
    // hp_loss.
    ASSERT_TRUE(rules::expandSettingFamily(calls.arena, calls[1], out, "w::sword").ok());
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->call.name, "Setting");
    ASSERT_EQ(out[0]->call.named.size(), 2u);
    // The field name miss is turned into the setting's own name, which goes in as the first
    // argument.
    EXPECT_EQ(out[0]->call.named[0].value->literal.value.asString(), "cfcMiss");
    EXPECT_EQ(out[0]->call.named[1].name, "rgba");
    // The block points at the value expression of the original call and does not copy it, so that
    // call has to live as long as the block.
    EXPECT_EQ(out[0]->call.named[1].value, calls[0].named[0].value);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"warning: rules: PopupColors has no field colour",
                                                         "warning: rules: Flame has no field colour"}));

    std::vector<Expr*> blood;
    // A weapon name given here lands between the setting's name and its value, so the value moves
    // from argument 1 to argument 2.
    ASSERT_TRUE(rules::expandSettingFamily(calls.arena, calls[2], blood, "axe").ok());
    ASSERT_EQ(blood.size(), 1u);
    EXPECT_EQ(blood[0]->call.named[1].name, "weapon");
    EXPECT_EQ(blood[0]->call.named[2].name, "int");
    rows::RowStore store(calls.arena);
    rows::ReadContext context{calls.arena};
    // Expansion does not check values: 2.5 goes into the int argument as written, and is refused
    // when the block is added as a row.
    EXPECT_FALSE(store.addLookupRow(blood[0]->call, context).ok());
    EXPECT_EQ(context.code, ValueError::ExpectedNumber);
}

TEST(Tunables, TheTablesAgree)
{
    // Adding or removing a setting means changing these counts; the loop below then demands a
    // default for each field's setting.
    EXPECT_EQ(tunables::settingDefaults().size(), 122u);
    EXPECT_EQ(tunables::settingFields().size(), 120u);
    for (const tunables::SettingField& field : tunables::settingFields())
        EXPECT_NE(tunables::findSettingDefault(field.setting), nullptr) << field.setting;
    const tunables::SettingDefault* grid = tunables::findSettingDefault("grid_color");
    ASSERT_NE(grid, nullptr);
    // Red sits in the low byte, then green, then blue: 32 + 48 * 256 + 32 * 65536 = 2109472.
    EXPECT_EQ(grid->value.payload, 32u | (48u << 8) | (32u << 16));
    // For Blood the flag decides the answer, so callers must pass the right one along with the
    // name.
    EXPECT_TRUE(tunables::isSettingFamily("Blood", true));
    EXPECT_FALSE(tunables::isSettingFamily("Blood", false));
    // Family names are matched by case: PopupColors expands in the test above, its lower-case
    // spelling is no family.
    EXPECT_FALSE(tunables::isSettingFamily("popupcolors", false));
}

} // namespace
} // namespace qm
