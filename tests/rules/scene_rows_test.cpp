// The scene and battle set-up rows: grid floors, transformations, dialogs
// between turns, devices, fighter states and repeat trims.
#include "rules_harness.h"


namespace qm {
namespace {

using rows::ValueError;
using testing::StoreCase;
// Lists rule texts for the scene and battle set-up kinds together with the Error, the ValueError
// and the dumped rows expected from them. The three constants keep those columns short. Where a
// source holds several calls, the expected outcome is that of the last one, and the rows show what
// all the calls left together. The tables thus cover first-time storing, merging into an existing
// row and refusal for each group of kinds.
constexpr Error kOk = Error::None;
constexpr Error kBad = Error::BadRow;
// The code that goes with a stored call: storeEach resets the code to NotAValue on success, so a
// code from an earlier refused call in the same source does not linger.
constexpr ValueError kNone = ValueError::NotAValue;

TEST(SceneRows, GridFloorAndTransform)
{
    // Required fields are judged on the merged row, not on the single call: Transform with just
    // mode and sound passes after a complete call for mode 1, but Transform without a delay fails
    // when it is the first. The quoted z = "2" is refused, as text is not converted to a number.
    // The dialog_file path is expected back exactly as written.
    const StoreCase cases[] = {
        {R"(GridFloor(level = "arena", z = 2);)", kOk, kNone, R"(["arena"] z=2)"},
        {R"(GridFloor(level = "arena", z = -0.5); GridFloor(level = "Arena", z = 1); GridFloor(level = "arena", z = 3);)",
         kOk, kNone, "[\"arena\"] z=3\n[\"Arena\"] z=1"},
        {"GridFloor(z = 2);", kBad, ValueError::MissingField, ""},
        {R"(GridFloor(level = "arena");)", kBad, ValueError::MissingField, ""},
        {R"(GridFloor(level = "arena", z = "2");)", kBad, ValueError::ExpectedNumber, ""},
        {R"(Transform(mode = 1, who = "a", into = "b", idle = "i", delay = 30); Transform(mode = 1, sound = "s");)", kOk,
         kNone, R"([1] who="a" into="b" idle="i" sound="s" delay=30 dialog_delay=0)"},
        {R"(Transform(mode = 1, who = "a", into = "b", idle = "i", delay = 30, dialog = "d", dialog_file = "/etc/x", dialog_delay = 9);)",
         kOk, kNone, R"([1] who="a" into="b" idle="i" delay=30 dialog="d" dialog_file="/etc/x" dialog_delay=9)"},
        {R"(Transform(sound = "s");)", kBad, ValueError::MissingField, ""},
        {R"(Transform(mode = 1, who = "a", into = "b", idle = "i");)", kBad, ValueError::MissingField, ""},
        {R"(Transform(mode = 1.5, who = "a", into = "b", idle = "i", delay = 1);)", kBad, ValueError::ExpectedNumber,
         ""},
    };
    testing::expectStored(cases);
}

TEST(SceneRows, MidDialogAndDevice)
{
    // Mode 0 is an ordinary key value and does not count as missing. A new MidDialog needs more
    // than its two keys, so mode and turn alone give MissingField. For Device, the quoted "decoy"
    // and a bare name are both accepted, but the capitalised Decoy is not. The second large_bomb
    // call replaces timer 3 with 4 and keeps archetype and prefix.
    const StoreCase cases[] = {
        {R"(MidDialog(mode = 0, turn = 3, dialog = "d1"); MidDialog(mode = 0, turn = 4, dialog = "d2");)", kOk, kNone,
         "[0 3] dialog=\"d1\"\n[0 4] dialog=\"d2\""},
        {R"(MidDialog(mode = 0, turn = 3, dialog = "d1"); MidDialog(mode = 0, turn = 3, dialog_file = "../../x");)",
         kOk, kNone, R"([0 3] dialog="d1" dialog_file="../../x")"},
        {R"(MidDialog(mode = 0, dialog = "d");)", kBad, ValueError::MissingField, ""},
        {R"(MidDialog(mode = 0, turn = 3);)", kBad, ValueError::MissingField, ""},
        {R"(Device(kind = Decoy, archetype = "x", prefix = "p");)", kBad, ValueError::UnknownName, ""},
        {R"(Device(kind = "decoy", archetype = "x", prefix = "p");)", kOk, kNone,
         R"([2] archetype="x" prefix="p" timer=0)"},
        {R"(Device(kind = large_bomb, archetype = "weapons\\bomb", prefix = "b", timer = 3); Device(kind = large_bomb, timer = 4);)",
         kOk, kNone, R"([1] archetype="weapons\bomb" prefix="b" timer=4)"},
        {R"(Device(kind = time_bomb, archetype = "x", prefix = "p"); Device(kind = blast, archetype = "y", prefix = "q");)",
         kOk, kNone, "[0] archetype=\"x\" prefix=\"p\" timer=0\n[3] archetype=\"y\" prefix=\"q\" timer=0"},
        {R"(Device(kind = 2, archetype = "x", prefix = "p");)", kBad, ValueError::ExpectedString, ""},
        {R"(Device(kind = decoy, archetype = "x");)", kBad, ValueError::MissingField, ""},
        {R"(Device(archetype = "x", prefix = "p");)", kBad, ValueError::MissingField, ""},
    };
    testing::expectStored(cases);
}

TEST(SceneRows, StateEffectAndRepeatTrim)
{
    // Three kinds of bad damage or effect input are told apart: a value of the wrong type gives
    // ExpectedString, a name outside the effect set gives UnknownName, and a text that is not a
    // clean number list, such as "1;2", gives BadListNumber. RepeatTrim is keyed by scene and
    // actor, both case-sensitive, so actors "a" and "A" keep separate anims, and repeating a key
    // without anim keeps the stored one.
    const StoreCase cases[] = {
        {"StateEffect(effect = bite);", kOk, kNone, "[8] turns=0 damage=[]"},
        {"StateEffect(effect = Gas);", kBad, ValueError::UnknownName, ""},
        {"StateEffect(effect = 3);", kBad, ValueError::ExpectedString, ""},
        {"StateEffect(effect = decoy);", kBad, ValueError::UnknownName, ""},
        {R"(StateEffect(effect = "sleep", damage = "1 2 3");)", kOk, kNone, "[6] turns=0 damage=[1,2,3]"},
        {R"(StateEffect(effect = classic::name("burn"), turns = 2, damage = [4, -1]); StateEffect(effect = burn, turns = 3);)", kOk,
         kNone, "[1] turns=3 damage=[4,-1]"},
        {R"(StateEffect(effect = gas, damage = "1;2");)", kBad, ValueError::BadListNumber, ""},
        {"StateEffect(effect = gas, damage = 5);", kBad, ValueError::ExpectedString, ""},
        {"StateEffect(effect = gas, turns = 1.5);", kBad, ValueError::ExpectedNumber, ""},
        {"StateEffect(turns = 1);", kBad, ValueError::MissingField, ""},
        {R"(RepeatTrim(scene = "s", actor = "a");)", kBad, ValueError::MissingField, ""},
        {R"(RepeatTrim(scene = "s", actor = "a", anim = "x"); RepeatTrim(scene = "s", actor = "a");)", kOk, kNone,
         R"(["s" "a"] anim="x")"},
        {R"(RepeatTrim(scene = "s", actor = "a", anim = "x"); RepeatTrim(scene = "s", actor = "A", anim = "y");)", kOk,
         kNone, "[\"s\" \"a\"] anim=\"x\"\n[\"s\" \"A\"] anim=\"y\""},
        {R"(RepeatTrim(actor = "a", anim = "x");)", kBad, ValueError::MissingField, ""},
    };
    testing::expectStored(cases);
}

} // namespace
} // namespace qm
