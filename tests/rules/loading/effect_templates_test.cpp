// Effect rows expanded by the load: code parts become their template parts,
// ball and orbital flights take their templates, and running out of memory
// stops the load before the style record is published.
#include "rules/effect_part_text.h"
#include "rules/table_dump.h"

#include "rules/loading/effect_templates.h"
#include "rules/loading/loader.h"
#include "rules/lookups/rules_state.h"

#include "fixtures/refusing_resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory_resource>
#include <string>
#include <vector>

namespace qm {
namespace {

using rows::EffectPart;
using rows::EffectPartKind;

// Checks that a load replaces code effect parts, and the ball and orbital codes of flights, with
// the contents of their templates. Templates are compared with the same parts written as rule
// text; other tests load whole rows through loadText() and look at what state.current() publishes.
// loadText() resets the state and turns project rules on before loading, and returns the status
// for the caller to assert. Adjust values stay unevaluated in the rows and need a tunables table
// to become numbers. The last two tests make allocations fail, once within a whole load and once
// while expanding a single row.
Status loadText(rules::RulesState& state, std::string_view text)
{
    state.resetToClassic();
    state.setProjectRules(true);
    const std::vector<rules::Source> sources = {{"fx.qms", text}};
    return rules::load(state, sources);
}

// The published rows of the kind, one line each.
template <class Row>
std::string publishedRows(rules::RulesState& state)
{
    // Chooses between two kinds only: a Row other than WeaponFxRow is looked up as FighterFx, so a
    // further row type needs its own name here.
    const rows::KindInfo* kind = rows::findKind(Row::kSlot == rows::WeaponFxRow::kSlot ? "WeaponFx" : "FighterFx",
                                                rows::Group::Style);
    return testing::dumpRows(*kind, state.current().lists[kind->slot]);
}

// std::get throws if the part is not a beam, which fails the test. The result refers into the part
// and lives no longer than it.
const rows::BeamPart& beamOf(const EffectPart& part) { return std::get<rows::BeamPart>(part.payload); }

// Every Adjust of an emitter or beam part, evaluated.
std::vector<float> adjustValues(rows::EffectParts parts, tunables::Lookup& table)
{
    // Values are appended part by part in a fixed order, so two part lists can be compared by
    // their vectors. An emitter adds five, a beam one for each chain start and one for its size if
    // it has one; a beam's ticks are not included, and parts of other kinds add nothing.
    std::vector<float> out;
    for (const EffectPart& part : parts) {
        if (const auto* e = std::get_if<rows::EmitterPart>(&part.payload))
            for (const tunables::Adjust* value : {&e->ahead, &e->speed, &e->timer, &e->max, &e->life})
                out.push_back(tunables::adjustFloat(table, *value));
        if (const auto* beam = std::get_if<rows::BeamPart>(&part.payload)) {
            for (const rows::BeamChain& chain : beam->chains) out.push_back(tunables::adjustFloat(table, chain.start));
            if (beam->size) out.push_back(tunables::adjustFloat(table, *beam->size));
        }
    }
    return out;
}

// Each template equals the same parts written in rule rows and read.
TEST(EffectTemplates, EachTemplateReadsLikeItsPartsWritten)
{
    // Each case pairs a code with rule text that spells out the parts its template must hold, so a
    // change to a template needs the same change here.
    const struct {
        rows::EffectCode code;
        std::string_view parts;
    } cases[] = {
        {rows::EffectCode::Ion,
         R"([beam(b = B(effect = "ion", link = "two_hands", kind = ion, turn = -0.09, div = 2, dir = [1, 0, 0],
                from = [0, 0, 0], to = [0, 0, 0], size = 0, left = 0),
              from = self([0, 0, A(adj = "attack_ion_start_level", d = 465)]), to = target(250),
              chains = [C(start = A(adj = "attack_ion_vs", d = -155, div = -1), step = 220, n = 25),
                        C(start = A(adj = "attack_ion_vs", d = -155, div = -1,
                                    sum = [5500, A(adj = "attack_ion_vk", d = 5922, div = -1)]), step = -220, n = 25)],
              size = A(adj = "attack_ion_size", d = 30), ticks = 0 + adjust("attack_ion_life", 27), actor = true)])"},
        {rows::EffectCode::Blaster,
         R"([ribbon(from = toward(r = A(adj = "attack_blaster_r", d = 120), up = A(adj = "attack_blaster_start_level", d = 450)),
                to = each_hit(300), look = L(effect = "blaster", step = 60, max_points = 100, life = 120,
                jitter = [10, 4, 4], width = 80, taper_n = 6, taper = 0.15, uv_step = 0.08))])"},
        {rows::EffectCode::Current,
         R"([beam(b = B(effect = "blaster", kind = current, div = 2, link = "current1", link2 = "current3",
                from = [0, 0, 0], to = [0, 0, 0], size = 0, left = 0),
              size = A(adj = "attack_luk_scale", d = 300), ticks = 45, actor = true),
             beam(b = B(effect = "blaster", kind = current, div = 2, link = "current2", link2 = "current4",
                from = [0, 0, 0], to = [0, 0, 0], size = 0, left = 0),
              size = A(adj = "attack_luk_scale", d = 300), ticks = 45, actor = true)])"},
        {rows::EffectCode::Cloud,
         R"([cloud(at = target(130), c = C(effect = "gas2", size = 780, fade_in = 15, fade_out = 30), rand_draws = 1)])"},
        {rows::EffectCode::BossWrath,
         R"([emitter(at = self([0, A(adj = "attack_boss_wrath_dx", d = 80), 600]), aim = target(300), ahead = 250,
                speed = A(adj = "attack_boss_wrath_speed", d = 35), timer = 31, max = 70,
                life = A(adj = "attack_boss_wrath_life", d = 10, int = true)),
             light(at = [0, A(adj = "attack_boss_wrath_dx", d = 80), 600], rgb = R(adj = "shot_light_color", d = [255, 128, 64]),
                toward = target(300), color = [1, 0.3, 0.3], ahead = 600, range = 700, ticks = 30, range_as = true)])"},
        {rows::EffectCode::HoundFlame,
         R"([emitter(at = self([0, 0, 360]), aim = target(130), ahead = A(adj = "attack_hound_flame_dist", d = 30),
                speed = 35, life = 16, link = "t1", link2 = "t2",
                timer = A(adj = "attack_flame_time", d = 90, int = true, sum = [A(adj = "attack_hound_flame_dt", d = -55, trunc = true)]),
                max = A(adj = "attack_flame_tab", d = 74, int = true, sum = [A(adj = "attack_hound_flame_dt", d = -55, trunc = true)]))])"},
        {rows::EffectCode::Flamethrower,
         R"([emitter(at = self([0, 0, A(adj = "attack_flameth_start_level", d = 360)]), aim = target(130), ahead = 250,
                speed = A(adj = "attack_flame_speed", d = 35), timer = A(adj = "attack_flame_time", d = 90, int = true),
                max = A(adj = "attack_flame_tab", d = 74, int = true), life = 16, link = "two_hands", rot = -0.8,
                holds_attack = true)])"},
        {rows::EffectCode::Spin, R"([mesh(at = target(0), s = S(mesh = "beam", scale = 8, left = 200))])"},
    };
    // Fractions show where a value is read as an int or truncated.
    tunables::TunableTable table;
    // These names get a value in the table, and the others fall back to their d. A template
    // lacking the int or trunc mark of the written part would turn 10.75 into a different number.
    for (const std::string_view name : {"attack_flame_time", "attack_flame_tab", "attack_hound_flame_dt",
                                        "attack_boss_wrath_life", "attack_ion_vs", "attack_ion_vk"})
        ASSERT_TRUE(table.put(name, tunables::Value::ofFloat(10.75f)).ok());
    for (const auto& c : cases) {
        // The list is wrapped in a Probe call so that it parses as an ordinary argument, which
        // value(0) then picks out.
        testing::RowCalls calls("Probe(v = " + std::string(c.parts) + ");");
        // Reads into the arena of calls, so the written parts are good only within this round of
        // the loop.
        rows::ReadContext context{calls.arena};
        const Result<rows::EffectParts> written = rows::readEffectParts(calls.value(0), context);
        ASSERT_TRUE(written.ok()) << c.parts << " " << static_cast<int>(context.code);
        const rows::EffectParts built = rules::codeTemplate(c.code);
        // Compares the parts as printed text, then the numbers their adjusts give against the
        // table above.
        EXPECT_EQ(testing::partsText(built), testing::partsText(*written)) << c.parts;
        EXPECT_EQ(adjustValues(built, table), adjustValues(*written, table)) << c.parts;
    }
}

TEST(EffectTemplates, CodePartsBecomeTheirTemplatesInEveryList)
{
    // The numbers in each list are part kinds: 4 is a beam, 10 a cloud, 9 a mesh, 2 an explosion
    // and 6 a shake. code(current) stands for two beams and so gives 4,4, code(ion) for one. A
    // template goes in where its code stood: a cloud, code(ion) and another cloud give 10,4,10.
    const struct {
        std::string_view source;
        std::string_view rows;
    } cases[] = {
        {"WeaponFx(id = 1, hit = [code(current)]);", "[\"\"#1 \"\"#0] pre=[] shot=[] flash=[] hit=[4,4] flight=0"},
        {"WeaponFx(id = 1, pre = [cloud(at = target(1)), code(ion), cloud(at = target(2))]);",
         "[\"\"#1 \"\"#0] pre=[10,4,10] shot=[] flash=[] hit=[] flight=0"},
        {"WeaponFx(id = 1, shot = [code(cloud), code(spin)], flash = [explosion(2.5), shake(3)]);",
         "[\"\"#1 \"\"#0] pre=[] shot=[10,9] flash=[2,6] hit=[] flight=0"},
        {"WeaponFx(id = 1, hit = [code(current), code(ion)]); WeaponFx(id = 2, hit = [code(ion)]);",
         "[\"\"#1 \"\"#0] pre=[] shot=[] flash=[] hit=[4,4,4] flight=0\n"
         "[\"\"#2 \"\"#0] pre=[] shot=[] flash=[] hit=[4] flight=0"},
    };
    for (const auto& c : cases) {
        rules::RulesState state;
        ASSERT_TRUE(loadText(state, c.source).ok()) << c.source;
        EXPECT_EQ(publishedRows<rows::WeaponFxRow>(state), c.rows) << c.source;
    }

    // FighterFx has lists of its own, and each must be expanded: spin gives 9, current 4,4, and
    // cloud before shake 10,6.
    rules::RulesState state;
    ASSERT_TRUE(loadText(state, "FighterFx(fighter = 3, pre = [code(spin)], hit = [code(current)], "
                                "second = [code(cloud), shake(1)]);")
                    .ok());
    EXPECT_EQ(publishedRows<rows::FighterFxRow>(state), "[\"\"#3 \"\"#0] pre=[9] hit=[4,4] second=[10,6]");
}

TEST(EffectTemplates, TemplatePartsCarryTheirValues)
{
    rules::RulesState state;
    ASSERT_TRUE(loadText(state, "WeaponFx(id = 1, hit = [code(current), code(ion), code(cloud)], "
                                "flash = [explosion(2.5)]);")
                    .ok());
    const rows::WeaponFxRow& row = state.current().rows<rows::WeaponFxRow>()[0];
    // Two beams from current, one from ion and one cloud make four, in the order written: indexes
    // 0 and 1, then 2, then 3.
    ASSERT_EQ(row.hit.size(), 4u);
    EXPECT_EQ(beamOf(row.hit[0]).b.link, "current1");
    EXPECT_EQ(beamOf(row.hit[0]).b.link2, "current3");
    EXPECT_EQ(beamOf(row.hit[1]).b.link, "current2");
    EXPECT_EQ(beamOf(row.hit[1]).b.link2, "current4");
    EXPECT_EQ(beamOf(row.hit[1]).b.kind, rows::BeamKind::Current);
    const rows::BeamPart& ion = beamOf(row.hit[2]);
    EXPECT_EQ(ion.b.effect, "ion");
    EXPECT_EQ(ion.b.kind, rows::BeamKind::Ion);
    EXPECT_FLOAT_EQ(ion.b.turn, -0.09f);
    ASSERT_EQ(ion.chains.size(), 2u);
    ASSERT_TRUE(ion.ticks.has_value());
    EXPECT_EQ(std::get<rows::CloudPart>(row.hit[3].payload).c.effect, "gas2");
    EXPECT_EQ(std::get<rows::CloudPart>(row.hit[3].payload).randDraws, 1u);
    // A plain number is kept as an Adjust too, with the 2.5 as its fallback.
    EXPECT_FLOAT_EQ(std::get<tunables::Adjust>(row.flash[0].payload).fallback, 2.5f);

    // Evaluated against the tunables when used.
    tunables::TunableTable& tunables = state.tunables();
    EXPECT_FLOAT_EQ(tunables::adjustFloat(tunables, *ion.size), 30);
    EXPECT_EQ(tunables::adjustInt(tunables, *ion.ticks), 27);
    // The fallback is divided by div: -155 / -1 = 155.
    EXPECT_FLOAT_EQ(tunables::adjustFloat(tunables, ion.chains[0].start), 155);
    // The terms of sum are added to the start, each with its own div: 155 + 5500 + 5922 / -1 =
    // -267.
    EXPECT_FLOAT_EQ(tunables::adjustFloat(tunables, ion.chains[1].start), 155 + 5500 - 5922);
    // The row keeps the tunable's name and not a finished number, so a value put after the load
    // changes the size from 30 to 45.
    ASSERT_TRUE(tunables.put("attack_ion_size", tunables::Value::ofInt(45)).ok());
    EXPECT_FLOAT_EQ(tunables::adjustFloat(tunables, *ion.size), 45);
}

TEST(EffectTemplates, FlightsTakeTheirTemplates)
{
    constexpr std::string_view kPr = "pr = P(pos = [0, 0, 0], start = [0, 0, 0], target = [1, 0, 0])";
    rules::RulesState state;
    // Row 1 asks for ball and row 2 for orbital, each with fields of its own in set; row 3 has
    // look = ball but no code.
    const std::string source =
        "WeaponFx(id = 1, launch = F(" + std::string(kPr) +
        ", code = ball, look = plain, set = [S(f = speed, v = 2)]));\n"
        "WeaponFx(id = 2, launch = F(" + std::string(kPr) +
        ", code = orbital, set = [S(f = speed, v = 2), S(f = ticks, v = 3)]));\n"
        "WeaponFx(id = 3, launch = F(" + std::string(kPr) + ", look = ball, grow = 2));\n";
    ASSERT_TRUE(loadText(state, source).ok());
    const std::span<const rows::WeaponFxRow> fx = state.current().rows<rows::WeaponFxRow>();
    ASSERT_EQ(fx.size(), 3u);
    tunables::TunableTable& tunables = state.tunables();

    const rows::Flight& ball = fx[0].launch;
    // The template's look replaces the written plain, and the code is cleared once it has been
    // expanded.
    EXPECT_EQ(ball.look, rows::FlightLook::Ball);
    EXPECT_EQ(ball.code, rows::FlightCode::None);
    ASSERT_TRUE(ball.hold.has_value());
    EXPECT_EQ(ball.hold->first, "kula1");
    EXPECT_EQ(ball.hold->second, "kula2");
    ASSERT_TRUE(ball.grow.has_value());
    EXPECT_EQ(ball.grow->name, "attack_ball_ds");
    EXPECT_FLOAT_EQ(tunables::adjustFloat(tunables, *ball.grow), 0.08f);
    ASSERT_TRUE(ball.startAt.has_value());
    EXPECT_EQ(ball.startAt->kind(), rows::PlacementKind::Self);
    // The ball template adds no fields, so only the written speed, field 5, remains.
    ASSERT_EQ(ball.set.size(), 1u);
    EXPECT_EQ(ball.set[0].field, 5);

    const rows::Flight& orbital = fx[1].launch;
    EXPECT_EQ(orbital.code, rows::FlightCode::None);
    EXPECT_EQ(orbital.look, rows::FlightLook::Plain);
    // The written speed and ticks keep their places as fields 5 and 20, and the template's
    // trail_period is appended after them.
    ASSERT_EQ(orbital.set.size(), 3u);
    EXPECT_EQ(orbital.set[0].field, 5);
    EXPECT_EQ(orbital.set[1].field, 20);
    EXPECT_EQ(rows::kFlightFieldWords[orbital.set[2].field].text, "trail_period");
    EXPECT_EQ(orbital.set[2].value.name, "rv2_trail_update_speed");
    EXPECT_FLOAT_EQ(orbital.set[2].value.fallback, 1);
    ASSERT_TRUE(orbital.startAt.has_value());
    const auto& sky = std::get<rows::SkySpec>(orbital.startAt->value);
    EXPECT_FLOAT_EQ(tunables::adjustFloat(tunables, sky.h), 1400);
    EXPECT_FLOAT_EQ(tunables::adjustFloat(tunables, sky.dist), 6000);
    EXPECT_FALSE(orbital.hold.has_value());

    // Without a code the flight stays as written.
    const rows::Flight& plain = fx[2].launch;
    EXPECT_EQ(plain.look, rows::FlightLook::Ball);
    EXPECT_FALSE(plain.startAt.has_value());
    EXPECT_FALSE(plain.hold.has_value());
    EXPECT_FLOAT_EQ(plain.grow->fallback, 2);
}

// Rows hold copies: changing one expanded row touches neither the template
// nor another row.
TEST(EffectTemplates, ExpandedRowsHoldCopies)
{
    rules::RulesState state;
    ASSERT_TRUE(loadText(state, "WeaponFx(id = 1, hit = [code(ion)]); WeaponFx(id = 2, hit = [code(ion)]);").ok());
    const std::span<const rows::WeaponFxRow> fx = state.current().rows<rows::WeaponFxRow>();
    // The rows' lists live in the rules arena, writable by whoever built them.
    auto& changed = const_cast<rows::BeamPart&>(beamOf(fx[0].hit[0]));
    changed.b.effect = "changed";
    changed.b.turn = 1;
    EXPECT_EQ(beamOf(fx[1].hit[0]).b.effect, "ion");
    // The template is fetched again after the change, so a row sharing storage with it would show
    // the changed values here.
    EXPECT_EQ(beamOf(rules::codeTemplate(rows::EffectCode::Ion)[0]).b.effect, "ion");
    EXPECT_FLOAT_EQ(beamOf(rules::codeTemplate(rows::EffectCode::Ion)[0]).b.turn, -0.09f);
}

TEST(EffectTemplates, OutOfMemoryWhileExpandingStopsTheLoadBeforeTheStyleRecord)
{
    fixtures::RefusingResource upstream;  // outlives the state, whose arena draws on it
    rules::RulesState state;
    // Swapped only around the reset, so that the state's new arena takes up the refusing resource.
    // Restoring at once keeps other default allocations away from a local object.
    std::pmr::memory_resource* const saved = std::pmr::set_default_resource(&upstream);
    state.resetToClassic();  // the new arena draws on the failing resource
    std::pmr::set_default_resource(saved);
    const uint32_t resetVersion = state.version();
    // Everything after the lookup tables are published is the expansion.
    upstream.refuseWhen = [&] { return state.version() != resetVersion; };
    state.setProjectRules(true);
    // HealBonus gives the lookup tables a row that can be checked after the failure.
    std::string source = "HealBonus(healer = 1, pct = 2);\nWeaponFx(id = 1, hit = [";
    // 4000 codes of two beams each expand to 8000 parts, a list large enough that the arena has to
    // ask upstream for memory.
    for (int i = 0; i < 4000; ++i) source += i == 0 ? "code(current)" : ", code(current)";
    source += "]);\n";
    const std::vector<rules::Source> sources = {{"fx.qms", source}};
    const Status status = rules::load(state, sources);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), Error::OutOfMemory);
    EXPECT_TRUE(upstream.refused);
    // One step past the reset: the lookup tables were published and the style record was not.
    EXPECT_EQ(state.version(), resetVersion + 1);
    EXPECT_EQ(state.lookupTables().rows<rows::HealBonusRow>().size(), 1u);  // the lookup tables stay published
    EXPECT_FALSE(state.isCurrent());                                        // the style record is not
    // Compares addresses: current() must return the classic record itself, not a copy.
    EXPECT_EQ(&state.current(), &rules::classicRecord());                  // classic rows are read meanwhile
}

TEST(EffectTemplates, AFailureInALaterListFailsTheWholeRow)
{
    const EffectPart code{EffectPartKind::Code, rows::EffectCode::Current};
    const std::array<EffectPart, 1> list = {code};
    rows::WeaponFxRow row;
    // Both filled lists hold one code that expands to two beams. The lists left empty ask for no
    // memory, so hit makes the second allocation.
    row.pre = list;
    row.hit = list;
    // The first list's allocation succeeds, the second one's fails.
    int allocations = 0;
    fixtures::RefusingResource upstream;
    // Counts before comparing: the first call tests 1 > 1 and is granted, the second tests 2 > 1
    // and is refused.
    upstream.refuseWhen = [&] { return ++allocations > 1; };
    std::pmr::monotonic_buffer_resource arena(1, &upstream);  // each list needs a buffer of its own
    const Result<rows::WeaponFxRow> expanded = rules::expandWeaponFxRow(row, arena);
    // An error replaces the whole result, so the pre list already expanded does not come back in a
    // half-finished row.
    ASSERT_FALSE(expanded.ok());
    EXPECT_EQ(expanded.error(), Error::OutOfMemory);
    EXPECT_EQ(allocations, 2);
    // From -10 the count passes 1 only at the twelfth call, which leaves room for more allocations
    // than the two lists need.
    allocations = -10;
    const Result<rows::FighterFxRow> fighter = rules::expandFighterFxRow({.pre = list, .second = list}, arena);
    ASSERT_TRUE(fighter.ok());
    EXPECT_EQ(fighter->pre.size(), 2u);
    EXPECT_TRUE(fighter->hit.empty());
    EXPECT_EQ(fighter->second.size(), 2u);
}

} // namespace
} // namespace qm
