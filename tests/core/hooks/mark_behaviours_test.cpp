// What each classic mark answers for its events and what it does to the
// battle, in one table over one small battle.
#include "core/battle_scene.h"

#include "core/battle/classic_marks.h"
#include "core/hooks/mark_behaviours.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace qm {
namespace {

using core::ClassicMark;

constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
// Its negation, 2147483648, does not fit in int32_t, which makes division by -1 the overflow case
// for the guard.
constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();

// Built once at namespace scope, because the lookup table of each scene points at these rows. The
// third row leaves its kind at the default and so belongs to neither arm.
const std::array<rows::WeaponClassRow, 3> kWeaponClasses = [] {
    std::array<rows::WeaponClassRow, 3> classes{};
    classes[0].classicId = 1019;
    classes[0].kind = 9;  // the left arm's strike
    classes[1].classicId = 1020;
    classes[1].kind = 10;  // the right arm's
    classes[2].classicId = 2;
    return classes;
}();

// The boss stands on (5, 5) facing +x; the hero strikes from (3, 5) and sits
// at (10, 0) for bearings; "brother" twice and a partner fight on its side.
class MarkScene : public testing::BattleScene {
public:
    // The x and y variables are apart from the battle tiles. The guard takes its bearing from
    // them, and the hero at x 10 lies straight ahead of an angle of 0, while the open-tile and arm
    // cases go by tiles.
    Object* boss = actor("boss", {{"angle", Value::ofFloat(0)}, {"x", Value::ofFloat(0)}, {"y", Value::ofFloat(0)}});
    Object* hero = actor("hero", {{"x", Value::ofFloat(10)}, {"y", Value::ofFloat(0)}});
    // Ten points short of max_hp, so healing 4 fits whole and healing 50 is cut to 10.
    Object* partner = actor("Partner", {{"hp", Value::ofInt(20)}, {"max_hp", Value::ofInt(30)}});
    Object* brother = actor("brother");
    // Differs from the other brother only in case, so that one avenger name must find both.
    Object* otherBrother = actor("BROTHER");
    Object* level = actor("level", {{"mode", Value::ofInt(2)}});
    Object* weapon = actor("weapon", {{"class", Value::ofInt(1019)}});
    // Null until the test has made and attached the mark's component, which happens before a
    // case's arrange function runs.
    Object* component = nullptr;
    std::vector<Value> args;
    // Declared before the writer that refers to it, since members are built in this order.
    std::string log;
    StringWriter logWriter{log};

    MarkScene()
    {
        rows::RowTables tables;
        tables.lists[static_cast<size_t>(rows::LookupSlot::WeaponClass)] = {
            reinterpret_cast<const std::byte*>(kWeaponClasses.data()), kWeaponClasses.size()};
        (void)harness.rules.publishLookup(tables);
        world.currentLevel = level;
        startBattle();
        // The order of these calls gives the fighter indexes: the boss is 0 and the hero 1, the
        // number the avenger cases expect as the target.
        fighter(*boss, BattleSide::Enemy, 5, 5);
        fighter(*hero, BattleSide::Hero, 3, 5);
        fighter(*partner, BattleSide::Enemy, 8, 8);
        fighter(*brother, BattleSide::Enemy, 1, 1);
        fighter(*otherBrother, BattleSide::Enemy, 2, 1);
        world.battle.battleLog = &logWriter;
    }

    // A neutral fighter on a tile; a pick-up (with "cnt_itm") does not block it.
    void prop(int32_t x, int32_t y, bool pickUp = false)
    {
        Object* crate = actor("crate");
        if (pickUp) setVar(*crate, "cnt_itm", Value::ofInt(1));
        fighter(*crate, BattleSide::Neutral, x, y);
    }

    // An object that is not in the battle gets the first fighter, the boss, so ask only for
    // objects that were added with fighter().
    BattleFighter& fighterOf(const Object* object)
    {
        for (BattleFighter& one : world.battle.fighters)
            if (one.object == object) return one;
        return world.battle.fighters.front();
    }

    Value tile(int32_t x, int32_t y)
    {
        // Static, so that the cells outlive this call. Growing the vector may move earlier pairs,
        // so a case should use only the list it made last.
        static std::vector<std::array<Value, 2>> kept;
        kept.push_back({Value::ofInt(x), Value::ofInt(y)});
        return Value::ofList(kept.back().data(), 2);
    }
};

struct Case {
    std::string_view label;
    ClassicMark mark;
    std::string_view method;
    void (*arrange)(MarkScene&);  // sets the component's variables, the arguments and the battle
    // "none" means the mark left the event unanswered, so the engine's own rule stands. That
    // differs from an answer of false.
    std::string_view answer;  // printed, or "none"
    // Null for cases that check the answer alone; otherwise it reads the scene after the call and
    // the text is compared with observed.
    std::string (*observe)(MarkScene&) = nullptr;
    std::string_view observed = "";
};

// The guard divides the amount by div, dropping the fraction toward zero, and then raises the
// result to min: 7 / 2 is 3, raised to 5, while 30 / 2 stays 15. A div or cone of 0 leaves the
// event unanswered.
void guardOf(MarkScene& s, int32_t divisor, int32_t least, int32_t amount, float cone = 1.0f)
{
    s.setVar(*s.component, "div", Value::ofInt(divisor));
    s.setVar(*s.component, "min", Value::ofInt(least));
    s.setVar(*s.component, "cone", Value::ofFloat(cone));
    // The striker comes first and the amount third; a case that needs another kind of amount
    // replaces args[2].
    s.args = {s.hero->asValue(), Value::nil(), Value::ofInt(amount)};
}

// The boss faces q quarter turns and is open from the tile ahead of it.
void openAhead(MarkScene& s, int q, int32_t x, int32_t y)
{
    // From (5, 5) the tile ahead is (6, 5) for q 0, (5, 6) for q 1, (4, 5) for q 2 and (5, 4) for
    // q 3. A q of -1 must come out as 3.
    s.setVar(*s.boss, "angle", Value::ofFloat(static_cast<float>(q) * kQuarter));
    s.setVar(*s.component, "right", Value::ofInt(0));
    s.setVar(*s.component, "ahead", Value::ofInt(1));
    s.args = {s.tile(x, y)};
}

void armed(MarkScene& s)
{
    // Offsets are relative to the facing. With the boss on (5, 5) facing +x, one ahead and one to
    // the left is (6, 4), and one ahead and one to the right is (6, 6).
    s.setVar(*s.component, "left_right", Value::ofInt(-1));
    s.setVar(*s.component, "left_ahead", Value::ofInt(1));
    s.setVar(*s.component, "right_right", Value::ofInt(1));
    s.setVar(*s.component, "right_ahead", Value::ofInt(1));
    s.setVar(*s.component, "blocked", Value::ofString("atakB"));
    s.args = {s.weapon->asValue()};
}

void healing(MarkScene& s, int32_t lost)
{
    // Written in lower case although the actor is "Partner", so the lookup has to ignore case.
    s.setVar(*s.component, "who", Value::ofString("partner"));
    s.args = {s.hero->asValue(), Value::nil(), Value::ofInt(lost)};
}

// Ends each recorded line with a semicolon, so an empty string proves that nothing was played or
// shown.
std::string recorded(MarkScene& s)
{
    std::string out;
    for (const std::string& line : s.recorder.lines) out += line + ";";
    return out;
}

// Puts the health before the recorded lines, so a case checks both the new hp and the amount shown
// for it; "30 " is full health with nothing shown.
std::string partnerHealth(MarkScene& s) { return MarkScene::printed(s.partner->varById(*names::intern("hp"))->value) + " " + recorded(s); }

// Gives each brother's target index, or "-" if he is not avenging, then the end-turn request and
// the log. In "1 1 1   brother", the third 1 is the request, and two of the three spaces are the
// log line's own indent.
std::string avenging(MarkScene& s)
{
    std::string out;
    for (const Object* object : {s.brother, s.otherBrother}) {
        const BattleFighter& fighter = s.fighterOf(object);
        out += fighter.avenging ? std::to_string(fighter.avengeTarget) : std::string("-");
        out += ' ';
    }
    return out + std::to_string(s.world.battle.endTurnRequested) + " " + s.log;
}

const Case kCases[] = {
    {"double turn", ClassicMark::DoubleTurn, "ExtraAction", [](MarkScene&) {}, "true"},
    {"a mark bit alone", ClassicMark::Immobile, "Immobile", [](MarkScene&) {}, "none"},
    {"goes first in its mode", ClassicMark::GoesFirst, "TurnPriority",
     [](MarkScene& s) { s.setVar(*s.component, "level_mode", Value::ofInt(2)); }, "1"},
    {"not in another mode", ClassicMark::GoesFirst, "TurnPriority",
     [](MarkScene& s) { s.setVar(*s.component, "level_mode", Value::ofInt(3)); }, "none"},
    {"not without a level", ClassicMark::GoesFirst, "TurnPriority",
     [](MarkScene& s) { s.world.currentLevel = nullptr; }, "none"},

    {"stand at the start", ClassicMark::Stand, "StandAngle",
     [](MarkScene& s) {
         // after_move is left unset here: before a move the angle is given without it.
         s.setVar(*s.component, "angle", Value::ofFloat(-1.57f));
         s.args = {Value::ofBool(false)};
     },
     "-1.57"},
    {"stand with after_move nil", ClassicMark::Stand, "StandAngle",
     [](MarkScene& s) {
         s.setVar(*s.component, "angle", Value::ofFloat(3.14f));
         // A nil argument counts as not having moved, so the angle is still given.
         s.args = {Value::nil()};
     },
     "3.14"},
    {"not after a move unless asked", ClassicMark::Stand, "StandAngle",
     [](MarkScene& s) {
         s.setVar(*s.component, "angle", Value::ofFloat(3.14f));
         // Only this flag differs from the next case: with the same angle and the same finished
         // move, false leaves the event unanswered and true gives 3.14.
         s.setVar(*s.component, "after_move", Value::ofBool(false));
         s.args = {Value::ofBool(true)};
     },
     "none"},
    {"after a move when asked", ClassicMark::Stand, "StandAngle",
     [](MarkScene& s) {
         s.setVar(*s.component, "angle", Value::ofFloat(3.14f));
         s.setVar(*s.component, "after_move", Value::ofBool(true));
         s.args = {Value::ofBool(true)};
     },
     "3.14"},

    {"guard 7 / 2, at least 5", ClassicMark::Guard, "GuardDamage", [](MarkScene& s) { guardOf(s, 2, 5, 7); }, "5"},
    {"guard 30 / 2", ClassicMark::Guard, "GuardDamage", [](MarkScene& s) { guardOf(s, 2, 5, 30); }, "15"},
    {"guard -7 / 2 toward zero", ClassicMark::Guard, "GuardDamage", [](MarkScene& s) { guardOf(s, 2, -10, -7); }, "-3"},
    {"guard of the lowest int by -1 wraps", ClassicMark::Guard, "GuardDamage",
     [](MarkScene& s) { guardOf(s, -1, kLowest, kLowest); }, "-2147483648"},
    {"guard of the lowest int by -1, at least -5", ClassicMark::Guard, "GuardDamage",
     [](MarkScene& s) { guardOf(s, -1, -5, kLowest); }, "-5"},
    {"a float divisor truncates", ClassicMark::Guard, "GuardDamage",
     [](MarkScene& s) {
         // The 0 is only a filler that the next line replaces. The divisor -2.9 is cut to -2
         // before the division, so 30 gives -15, and a min of -100 is low enough to leave that
         // alone.
         guardOf(s, 0, -100, 30);
         s.setVar(*s.component, "div", Value::ofFloat(-2.9f));
     },
     "-15"},
    {"a NaN divisor is none", ClassicMark::Guard, "GuardDamage",
     [](MarkScene& s) {
         // NaN has no integer value, and the guard treats it like a div of 0: it gives no answer,
         // not even the minimum of 5.
         guardOf(s, 0, 5, 30);
         s.setVar(*s.component, "div", Value::ofFloat(std::numeric_limits<float>::quiet_NaN()));
     },
     "none"},
    {"a text amount is parsed", ClassicMark::Guard, "GuardDamage",
     [](MarkScene& s) {
         guardOf(s, 2, 5, 0);
         // The text is read as 40 despite the spaces around it, and 40 / 2 is 20. The 0 passed
         // above would have given the minimum, 5.
         s.args[2] = Value::ofString(" 40 ");
     },
     "20"},
    {"guard with div 0", ClassicMark::Guard, "GuardDamage", [](MarkScene& s) { guardOf(s, 0, 5, 30); }, "none"},
    {"guard with cone 0", ClassicMark::Guard, "GuardDamage", [](MarkScene& s) { guardOf(s, 2, 5, 30, 0.0f); }, "none"},
    {"guard from behind", ClassicMark::Guard, "GuardDamage",
     [](MarkScene& s) {
         guardOf(s, 2, 5, 30);
         // The hero now bears half a turn away from the boss's facing, well outside a cone of 1.
         s.setVar(*s.hero, "x", Value::ofFloat(-10));
     },
     "none"},

    {"open ahead, q 0", ClassicMark::OpenFrom, "CanBeStruck", [](MarkScene& s) { openAhead(s, 0, 6, 5); }, "none"},
    {"open ahead, q 1", ClassicMark::OpenFrom, "CanBeStruck", [](MarkScene& s) { openAhead(s, 1, 5, 6); }, "none"},
    {"open ahead, q 2", ClassicMark::OpenFrom, "CanBeStruck", [](MarkScene& s) { openAhead(s, 2, 4, 5); }, "none"},
    {"open ahead, q 3", ClassicMark::OpenFrom, "CanBeStruck", [](MarkScene& s) { openAhead(s, 3, 5, 4); }, "none"},
    {"open ahead, q -1 is q 3", ClassicMark::OpenFrom, "CanBeStruck", [](MarkScene& s) { openAhead(s, -1, 5, 4); },
     "none"},
    {"q 3 to the right", ClassicMark::OpenFrom, "CanBeStruck",
     [](MarkScene& s) {
         // With q 3 the boss faces (5, 4), so its right-hand neighbour is (6, 5). The offsets must
         // be set after openAhead, which writes its own.
         openAhead(s, 3, 6, 5);
         s.setVar(*s.component, "right", Value::ofInt(1));
         s.setVar(*s.component, "ahead", Value::ofInt(0));
     },
     "none"},
    {"the grid's rotation counts", ClassicMark::OpenFrom, "CanBeStruck",
     [](MarkScene& s) {
         // The grid's quarter turn is taken off the boss's own: one quarter less one is q 0, whose
         // tile ahead is (6, 5). Without the grid, q 1 would be open from (5, 6) instead.
         openAhead(s, 1, 6, 5);
         s.world.geometry.grid.emplace().rotation = kQuarter;
     },
     "none"},
    {"closed from any other tile", ClassicMark::OpenFrom, "CanBeStruck", [](MarkScene& s) { openAhead(s, 0, 5, 6); },
     "false"},
    {"dodges", ClassicMark::OpenFrom, "OnDodge",
     [](MarkScene& s) {
         s.setVar(*s.component, "dodge", Value::ofString("unik"));
         s.args = {s.hero->asValue()};
     },
     "none", recorded, "boss plays unik;"},

    {"an arm's weapon with its tile blocked", ClassicMark::Arms, "CanUse",
     [](MarkScene& s) {
         armed(s);
         // The weapon's class 1019 is the left arm's, and (6, 4) is that arm's tile.
         s.prop(6, 4);
     },
     "false"},
    {"a pick-up does not block", ClassicMark::Arms, "CanUse",
     [](MarkScene& s) {
         armed(s);
         s.prop(6, 4, true);
     },
     "none"},
    {"the other arm's weapon", ClassicMark::Arms, "CanUse",
     [](MarkScene& s) {
         armed(s);
         s.prop(6, 4);
         // Class 1020 is the right arm's, whose tile (6, 6) is free, so the crate on the left does
         // not matter.
         s.setVar(*s.weapon, "class", Value::ofInt(1020));
     },
     "none"},
    {"a weapon of no arm", ClassicMark::Arms, "CanUse",
     [](MarkScene& s) {
         armed(s);
         s.prop(6, 4);
         s.setVar(*s.weapon, "class", Value::ofInt(2));
     },
     "none"},
    {"both arms blocked", ClassicMark::Arms, "OnMoveEnd",
     [](MarkScene& s) {
         armed(s);
         s.prop(6, 4);
         // The animation needs both arm tiles blocked; the next case fills only this one and
         // nothing plays.
         s.prop(6, 6);
         s.args.clear();
     },
     "none", recorded, "boss plays atakB;"},
    {"one arm blocked", ClassicMark::Arms, "OnMoveEnd",
     [](MarkScene& s) {
         armed(s);
         s.prop(6, 6);
         s.args.clear();
     },
     "none", recorded, ""},

    {"heals what was lost", ClassicMark::Heals, "OnDamageDealt", [](MarkScene& s) { healing(s, 4); }, "none",
     partnerHealth, "24 Partner shows 4 as 1;"},
    {"never above max_hp", ClassicMark::Heals, "OnDamageDealt", [](MarkScene& s) { healing(s, 50); }, "none",
     partnerHealth, "30 Partner shows 10 as 1;"},
    {"nothing at full health", ClassicMark::Heals, "OnDamageDealt",
     [](MarkScene& s) {
         healing(s, 5);
         // With no room left to heal, nothing is shown either, not even a 0.
         s.setVar(*s.partner, "hp", Value::ofInt(30));
     },
     "none", partnerHealth, "30 "},
    {"nothing for no loss", ClassicMark::Heals, "OnDamageDealt", [](MarkScene& s) { healing(s, 0); }, "none",
     partnerHealth, "20 "},
    {"a removed partner is passed over", ClassicMark::Heals, "OnDamageDealt",
     [](MarkScene& s) {
         healing(s, 5);
         // The partner still has room for 5 points, so an unchanged 20 shows that being removed is
         // what stops the healing.
         s.fighterOf(s.partner).removed = 1;
     },
     "none", partnerHealth, "20 "},

    {"both avengers go after the killer", ClassicMark::Avenger, "OnDeath",
     [](MarkScene& s) {
         s.setVar(*s.component, "avenger", Value::ofString("Brother"));
         s.fighterOf(s.boss).lastAttacker = 1;
         // Index 0 is a real fighter, so this flag, not the index, tells whether there was an
         // attacker. The case without it expects "-" for both brothers.
         s.fighterOf(s.boss).hasLastAttacker = 1;
         // A killer and the heroes' turn together ask for the turn to end, which is the third 1 in
         // the expected text.
         s.world.battle.phase = BattlePhase::Player;
         s.args = {s.hero->asValue()};
     },
     "none", avenging, "1 1 1   brother: target hero\n  BROTHER: target hero\n"},
    {"no killer, no turn end outside the heroes' turn", ClassicMark::Avenger, "OnDeath",
     [](MarkScene& s) { s.setVar(*s.component, "avenger", Value::ofString("brother")); }, "none", avenging,
     "- - 0   brother: target -\n  BROTHER: target -\n"},
    {"no log lines under the engine's rules", ClassicMark::Avenger, "OnDeath",
     [](MarkScene& s) {
         s.setVar(*s.component, "avenger", Value::ofString("brother"));
         s.fighterOf(s.boss).lastAttacker = 1;
         s.fighterOf(s.boss).hasLastAttacker = 1;
         s.world.battle.phase = BattlePhase::Player;
         // The same set-up as the first avenger case apart from this switch. Both brothers still
         // go after the hero, but no end of turn is requested and the log stays empty.
         s.harness.rules.setProjectRules(true);
     },
     "none", avenging, "1 1 0 "},

    {"no push, even outside a battle", ClassicMark::NoPush, "CanPush",
     [](MarkScene& s) { s.world.battle.active = 0; }, "false"},
    {"battle only, even outside a battle", ClassicMark::BattleOnly, "CanSelect",
     [](MarkScene& s) { s.world.battle.active = 0; }, "false"},
    {"no open tile outside a battle", ClassicMark::OpenFrom, "CanBeStruck",
     [](MarkScene& s) {
         // In a running battle (5, 6) is a closed tile and answers false, so the missing answer
         // here comes from the battle being over.
         openAhead(s, 0, 5, 6);
         s.world.battle.active = 0;
     },
     "none"},
};

TEST(MarkBehaviours, EachMarkAnswersAndActs)
{
    for (const Case& c : kCases) {
        MarkScene scene;
        Class* cls = *core::markClass(scene.world, c.mark);
        // The component must exist before arrange runs, because most cases write its variables.
        scene.component = *Object::make(scene.world.runtime.worldArena(), cls->name, cls);
        ASSERT_TRUE(scene.boss->attach(scene.world.runtime.worldArena(), *scene.component));
        c.arrange(scene);
        const CallResult result = natives::callClassicMark(scene.world.runtime, *scene.component,
                                                           static_cast<uint8_t>(c.mark), c.method, scene.args);
        // Checked for unanswered events too: declining to answer must not count as a failure.
        EXPECT_EQ(result.error, Error::None) << c.label;
        EXPECT_EQ(result.answered ? MarkScene::printed(result.value) : "none", c.answer) << c.label;
        if (c.observe) {
            EXPECT_EQ(c.observe(scene), c.observed) << c.label;
        }
    }
}

} // namespace
} // namespace qm
