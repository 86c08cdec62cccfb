// The projectile flight of a WeaponFx row: the smallest flight's defaults,
// exact and case-free names, the `set` entries and the flight kept over a
// stored row.
#include "rules/rules_harness.h"

#include "rules/rows/flight.h"
#include "rules/tunables/tunable_table.h"

#include <cmath>

namespace qm {
namespace {

using Case = testing::RowCase;
using testing::number;
using testing::vec;

// The P( record is left open on purpose: cases append further fields such as ", roll = 2", and the
// code that builds the row closes it. It holds the three fields these tests always supply, and
// leaving out target is refused with e2.
constexpr std::string_view kPr = "pr = P(pos = [0, 0, 0], start = [0, 0, 0], target = [1, 0, 0]";

// Prints the flight as one line that opens with the values every flight has, then adds each
// optional part only when it is present. That order lets a case describe an optional part as plain
// text added after the defaults. Speed, ticks, trail size, owner and mesh are not printed, so a
// change to them does not show here; SetEntriesAtLaunch compares those fields directly.
std::string flightText(const rows::WeaponFxRow& row)
{
    if (!row.hasFlight) return "no flight";
    const rows::Flight& f = row.launch;
    const rows::FlightParams& p = f.pr;
    std::string out = "target=" + vec(p.target) + " scale=" + number(p.speedScale) + "/" + number(p.meshScale) +
                      " k=" + number(p.k) + " trail=" + std::to_string(p.trailPeriod) + "/" + number(p.trailBack) +
                      "/" + number(p.trailAs) + "/" + std::to_string(p.trailLen) + " rgb=" + vec(p.lightRgb) +
                      vec(p.trailRgb) + " links=" + std::string(p.holdLinks.first) + "," +
                      std::string(p.holdLinks.second) + " grow_from=" + number(f.growFrom) +
                      " look=" + std::to_string(int(f.look)) + " code=" + std::to_string(int(f.code)) +
                      " roll=" + number(p.roll) + (p.rocket ? " rocket" : "");
    if (p.ball)
        out += " ball=" + number(p.ball->da) + "," + number(p.ball->db) + "," + std::to_string(p.ball->f2);
    // Entries print in stored order as field number and fallback, so speed with v = 2.5 gives "
    // set5=2.5". The name of a tunable would not show.
    for (const rows::FlightOverride& entry : f.set)
        out += " set" + std::to_string(entry.field) + "=" + number(entry.value.fallback);
    if (f.hold) out += " hold=" + std::string(f.hold->first) + "," + std::string(f.hold->second);
    // For start, start_at and trail_rgb only the presence is printed, so a test using this text
    // proves that they were read but not which values they hold.
    if (f.start) out += " start";
    if (f.startAt) out += " start_at";
    if (f.trailRgb) out += " trail_rgb";
    if (f.grow) out += " grow=" + number(f.grow->fallback);
    return out;
}

std::string launch(std::string_view pr, std::string_view rest = "")
{
    // The first added parenthesis closes P, so `rest` lands among the fields of F, and the last
    // two close F and WeaponFx. Text passed as `pr` must therefore leave exactly one parenthesis
    // open.
    const std::string source = "WeaponFx(id = 1, launch = F(" + std::string(pr) + ")" + std::string(rest) + "))";
    return testing::storedText<rows::WeaponFxRow>(source, flightText);
}

// "old>new" replaces in the defaults; otherwise the text is added to them.
std::string expected(std::string_view change);

constexpr std::string_view kDefaults =
    "target=(1,0,0) scale=1/1 k=1 trail=2/140/0.15/0 rgb=(1,1,1)(1,1,1) links=kula1,kula2 grow_from=0.1 look=0 code=0 "
    "roll=0";

// Builds the text of an accepted row. "roll=0>roll=2" swaps that part of the defaults, " rocket"
// is added at the end and needs its own leading space, and an empty change expects the defaults as
// they are.
std::string expected(std::string_view change)
{
    std::string out(kDefaults);
    const size_t arrow = change.find('>');
    if (arrow == std::string_view::npos) return "ok: " + out + std::string(change) + ";";
    const std::string_view from = change.substr(0, arrow);
    // Only the first match is replaced, so the old part must be long enough to be unique:
    // trail_len uses "0.15/0" rather than a bare "0". A part that is absent from the defaults
    // makes replace throw std::out_of_range.
    out.replace(out.find(from), from.size(), change.substr(arrow + 1));
    return "ok: " + out + ";";
}

TEST(Flight, TheSmallestFlightHasTheDefaults)
{
    EXPECT_EQ(launch(kPr), "ok: " + std::string(kDefaults) + ";");
    // A row without `launch` is still stored; it just has no flight.
    EXPECT_EQ(testing::storedText<rows::WeaponFxRow>("WeaponFx(id = 5)", flightText), "ok: no flight;");
}

TEST(Flight, ParamsNamesAndValues)
{
    // An expectation starting with "e" is a refusal code, so no change text may begin with that
    // letter. The trail_len cases pin both ends of its range: 255 is kept, while 256 and -1 are
    // refused. B() fills in da 0.024, db 0.018 and f2 1, and B(f2 = 4, da = 1) keeps the db
    // default.
    const struct {
        std::string_view pr;
        std::string_view expect;  // what differs from the defaults, or the refusal
    } cases[] = {
        {", ROLL = 2", "roll=0>roll=2"},
        {", Rocket = true", "e1"},
        {", rocket = true", " rocket"},
        {", TRAIL_AS = 1", "e1"},
        {", owner = 1", "e1"},
        {", trail_len = 255", "0.15/0>0.15/255"},
        {", trail_len = 256", "e5"},
        {", trail_len = -1", "e5"},
        {", trail_len = 1.5", "e13"},
        {", ball = B()", " ball=0.024,0.018,1"},
        {", ball = B(f2 = 4, da = 1)", " ball=1,0.018,4"},
        {", ball = 1", "e17"},
        {", ball = B(1)", "e0"},
        {", ball = B(c = 1)", "e1"},
        {", hold_links = [\"a\", \"b\"]", "kula1,kula2>a,b"},
        {", hold_links = [\"a\", 3]", "e15"},
        {", hold_links = [\"a\"]", "e8"},
        {", hold_links = 4", "e14"},
        {", speed = \"fast\"", "e13"},
        {", ticks = -1", "e5"},
        {", mesh = rock", "e15"},
        {", dir = [1, 2]", "e8"},
        {", arc = \"y\"", "e13"},
        {", target = 1", "e14"},
    };
    for (const auto& c : cases) {
        const std::string got = launch(std::string(kPr) + std::string(c.pr));
        // A refused row prints its code and a colon with nothing after it, so "e5" is compared as
        // "e5:".
        EXPECT_EQ(got, c.expect.starts_with("e") ? std::string(c.expect) + ":" : expected(c.expect)) << c.pr;
    }
    EXPECT_EQ(launch("pr = P(pos = [0, 0, 0], start = [0, 0, 0]"), "e2:");
    // The added parenthesis turns this into an empty P(), which lacks its required fields.
    EXPECT_EQ(launch("pr = P("), "e2:");
    // The open "(1" uses up the parenthesis meant for P, which keeps the row balanced while pr is
    // a plain number.
    EXPECT_EQ(launch("pr = 5, x = (1"), "e17:");
}

TEST(Flight, FlightFields)
{
    // These are written out as whole rows because the launch helper is used with a pr, and here pr
    // is missing or F itself is malformed. Giving look alone does not make up for the missing pr.
    const Case cases[] = {
        {"WeaponFx(id = 1, launch = F())", "e2:"},
        {"WeaponFx(id = 1, launch = 3)", "e17:"},
        {"WeaponFx(id = 1, launch = F(look = ball))", "e2:"},
        {"WeaponFx(id = 1, launch = F(1))", "e0:"},
    };
    testing::expectStored<rows::WeaponFxRow>(cases, flightText);
    // Each `rest` follows a valid pr inside F. `set` must be a list even for one entry, and every
    // entry needs both f and v. Setting mesh is accepted here although it has no effect at launch.
    const struct {
        std::string_view rest;
        std::string_view expect;
    } fields[] = {
        {", look = ball, code = orbital", "look=0 code=0>look=1 code=2"},
        {", look = Ball", "e7"},
        {", code = 1", "e15"},
        {", set = [S(f = speed, v = 2.5), S(f = trail_period, v = 3)]", " set5=2.5 set34=3"},
        {", set = [S(f = mesh, v = 1)]", " set21=1"},
        {", set = [S(f = Speed, v = 1)]", "e7"},
        {", set = [S(f = speed)]", "e2"},
        {", set = [S()]", "e2"},
        {", set = [3]", "e17"},
        {", set = [S(f = speed, v = 1, w = 2)]", "e1"},
        {", set = S(f = speed, v = 1)", "e14"},
        {", set = []", ""},
        {", hold = [\"a\", \"b\"]", " hold=a,b"},
        {", hold = [\"a\"]", "e8"},
        {", start = [1, 2, 3], start_at = target(1), trail_rgb = C(adj = \"t\", d = [1, 2, 3])",
         " start start_at trail_rgb"},
        {", start2 = [1, 2]", "e8"},
        {", start_at = Chain(n = 2)", "e11"},
        {", grow = 2", " grow=2"},
        {", grow_from = 0.5", "grow_from=0.1>grow_from=0.5"},
        {", rocket_trail = \"x\"", "e13"},
    };
    for (const auto& c : fields) {
        const std::string got = launch(kPr, c.rest);
        EXPECT_EQ(got, c.expect.starts_with("e") ? std::string(c.expect) + ":" : expected(c.expect)) << c.rest;
    }
}

// A later call for the same key without `launch` keeps the stored flight, while a new `launch`
// replaces it whole: roll 3 and code 1 fall back to 0 instead of being merged.
TEST(Flight, KeptOverAStoredRow)
{
    const std::string first = "WeaponFx(id = 5, who = 2, hit = [code(ion)], launch = F(" + std::string(kPr) +
                              ", roll = 3), code = ball));";
    // The first row has who = 2, so the second call must repeat it to reach the same row. With id
    // alone it makes another row, and two are printed.
    const std::string sources[] = {first + " WeaponFx(id = 5)", first + " WeaponFx(id = 5, who = 2, pre = [])",
                                   first + " WeaponFx(id = 5, who = 2, launch = F(" + std::string(kPr) + ")))"};
    const Case cases[] = {
        // Read again by its weapon alone: a new row of key (5, 0) without a flight.
        {sources[0], "ok: <roll=3 code=1>; no flight;"},
        {sources[1], "ok: <roll=3 code=1>;"},
        {sources[2], "ok: <roll=0 code=0>;"},
    };
    const auto print = [](const rows::WeaponFxRow& row) {
        if (!row.hasFlight) return std::string("no flight");
        return "<roll=" + number(row.launch.pr.roll) + " code=" + std::to_string(int(row.launch.code)) + ">";
    };
    testing::expectStored<rows::WeaponFxRow>(cases, print);
}

// The flight of one WeaponFx row with these set entries, launched against a
// table holding "fast" = 7.5 (float), "many" = 9 (int), "low" = -4 (int)
// and "huge" = 1e30 (float).
rows::FlightParams launched(std::string_view set)
{
    // trail_size is given as 4 so that the entry setting it to 1 has a visible effect. The
    // parenthesis after it closes P, which makes `set` a field of F.
    const std::string source = "WeaponFx(id = 1, launch = F(" + std::string(kPr) + ", trail_size = 4), set = " +
                               std::string(set) + "));";
    testing::RowCalls calls(source);
    rows::RowStore store(calls.arena);
    rows::ReadContext context{calls.arena};
    EXPECT_TRUE(store.addStyleRow(*calls.calls.at(0), context).ok()) << set;
    // The parameters are copied out first, so applying the entries changes this copy and not the
    // stored row.
    rows::FlightParams params = store.styleRecord().rows<rows::WeaponFxRow>()[0].launch.pr;
    tunables::TunableTable table;
    EXPECT_TRUE(table.put("fast", tunables::Value::ofFloat(7.5f)).ok());
    EXPECT_TRUE(table.put("many", tunables::Value::ofInt(9)).ok());
    EXPECT_TRUE(table.put("low", tunables::Value::ofInt(-4)).ok());
    EXPECT_TRUE(table.put("huge", tunables::Value::ofFloat(1e30f)).ok());
    EXPECT_TRUE(table.put("nan", tunables::Value::ofFloat(std::nanf(""))).ok());
    // Tunable names are looked up here, after the row was stored, so the table could be filled
    // later than the row was read.
    rows::applyFlightSet(params, store.styleRecord().rows<rows::WeaponFxRow>()[0].launch.set, table);
    return params;
}

TEST(Flight, SetEntriesAtLaunch)
{
    // With a divisor, the float setting 7.5 / 2.5 gives speed 3, whereas ticks takes 7 from the
    // same entry. Negative, NaN and too large values all give 0 ticks, not the nearest limit.
    const struct {
        std::string_view set;
        float speed;
        uint32_t ticks;
        uint32_t trailPeriod;
        float trailSize;
    } cases[] = {
        {"[]", 0, 0, 2, 4},
        {"[S(f = speed, v = 2.5)]", 2.5f, 0, 2, 4},
        {R"([S(f = speed, v = A(adj = "fast", d = 1))])", 7.5f, 0, 2, 4},
        {R"([S(f = speed, v = A(adj = "fast", d = 1, div = 2.5))])", 3.0f, 0, 2, 4},
        {R"([S(f = speed, v = A(adj = "absent", d = 1.5))])", 1.5f, 0, 2, 4},
        // Integer fields: the setting truncated, else the default truncated; the divisor does not apply.
        {R"([S(f = ticks, v = A(adj = "fast", d = 1, div = 2.5))])", 0, 7, 2, 4},
        {R"([S(f = ticks, v = A(adj = "many", d = 1))])", 0, 9, 2, 4},
        {R"([S(f = ticks, v = A(adj = "absent", d = 3.9))])", 0, 3, 2, 4},
        {"[S(f = ticks, v = 5.7)]", 0, 5, 2, 4},
        {"[S(f = ticks, v = -3)]", 0, 0, 2, 4},
        {R"([S(f = ticks, v = A(adj = "low", d = 1))])", 0, 0, 2, 4},
        {R"([S(f = ticks, v = A(adj = "huge", d = 1))])", 0, 0, 2, 4},
        {R"([S(f = ticks, v = A(adj = "nan", d = 1))])", 0, 0, 2, 4},
        {"[S(f = ticks, v = 1e30)]", 0, 0, 2, 4},
        // Entries apply in order: the later one stays.
        {"[S(f = trail_period, v = 8), S(f = trail_period, v = 3), S(f = trail_size, v = 1)]", 0, 0, 3, 1},
        // Fields that are not scalars change nothing.
        {"[S(f = mesh, v = 1), S(f = trail_len, v = 9), S(f = owner, v = 3), S(f = pos, v = 1)]", 0, 0, 2, 4},
    };
    for (const auto& c : cases) {
        const rows::FlightParams p = launched(c.set);
        // Exact comparison works because each expected float, such as 2.5, 7.5 and 3, has an exact
        // binary form.
        EXPECT_EQ(p.speed, c.speed) << c.set;
        EXPECT_EQ(p.ticks, c.ticks) << c.set;
        EXPECT_EQ(p.trailPeriod, c.trailPeriod) << c.set;
        EXPECT_EQ(p.trailSize, c.trailSize) << c.set;
        // Checked for every case, but it matters for the last one, whose entries for trail_len,
        // owner and mesh must leave these values alone.
        EXPECT_EQ(p.trailLen, 0) << c.set;
        EXPECT_EQ(p.owner, 0u) << c.set;
        EXPECT_EQ(p.mesh, "") << c.set;
    }
}

} // namespace
} // namespace qm
