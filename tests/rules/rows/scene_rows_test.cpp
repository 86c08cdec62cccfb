// The scene and battle set-up rows: grid floors, transformations, dialogs
// between turns, devices, fighter states and repeat trims.
#include "rules/rules_harness.h"


namespace qm {
namespace {

using rows::ValueError;
using testing::StoreCase;

// Runs short rule texts for the scene and battle kinds through storeRows and compares the outcome
// of the last call. An empty second column means that call must be stored, and the third column is
// then the full dump of its kind's rows. With a ValueError there, the call must be refused with
// that code and the rows column is not compared, so it stays empty. Each source gets its own arena
// and store, so cases don't affect one another, while calls within one source build on earlier
// ones.
TEST(SceneRows, GridFloorAndTransform)
{
    // The level key is case-sensitive: "arena" and "Arena" make two rows, and the third call
    // changes z of the first row from -0.5 to 3 without moving it. A later Transform for the same
    // mode may give just a sound, since the required fields are already in the row. Unset texts
    // are missing from the dump, but an unset dialog_delay prints as 0.
    const StoreCase cases[] = {
        {R"(GridFloor(level = "arena", z = 2);)", {}, R"(["arena"] z=2)"},
        {R"(GridFloor(level = "arena", z = -0.5); GridFloor(level = "Arena", z = 1); GridFloor(level = "arena", z = 3);)", {}, "[\"arena\"] z=3\n[\"Arena\"] z=1"},
        {"GridFloor(z = 2);", ValueError::MissingField, ""},
        {R"(GridFloor(level = "arena");)", ValueError::MissingField, ""},
        {R"(GridFloor(level = "arena", z = "2");)", ValueError::ExpectedNumber, ""},
        {R"(Transform(mode = 1, who = "a", into = "b", idle = "i", delay = 30); Transform(mode = 1, sound = "s");)", {}, R"([1] who="a" into="b" idle="i" sound="s" delay=30 dialog_delay=0)"},
        {R"(Transform(mode = 1, who = "a", into = "b", idle = "i", delay = 30, dialog = "d", dialog_file = "/etc/x", dialog_delay = 9);)", {}, R"([1] who="a" into="b" idle="i" delay=30 dialog="d" dialog_file="/etc/x" dialog_delay=9)"},
        {R"(Transform(sound = "s");)", ValueError::MissingField, ""},
        {R"(Transform(mode = 1, who = "a", into = "b", idle = "i");)", ValueError::MissingField, ""},
        {R"(Transform(mode = 1.5, who = "a", into = "b", idle = "i", delay = 1);)", ValueError::ExpectedNumber,
         ""},
    };
    testing::expectStored(cases);
}

TEST(SceneRows, MidDialogAndDevice)
{
    // MidDialog is keyed by mode and turn together, so turns 3 and 4 of mode 0 are separate rows,
    // while two calls for turn 3 merge. Device kinds are given by name and dumped by number (decoy
    // is 2), yet writing kind = 2 is refused. In the raw string the two backslashes reach the rule
    // parser, which turns them into the single one expected in the dump.
    const StoreCase cases[] = {
        {R"(MidDialog(mode = 0, turn = 3, dialog = "d1"); MidDialog(mode = 0, turn = 4, dialog = "d2");)", {},
         "[0 3] dialog=\"d1\"\n[0 4] dialog=\"d2\""},
        {R"(MidDialog(mode = 0, turn = 3, dialog = "d1"); MidDialog(mode = 0, turn = 3, dialog_file = "../../x");)", {}, R"([0 3] dialog="d1" dialog_file="../../x")"},
        {R"(MidDialog(mode = 0, dialog = "d");)", ValueError::MissingField, ""},
        {R"(MidDialog(mode = 0, turn = 3);)", ValueError::MissingField, ""},
        {R"(Device(kind = Decoy, archetype = "x", prefix = "p");)", ValueError::UnknownName, ""},
        {R"(Device(kind = "decoy", archetype = "x", prefix = "p");)", {},
         R"([2] archetype="x" prefix="p" timer=0)"},
        {R"(Device(kind = large_bomb, archetype = "weapons\\bomb", prefix = "b", timer = 3); Device(kind = large_bomb, timer = 4);)", {}, R"([1] archetype="weapons\bomb" prefix="b" timer=4)"},
        {R"(Device(kind = time_bomb, archetype = "x", prefix = "p"); Device(kind = blast, archetype = "y", prefix = "q");)", {}, "[0] archetype=\"x\" prefix=\"p\" timer=0\n[3] archetype=\"y\" prefix=\"q\" timer=0"},
        {R"(Device(kind = 2, archetype = "x", prefix = "p");)", ValueError::ExpectedString, ""},
        {R"(Device(kind = decoy, archetype = "x");)", ValueError::MissingField, ""},
        {R"(Device(archetype = "x", prefix = "p");)", ValueError::MissingField, ""},
    };
    testing::expectStored(cases);
}

TEST(SceneRows, StateEffectAndRepeatTrim)
{
    // An effect name alone is enough for a StateEffect row; turns then prints 0 and damage an
    // empty list. Damage may be a blank-separated text or a bracketed list, and a later burn call
    // that sets turns to 3 keeps the earlier [4,-1]. A device name such as decoy is unknown here.
    const StoreCase cases[] = {
        {"StateEffect(effect = bite);", {}, "[8] turns=0 damage=[]"},
        {"StateEffect(effect = Gas);", ValueError::UnknownName, ""},
        {"StateEffect(effect = 3);", ValueError::ExpectedString, ""},
        {"StateEffect(effect = decoy);", ValueError::UnknownName, ""},
        {R"(StateEffect(effect = "sleep", damage = "1 2 3");)", {}, "[6] turns=0 damage=[1,2,3]"},
        {R"(StateEffect(effect = classic::name("burn"), turns = 2, damage = [4, -1]); StateEffect(effect = burn, turns = 3);)", {}, "[1] turns=3 damage=[4,-1]"},
        {R"(StateEffect(effect = gas, damage = "1;2");)", ValueError::BadListNumber, ""},
        {"StateEffect(effect = gas, damage = 5);", ValueError::ExpectedString, ""},
        {"StateEffect(effect = gas, turns = 1.5);", ValueError::ExpectedNumber, ""},
        {"StateEffect(turns = 1);", ValueError::MissingField, ""},
        {R"(RepeatTrim(scene = "s", actor = "a");)", ValueError::MissingField, ""},
        {R"(RepeatTrim(scene = "s", actor = "a", anim = "x"); RepeatTrim(scene = "s", actor = "a");)", {},
         R"(["s" "a"] anim="x")"},
        {R"(RepeatTrim(scene = "s", actor = "a", anim = "x"); RepeatTrim(scene = "s", actor = "A", anim = "y");)", {}, "[\"s\" \"a\"] anim=\"x\"\n[\"s\" \"A\"] anim=\"y\""},
        {R"(RepeatTrim(actor = "a", anim = "x");)", ValueError::MissingField, ""},
    };
    testing::expectStored(cases);
}

} // namespace
} // namespace qm
