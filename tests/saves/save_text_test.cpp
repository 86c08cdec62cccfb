// The save text: the format digit each snapshot earns, the exact lines the
// writer prints, the reader's rules on damaged and hostile files (with the
// line each failure names), and print-read-print giving the same bytes.
#include "fixtures/counting_resource.h"
#include "fixtures/save_texts.h"
#include "saves/save_text.h"
#include "script/values/arena.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

// Builds snapshots for the tests, every text and list in the snapshot's arena.
struct Builder {
    // Owns the arena behind every text, list and cell the helpers below make, so whatever they
    // return is good only while this snapshot, or the one it is moved into, is alive.
    LevelSnapshot snapshot = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();

    // Copies the bytes, so a caller may pass a temporary string, as RandomSnapshots does with
    // name().
    std::string_view text(std::string_view bytes) { return *arena::copyText(snapshot.memory(), bytes); }

    // The returned reference points at the element inside the list. Callers finish with it before
    // they append another level, so they don't depend on how the list grows.
    LevelRecord& level(std::string_view name)
    {
        LevelRecord level;
        level.name = text(name);
        EXPECT_TRUE(snapshot::append(snapshot.memory(), snapshot.levels, level).ok());
        return snapshot.levels.back();
    }

    // The default kind 5 is the one that prints as "actor", as the hero line in the writer test
    // shows.
    ObjectRecord& object(LevelRecord& level, std::string_view name, std::string_view className, uint8_t kind = 5)
    {
        ObjectRecord object;
        object.name = text(name);
        object.className = text(className);
        object.kind = kind;
        EXPECT_TRUE(snapshot::append(snapshot.memory(), level.objects, object).ok());
        return level.objects.back();
    }

    // Appends without looking for an equal name, so duplicates are kept in order. The value's own
    // list, record or text must already be in the arena, because only the entry is added here.
    void var(ArenaList<VarEntry>& vars, std::string_view name, Value value)
    {
        EXPECT_TRUE(snapshot::append(snapshot.memory(), vars, VarEntry{text(name), value}).ok());
    }

    Value string(std::string_view bytes) { return Value::ofString(text(bytes)); }

    // Fills in only the cell's name and leaves the pointer null. The name is what a reference
    // prints as, @"L01::door" for example, and what a read gives back.
    Value reference(std::string_view name)
    {
        ObjectCell* const cell = *arena::allocateArray<ObjectCell>(snapshot.memory(), 1);
        *cell = ObjectCell{text(name), {}, nullptr};
        return Value::ofObject(cell);
    }

    // The vector holds the items only while they are gathered; the list itself points at an arena
    // copy. Items that are lists themselves are not copied deeply, so they must come from the same
    // builder.
    Value list(std::vector<Value> items)
    {
        Value* const copy = *arena::allocateArray<Value>(snapshot.memory(), items.size());
        std::copy(items.begin(), items.end(), copy);
        return Value::ofList(copy, items.size());
    }

    // Makes a record of exactly one entry. sameValue relies on that when it compares only the
    // first key and value.
    Value record(Value key, Value value)
    {
        // One array of two values serves both halves: the keys start at pair and the values at
        // pair + 1, each with a count of 1.
        Value* const pair = *arena::allocateArray<Value>(snapshot.memory(), 2);
        pair[0] = key;
        pair[1] = value;
        RecordBody* const body = *arena::allocateArray<RecordBody>(snapshot.memory(), 1);
        *body = RecordBody{pair, 1, pair + 1, 1};
        return Value::ofRecord(body);
    }

    // Wraps the integer 1 in depth lists from the inside out: nested(0) is a bare 1 and nested(2)
    // is [[1]]. The depth therefore equals the number of opening brackets printed.
    Value nested(uint32_t depth)
    {
        Value value = Value::ofInt(1);
        for (uint32_t i = 0; i < depth; ++i) value = list({value});
        return value;
    }

    // A snapshot of one level "L01", current, with one actor "hero".
    static Builder small()
    {
        // The current level must name a level that exists, since the reader refuses a save whose
        // current has no world block. Tests that change this snapshot start from one that already
        // prints and reads.
        Builder made;
        made.snapshot.current = made.text("L01");
        made.snapshot.hero = made.text("hero");
        made.object(made.level("L01"), "hero", "hero.s");
        return made;
    }
};

// Records a failure without stopping the test, then goes on with an empty text, so later
// comparisons fail as well instead of the process ending.
std::string printed(const LevelSnapshot& snapshot)
{
    const Result<std::string> text = saves::saveText(snapshot);
    EXPECT_TRUE(text.ok()) << errorName(text.error());
    return text.valueOr("");
}

// Reports the error, its line and the whole text when a read that should succeed does not, then
// hands back an empty snapshot so that there is still something to return.
LevelSnapshot read(std::string_view text)
{
    saves::SaveReadFailure failure;
    // Not const, because the snapshot is moved out of the result at the end.
    Result<LevelSnapshot> snapshot = saves::readSnapshot(text, *std::pmr::new_delete_resource(), "", &failure);
    EXPECT_TRUE(snapshot.ok()) << errorName(failure.error) << " at line " << failure.line << " of\n" << text;
    if (!snapshot) return LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
    return std::move(snapshot).value();
}

// The counterpart of read(): the text must be refused, and the failure record the reader filled in
// is handed back for its error and line.
saves::SaveReadFailure readFailure(std::string_view text)
{
    saves::SaveReadFailure failure;
    const Result<LevelSnapshot> snapshot = saves::readSnapshot(text, *std::pmr::new_delete_resource(), "", &failure);
    EXPECT_FALSE(snapshot.ok()) << text;
    return failure;
}

// Takes the first variable of the first object of the first level without checking that it is the
// only one. A test that cares about the count asserts the size itself.
const VarEntry& onlyVar(const LevelSnapshot& snapshot)
{
    return snapshot.levels[0].objects[0].variables[0];
}

// The writer picks the lowest form that can hold the snapshot. Scalars fit form 1; nil, lists,
// components and subscriptions raise it to 2; a name with a byte that would break its line or
// field raises it to 3. Each text must also survive a read and a second print.
TEST(SaveTextDigit, EachSnapshotEarnsTheFormItNeeds)
{
    struct Case {
        const char* what;
        void (*change)(Builder&);
        int digit;
    };
    // Each entry changes the small snapshot in one way, so the digit can be traced to that change.
    // The last one shows that spaces alone don't raise the form for the save name, which runs to
    // the end of its line.
    const Case cases[] = {
        {"scalars only", [](Builder& b) {
             ObjectRecord& hero = b.snapshot.levels[0].objects[0];
             b.var(hero.variables, "hp", Value::ofInt(3));
             b.var(hero.variables, "speed", Value::ofFloat(0.25f));
             // A space, a line feed and a backslash inside a value still leave the digit at 1,
             // because string values are escaped in every form. Only names need form 3 for such
             // bytes.
             b.var(hero.variables, "title", b.string("a b\nc\\"));
             b.var(hero.variables, "brave", Value::ofBool(true));
         }, 1},
        {"a nil variable", [](Builder& b) { b.var(b.snapshot.levels[0].objects[0].variables, "x", Value::nil()); }, 2},
        {"a list variable", [](Builder& b) {
             b.var(b.snapshot.levels[0].objects[0].variables, "x", b.list({Value::ofInt(1)}));
         }, 2},
        {"a component", [](Builder& b) {
             ComponentRecord component{b.text("heals"), {}};
             b.var(component.variables, "x", Value::nil());
             ASSERT_TRUE(snapshot::append(b.snapshot.memory(), b.snapshot.levels[0].objects[0].components, component).ok());
         }, 2},
        {"a subscription", [](Builder& b) {
             const SubscriptionRecord sub{b.text("hero#heals"), b.text("OnHit"), b.text("heal")};
             ASSERT_TRUE(snapshot::append(b.snapshot.memory(), b.snapshot.levels[0].subscriptions, sub).ok());
         }, 2},
        {"an object name with a space", [](Builder& b) { b.snapshot.levels[0].objects[0].name = b.text("old door"); }, 3},
        {"a class with a backslash", [](Builder& b) { b.snapshot.levels[0].objects[0].className = b.text("a\\b.s"); }, 3},
        {"a variable name with a space", [](Builder& b) {
             b.var(b.snapshot.levels[0].objects[0].variables, "two words", Value::ofInt(1));
         }, 3},
        {"a save name with a line feed", [](Builder& b) { b.snapshot.name = b.text("first\ncurrent x"); }, 3},
        {"an idle name with a carriage return", [](Builder& b) { b.snapshot.levels[0].objects[0].idle = b.text("a\r"); }, 3},
        {"a save name with spaces", [](Builder& b) { b.snapshot.name = b.text("before the gate"); }, 1},
    };
    for (const Case& c : cases) {
        Builder built = Builder::small();
        c.change(built);
        const std::string text = printed(built.snapshot);
        // The first line is nine characters long: seven for "QMSAVE " with its space, one for the
        // digit and one for the line feed.
        EXPECT_EQ(text.substr(0, 9), "QMSAVE " + std::to_string(c.digit) + "\n") << c.what;
        EXPECT_EQ(printed(read(text)), text) << c.what;
    }
}

TEST(SaveTextWriter, PrintsEveryLineKindAsTheFormatSays)
{
    Builder b = Builder::small();
    b.snapshot.name = b.text("by the gate");
    // Cells don't follow the ids by a fixed offset: cell 0 is id 125, cell 34 is id 127, and the
    // reader test finds id 105 in cell 1. Cells left at 0 print no line.
    b.snapshot.immunity[0] = 5;   // classic id 125
    b.snapshot.immunity[34] = 65535;  // classic id 127
    ObjectRecord& hero = b.snapshot.levels[0].objects[0];
    // These three flags print as one sum, 1 + 4 + 8 = 13. The grid flag set next is not part of it
    // and has the field after the sum, followed by the state and the level points: "13 1 9 -5".
    hero.enabled = hero.placed = hero.heroFlag = true;
    hero.battleGrid = true;
    hero.state = 9;
    hero.levelPoints = -5;
    hero.idle = b.text("stand");
    // After "f:" this prints as 3, since the tag already says float. Inside the bag the same
    // number prints as 3.0, since there the point is all that tells it from an integer.
    b.var(hero.variables, "three", Value::ofFloat(3.0f));
    // A lone string runs to the end of its line, so its quotes stay bare and only the line feed
    // and the backslash are escaped. Inside a list the quote ends the string, so there it is
    // escaped too.
    b.var(hero.variables, "quote", b.string("say \"hi\"\n\\"));
    b.var(hero.variables, "bag", b.list({Value::ofInt(1), Value::ofFloat(3.0f), Value::ofFloat(2.5f), b.string("a\"b"),
                                          b.reference("L01::door"), b.record(b.string("k"), Value::ofBool(false)),
                                          Value::nil()}));
    ASSERT_TRUE(snapshot::append(b.snapshot.memory(), hero.skills, SkillEntry{201, 2, -7}).ok());
    // The component gets its variables before it is appended, because the object's list keeps its
    // own record and a later change to this local would not reach it.
    ComponentRecord component{b.text("heals"), {}};
    b.var(component.variables, "power", Value::ofInt(4));
    ASSERT_TRUE(snapshot::append(b.snapshot.memory(), hero.components, component).ok());
    ObjectRecord& sword = b.object(b.snapshot.levels[0], "sword", "sword.s", kRecordKindWeapon);
    sword.anim = b.text("glint twice");
    sword.animFlag = true;
    // The two flags missing from the hero's sum: together they print as 2 + 16 = 18.
    sword.deleted = sword.spareFlag = true;
    LevelRecord& level = b.snapshot.levels[0];
    // The line puts the walk flag and the grid first and the name last, so the area name may hold
    // spaces without raising the form.
    ASSERT_TRUE(snapshot::append(b.snapshot.memory(), level.walkOverrides, AreaWalkOverride{b.text("north gate"), -1, true}).ok());
    // The record holds subscriber, event, method, but the line prints the event last. There it can
    // keep its space, and its line feed is escaped even in form 2, so this event does not push the
    // save to form 3.
    ASSERT_TRUE(snapshot::append(b.snapshot.memory(), level.subscriptions,
                                 SubscriptionRecord{b.text("hero#heals"), b.text("On Hit\n"), b.text("heal")}).ok());

    // The order of lines carries meaning. A var line after a comp line belongs to that component,
    // so an object's own variables must come before its components. Walk and sub lines belong to
    // the level and follow its objects.
    const std::string expected =
        "QMSAVE 2\ncurrent L01\nhero hero\nname by the gate\nimm 125 5\nimm 127 65535\nworld L01\n"
        "obj hero hero.s actor 13 1 9 -5\n"
        "var three f:3\n"
        "var quote s:say \"hi\"\\n\\\\\n"
        "var bag v:[1, 3.0, 2.5, \"a\\\"b\", @\"L01::door\", {\"k\": false}, nil]\n"
        "comp heals\nvar power i:4\n"
        "skill 201 2 -7\n"
        "idle stand\n"
        "obj sword sword.s weapon 18 0 0 0\n"
        "anim 1 glint twice\n"
        "walk 1 -1 north gate\n"
        "sub hero#heals heal On Hit\\n\n"
        "end\n";
    EXPECT_EQ(printed(b.snapshot), expected);

    const LevelSnapshot back = read(expected);
    EXPECT_EQ(printed(back), expected);
    // Equal bytes alone would also come from a reader and a writer that make matching mistakes, so
    // the values are checked in memory as well.
    const ObjectRecord& readHero = back.levels[0].objects[0];
    EXPECT_EQ(readHero.variables[0].value.asFloat(), 3.0f);
    EXPECT_EQ(readHero.variables[1].value.asString(), "say \"hi\"\n\\");
    const std::span<Value> bag = readHero.variables[2].value.asList();
    ASSERT_EQ(bag.size(), 7u);
    // The 3.0 in the list has come back as a float and not as the integer 3.
    EXPECT_TRUE(bag[1].isFloat());
    EXPECT_EQ(bag[3].asString(), "a\"b");
    EXPECT_EQ(bag[4].asObject()->name, "L01::door");
    EXPECT_EQ(readHero.components[0].variables[0].value.asInt(), 4);
    EXPECT_EQ(back.levels[0].subscriptions[0].event, "On Hit\n");
    EXPECT_EQ(back.levels[0].walkOverrides[0].areaName, "north gate");
    EXPECT_EQ(back.immunity[34], 65535);
}

// Prints each number both alone and inside a list, then reads both back. No exponent is used: even
// the largest and the smallest float are written out in plain digits.
TEST(SaveTextWriter, FloatTextNeverFails)
{
    struct Case {
        float value;
        const char* alone;  // after "f:"
        const char* inList;
    };
    // Negating sets the sign bit of the NaN. It must print as plain "nan", so neither the sign nor
    // the payload of a NaN survives a save.
    const float quietNegativeNan = -std::numeric_limits<float>::quiet_NaN();
    // In a list, whole numbers gain ".0" but inf and nan do not, and those words must still read
    // back as floats. The smallest float is about 1.4e-45, yet the single digit of 1e-45 is
    // enough, because no other float lies nearer to it.
    const Case cases[] = {
        {3.0f, "3", "3.0"},
        {0.25f, "0.25", "0.25"},
        {-0.0f, "-0", "-0.0"},
        {std::numeric_limits<float>::infinity(), "inf", "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf", "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan", "nan"},
        {quietNegativeNan, "nan", "nan"},
        {std::bit_cast<float>(0x7fa00001u), "nan", "nan"},  // a signalling payload
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440",
         "340282346638528859811704183484516925440.0"},
        {std::numeric_limits<float>::denorm_min(),
         "0.000000000000000000000000000000000000000000001", "0.000000000000000000000000000000000000000000001"},
    };
    for (const Case& c : cases) {
        Builder b = Builder::small();
        ObjectRecord& hero = b.snapshot.levels[0].objects[0];
        b.var(hero.variables, "x", Value::ofFloat(c.value));
        b.var(hero.variables, "y", b.list({Value::ofFloat(c.value)}));
        const std::string text = printed(b.snapshot);
        EXPECT_NE(text.find(std::string("var x f:") + c.alone + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("var y v:[") + c.inList + "]\n"), std::string::npos) << text;
        const LevelSnapshot back = read(text);
        const float alone = back.levels[0].objects[0].variables[0].value.asFloat();
        const Value listed = back.levels[0].objects[0].variables[1].value.asList()[0];
        ASSERT_TRUE(listed.isFloat()) << c.alone;
        // A NaN is unequal even to itself and its bits are not kept, so all that can be asked is
        // that it is still a NaN.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(alone) && std::isnan(listed.asFloat()));
        } else {
            // Compares bits because -0.0f == 0.0f holds, and an ordinary comparison would miss a
            // lost minus sign.
            EXPECT_EQ(std::bit_cast<uint32_t>(alone), std::bit_cast<uint32_t>(c.value)) << c.alone;
            EXPECT_EQ(std::bit_cast<uint32_t>(listed.asFloat()), std::bit_cast<uint32_t>(c.value)) << c.alone;
        }
    }
}

// Tries both sides of the limit: 64 lists inside one another are written and read back, 65 are
// refused.
TEST(SaveTextWriter, NestingPastTheLimitIsRefusedWithNothingWritten)
{
    for (const uint32_t depth : {64u, 65u}) {
        Builder b = Builder::small();
        // The deep value sits in a component's variable, so the depth check has to reach
        // components and not just an object's own variables.
        ComponentRecord component{b.text("heals"), {}};
        b.var(component.variables, "deep", b.nested(depth));
        ASSERT_TRUE(snapshot::append(b.snapshot.memory(), b.snapshot.levels[0].objects[0].components, component).ok());
        std::string text;
        StringWriter out(text);
        // Prints straight to a writer instead of through printed(), so that whatever was written
        // before a failure can be seen.
        const Status written = saves::printSnapshot(out, b.snapshot);
        if (depth == 64) {
            EXPECT_TRUE(written.ok());
            EXPECT_EQ(printed(read(text)), text);
        } else {
            EXPECT_EQ(written.error(), Error::BadSave);
            // The header, level and object lines come before the deep value in the format, so an
            // empty text shows that the refusal comes before any of them reaches the writer.
            EXPECT_TRUE(text.empty());
        }
    }
}

// Puts spaces, line feeds, carriage returns and backslashes into every kind of name and expects
// each one back byte for byte.
TEST(SaveTextWriter, RawNamesOfTheThirdFormSurviveEveryByte)
{
    Builder b;
    b.snapshot.current = b.text("L01");
    b.snapshot.hero = b.text("hero \\ one");
    b.snapshot.name = b.text("line\nfeed\r");
    LevelRecord& level = b.level("L01");
    // Without escapes the leading space would blur where the field starts and the line feed would
    // cut the line short.
    ObjectRecord& object = b.object(level, " old door\n", "doors/old door.s");
    // This is a backslash followed by the letter n, not a line feed. It comes back right only if
    // the backslash itself is escaped.
    object.idle = b.text("idle\\n");
    object.kind = kRecordKindItem;
    object.anim = b.text(" spin\r\n");
    // Printed raw, this name would close the level with an "end" line and leave a line that looks
    // like a variable of its own. The size check after the read shows that it stays a single name.
    b.var(object.variables, "end\nvar forged i:1", Value::ofInt(2));
    ComponentRecord component{b.text("co mp\n"), {}};
    b.var(component.variables, "a b", Value::ofInt(3));
    ASSERT_TRUE(snapshot::append(b.snapshot.memory(), object.components, component).ok());
    ASSERT_TRUE(snapshot::append(b.snapshot.memory(), level.walkOverrides, AreaWalkOverride{b.text("  lead"), 2, false}).ok());
    ASSERT_TRUE(snapshot::append(b.snapshot.memory(), level.subscriptions,
                                 SubscriptionRecord{b.text("old door#co mp"), b.text("On\\Hit"), b.text("he al")}).ok());

    const std::string text = printed(b.snapshot);
    EXPECT_EQ(text.substr(0, 9), "QMSAVE 3\n");
    // A space becomes \s and a line feed \n, so each field is free of raw spaces and the line can
    // still be split at them.
    EXPECT_NE(text.find("obj \\sold\\sdoor\\n doors/old\\sdoor.s item"), std::string::npos) << text;
    const LevelSnapshot back = read(text);
    EXPECT_EQ(back.hero, "hero \\ one");
    EXPECT_EQ(back.name, "line\nfeed\r");
    const ObjectRecord& readObject = back.levels[0].objects[0];
    EXPECT_EQ(readObject.name, " old door\n");
    EXPECT_EQ(readObject.className, "doors/old door.s");
    EXPECT_EQ(readObject.idle, "idle\\n");
    EXPECT_EQ(readObject.anim, " spin\r\n");
    ASSERT_EQ(readObject.variables.size(), 1u);
    EXPECT_EQ(readObject.variables[0].name, "end\nvar forged i:1");
    EXPECT_EQ(readObject.components[0].name, "co mp\n");
    EXPECT_EQ(readObject.components[0].variables[0].name, "a b");
    EXPECT_EQ(back.levels[0].walkOverrides[0].areaName, "  lead");
    EXPECT_EQ(back.levels[0].subscriptions[0].subscriber, "old door#co mp");
    EXPECT_EQ(back.levels[0].subscriptions[0].method, "he al");
    EXPECT_EQ(back.levels[0].subscriptions[0].event, "On\\Hit");
    EXPECT_EQ(printed(back), text);
}

// Backslashes in names are plain bytes in forms 1 and 2, so the reader must look at the digit
// before it unescapes a name. Decoding them always would change the names in such saves.
TEST(SaveTextReader, TheFirstTwoFormsReadNamesAsWritten)
{
    for (const char* digit : {"1", "2"}) {
        const std::string text = std::string("QMSAVE ") + digit +
                                 "\ncurrent L01\nhero a\\sb\\n\nworld L01\nobj do\\sor x\\y.s actor\nvar n\\s s:a\\sb\\n\nend\n";
        const LevelSnapshot snapshot = read(text);
        EXPECT_EQ(snapshot.hero, "a\\sb\\n");
        EXPECT_EQ(snapshot.levels[0].objects[0].name, "do\\sor");
        EXPECT_EQ(snapshot.levels[0].objects[0].className, "x\\y.s");
        EXPECT_EQ(onlyVar(snapshot).name, "n\\s");
        // In a value \n is an escape but \s is not: the unknown escape loses its backslash and
        // leaves the s, so a\sb\n reads as "asb" and a line feed. The name escapes of form 3 thus
        // need a decoder other than this one.
        EXPECT_EQ(onlyVar(snapshot).value.asString(), "asb\n");  // values keep their escapes in every form
    }
}

// Shows where the reader is lenient. Lines it can't make sense of are often skipped and missing
// fields take defaults, while the damage listed in a later test ends the read.
TEST(SaveTextReader, LinesReadAsTheFormatSays)
{
    // The head leaves the hero object open, so a var, comp or skill line in a case lands on the
    // hero, and an object that a case adds is objects[1].
    const std::string head = "QMSAVE 1\ncurrent L01\nworld L01\nobj hero hero.s actor 1 0 0 0\n";
    struct Case {
        const char* lines;
        void (*check)(const LevelSnapshot&);
    };
    // For booleans the first cases show that the lone character 0 is false, while "00" and "yes"
    // are true.
    const Case cases[] = {
        {"var x q:a\\nb\n", [](const LevelSnapshot& s) { EXPECT_EQ(onlyVar(s).value.asString(), "a\nb"); }},
        {"var x b:yes\n", [](const LevelSnapshot& s) { EXPECT_TRUE(onlyVar(s).value.asBool()); }},
        {"var x b:0\n", [](const LevelSnapshot& s) { EXPECT_FALSE(onlyVar(s).value.asBool()); }},
        {"var x b:00\n", [](const LevelSnapshot& s) { EXPECT_TRUE(onlyVar(s).value.asBool()); }},
        {"var xi:1\nvar x b\nvar y i:+1_000\n", [](const LevelSnapshot& s) {
             // Two lines are dropped without an error: "xi:1" has no space between name and tag,
             // and "b" has no colon. In the third, a plus sign and an underscore between digits
             // are accepted, so +1_000 is 1000.
             ASSERT_EQ(s.levels[0].objects[0].variables.size(), 1u);
             EXPECT_EQ(onlyVar(s).value.asInt(), 1000);
         }},
        {"var x f:3\n", [](const LevelSnapshot& s) { EXPECT_EQ(onlyVar(s).value.asFloat(), 3.0f); }},
        {"var x v:[1, 2.5, \"s\", @\"d\", {1: nil}]\n", [](const LevelSnapshot& s) {
             const std::span<Value> items = onlyVar(s).value.asList();
             ASSERT_EQ(items.size(), 5u);
             EXPECT_EQ(items[0].asInt(), 1);
             EXPECT_EQ(items[1].asFloat(), 2.5f);
             EXPECT_EQ(items[2].asString(), "s");
             EXPECT_EQ(items[3].asObject()->name, "d");
             EXPECT_TRUE(items[4].asRecord()->values[0].isNil());
         }},
        {"var x v:[3.0, 3]\n", [](const LevelSnapshot& s) {
             EXPECT_TRUE(onlyVar(s).value.asList()[0].isFloat());
             EXPECT_TRUE(onlyVar(s).value.asList()[1].isInt());
         }},
        {"imm 103 5\nimm 125 70000\nimm 105 7\nimm x 1\n", [](const LevelSnapshot& s) {
             // 70000 does not fit the 16-bit cell of id 125. It is dropped and the cell stays 0;
             // wrapping would have given 4464 and clamping 65535. Id 105 on the next line still
             // reads, so one bad line does not stop the rest.
             EXPECT_EQ(s.immunity[0], 0);
             EXPECT_EQ(s.immunity[1], 7);
         }},
        {"walk x y area one\nwalk 2 -3\n", [](const LevelSnapshot& s) {
             // The words x and y are no numbers, yet the line is kept as not walkable on grid 0. A
             // line that stops after the grid gives an empty area name.
             const auto& walks = s.levels[0].walkOverrides;
             ASSERT_EQ(walks.size(), 2u);
             EXPECT_FALSE(walks[0].walkable);
             EXPECT_EQ(walks[0].grid, 0);
             EXPECT_EQ(walks[0].areaName, "area one");
             EXPECT_TRUE(walks[1].walkable);
             EXPECT_EQ(walks[1].grid, -3);
             EXPECT_EQ(walks[1].areaName, "");
         }},
        {"sub a#b m\nsub a#b m e\\nv nt\n", [](const LevelSnapshot& s) {
             // The event is optional and takes the rest of the line after the method, spaces
             // included, with its escapes decoded.
             EXPECT_EQ(s.levels[0].subscriptions[0].event, "");
             EXPECT_EQ(s.levels[0].subscriptions[1].method, "m");
             EXPECT_EQ(s.levels[0].subscriptions[1].event, "e\nv nt");
         }},
        {"obj door door.s\nunknown line\n\n\nanim\nidle\n", [](const LevelSnapshot& s) {
             // A name and a class are enough for an object; its kind is then Other and its flags
             // are off. The unknown line, the blank ones and a bare "anim" do no harm.
             const ObjectRecord& door = s.levels[0].objects[1];
             EXPECT_EQ(door.kind, kRecordKindOther);
             EXPECT_FALSE(door.enabled);
             EXPECT_TRUE(door.anim.empty());
         }},
        {"obj door door.s nonsense 31 3 0 2147483647\n", [](const LevelSnapshot& s) {
             // An unknown kind word also gives Other. 31 is 1 + 2 + 4 + 8 + 16, so all five flags
             // are set, and a grid field of 3 counts as true like any 1. The last field is the
             // largest 32-bit integer.
             const ObjectRecord& door = s.levels[0].objects[1];
             EXPECT_EQ(door.kind, kRecordKindOther);
             EXPECT_TRUE(door.enabled && door.deleted && door.placed && door.heroFlag && door.spareFlag && door.battleGrid);
             EXPECT_EQ(door.levelPoints, 2147483647);
         }},
        {"obj door door.s actor -0\n", [](const LevelSnapshot& s) { EXPECT_FALSE(s.levels[0].objects[1].enabled); }},
        {"var a i:1\nvar b i:2\ncomp c\nvar c i:3\nskill 1\nskill 4 5 6\n", [](const LevelSnapshot& s) {
             // The third var follows the comp line and so goes to the component, leaving the hero
             // with two. "skill 1" is accepted with its missing level read as 0.
             const ObjectRecord& hero = s.levels[0].objects[0];
             ASSERT_EQ(hero.variables.size(), 2u);
             ASSERT_EQ(hero.components.size(), 1u);
             EXPECT_EQ(hero.components[0].variables[0].value.asInt(), 3);
             ASSERT_EQ(hero.skills.size(), 2u);
             EXPECT_EQ(hero.skills[0].classicId, 1);
             EXPECT_EQ(hero.skills[0].level, 0);
             EXPECT_EQ(hero.skills[1].practice, 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        c.check(read(head + c.lines + "end\n"));
    }
}

TEST(SaveTextReader, CarriageReturnsReadLikeLineFeeds)
{
    const std::string plain = "QMSAVE 1\ncurrent L01\nhero Anna\nworld L01\nobj hero hero.s actor 1 0 0 0\nvar x s:a\nend\n";
    std::string crlf;
    // Turns each line feed into a carriage return and a line feed, and copies the other characters
    // as they are.
    for (const char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(printed(read(crlf)), printed(read(plain)));
    // The carriage return must not end up in the value, which runs to the end of its line.
    EXPECT_EQ(onlyVar(read(crlf)).value.asString(), "a");
}

TEST(SaveTextReader, DamagedAndHostileFilesFailAtTheirLine)
{
    const std::string head = "QMSAVE 2\ncurrent L01\nworld L01\nobj hero hero.s actor 1 0 0 0\n";  // lines 1 to 4
    // Sixty-five lists around a 1, one more than the reader allows.
    std::string deep = "var x v:";
    for (int i = 0; i < 65; ++i) deep += "[";
    deep += "1";
    for (int i = 0; i < 65; ++i) deep += "]";
    struct Case {
        std::string text;
        // Numbers keep the error of their own parsing, InvalidCharacter or Overflow. Broken
        // structure is BadSave, and so is a number that parses but breaks a rule, such as a state
        // of 10.
        Error error;
        // Counts from 1. When something is missing at the end of the file, the failure names the
        // line after the last one: a head of four lines with no "end" fails at 5.
        uint32_t line;
    };
    // A current level without a block is known only once the whole file is read, so it fails at
    // the end, while one written as a path fails on its own line. In form 3 the class is checked
    // after its escapes are decoded: two backslashes become one, which counts as a path separator.
    // The last case shows that a carriage return with its line feed counts as one line end, and
    // that blank lines are counted too.
    const Case cases[] = {
        {"", Error::BadSave, 1},
        {"QMSAVE 4\n", Error::BadSave, 1},
        {"QMSAVE 1 \ncurrent L01\nworld L01\nend\n", Error::BadSave, 1},
        {"QMSAVE 1\ncurrent L01\n", Error::BadSave, 3},                  // no world block
        {"QMSAVE 1\ncurrent L02\nworld L01\nend\n", Error::BadSave, 5},  // current has no block
        {head, Error::BadSave, 5},                                       // ends inside a block
        {head + "world L02\n", Error::BadSave, 5},
        {head + "obj door\n", Error::BadSave, 5},
        {head + "obj door door.s actor 1 0 10 0\n", Error::BadSave, 5},
        {head + "obj door door.s actor 256 0 0 0\n", Error::Overflow, 5},
        {head + "obj door door.s actor 1 -1\n", Error::Overflow, 5},
        {head + "obj door door.s actor 1 0 0 x\n", Error::InvalidCharacter, 5},
        {head + "var x i:1.5\n", Error::InvalidCharacter, 5},
        {head + "var x f:three\n", Error::InvalidCharacter, 5},
        {head + "skill 1 2 99999999999\n", Error::Overflow, 5},
        {head + "var x v:[1 2]\n", Error::BadSave, 5},
        {head + "var x v:1 \n", Error::BadSave, 5},
        {head + "var x v:@d\n", Error::BadSave, 5},
        {head + "var x v:\"open\n", Error::BadSave, 5},
        {head + "var x v:{1 2}\n", Error::BadSave, 5},
        {head + "var x v:word\n", Error::BadSave, 5},
        {head + deep + "\n", Error::BadSave, 5},
        {head + "sub nospace\n", Error::BadSave, 5},
        {"QMSAVE 1\ncurrent L01\ncomp x\n", Error::BadSave, 3},
        {"QMSAVE 1\ncurrent L01\nend\n", Error::BadSave, 3},
        {"QMSAVE 1\ncurrent ../L01\nworld ../L01\nend\n", Error::BadSave, 2},
        {"QMSAVE 1\ncurrent L01\nworld a/b\nend\n", Error::BadSave, 3},
        {"QMSAVE 3\ncurrent L01\nworld L01\nobj a ..\\\\x.s\nend\n", Error::BadSave, 4},
        {"QMSAVE 1\ncurrent L01\nworld L01\nobj a /etc/passwd\nend\n", Error::BadSave, 4},
        {"QMSAVE 1\r\ncurrent L01\r\n\r\nworld L01\r\nobj a ../x.s\r\nend\r\n", Error::BadSave, 5},
    };
    for (const Case& c : cases) {
        const saves::SaveReadFailure failure = readFailure(c.text);
        EXPECT_EQ(failure.error, c.error) << c.text;
        EXPECT_EQ(failure.line, c.line) << c.text;
        // The half-built snapshot is freed whole.
        fixtures::CountingResource memory;
        // Reads the same text again through a resource that counts, this time without asking for
        // the failure record.
        EXPECT_FALSE(saves::readSnapshot(c.text, memory).ok());
        EXPECT_EQ(memory.outstanding, 0u) << c.text;
    }
    // Sixty-four brackets around nothing are still accepted, the same limit the writer keeps, so
    // whatever it writes can be read.
    std::string fits = "var x v:";
    for (int i = 0; i < 64; ++i) fits += "[";
    for (int i = 0; i < 64; ++i) fits += "]";
    read(head + fits + "\nend\n");
}

// The prefix "damaged_" in a fixture's name decides which way it is tested: those must fail and
// name a line, all others must read.
TEST(SaveTextReader, TheFixtureWritersSavesReadAndItsDamagedOnesFail)
{
    for (const auto& [name, text] : fixtures::saveTexts()) {
        SCOPED_TRACE(name);
        if (name.starts_with("damaged_")) {
            EXPECT_NE(readFailure(text).line, 0u);
            continue;
        }
        // The fixture's own text need not be laid out as the writer would print it, so the first
        // print is the baseline and the second must match it.
        const std::string once = printed(read(text));
        EXPECT_EQ(printed(read(once)), once);
    }
}

// The first read succeeds and counts its allocations. The read is then repeated once per
// allocation with that one failing, so each point at which memory can run out is tried.
TEST(SaveTextReader, RunningOutOfMemoryAnywhereKeepsNothing)
{
    const std::string text = fixtures::saveTexts()[1].second;
    fixtures::CountingResource counting;
    ASSERT_TRUE(saves::readSnapshot(text, counting).ok());
    // This is the number of allocations made, not those still held, so it stays valid after the
    // snapshot of the line above has been freed.
    const size_t allocations = counting.allocations;
    // Allocations are numbered from 1, so the loop has to include the last one.
    for (size_t failAt = 1; failAt <= allocations; ++failAt) {
        fixtures::CountingResource memory;
        memory.failAt = failAt;
        saves::SaveReadFailure failure;
        // The error must come back both as the result and in the failure record.
        EXPECT_EQ(saves::readSnapshot(text, memory, "", &failure).error(), Error::OutOfMemory) << failAt;
        EXPECT_EQ(failure.error, Error::OutOfMemory);
        EXPECT_EQ(memory.outstanding, 0u) << failAt;
    }
}

// Random snapshots: every tag, lists and records nesting to 8, names with
// spaces, line feeds, carriage returns and backslashes.
class RandomSnapshots {
public:
    // The standard fixes the sequence of mt19937 for a given seed, so a failing round can be
    // repeated.
    explicit RandomSnapshots(uint32_t seed) : random_(seed) {}

    // Builds a whole snapshot in a local Builder, reached by the private helpers through builder_,
    // and moves it out at the end.
    LevelSnapshot make()
    {
        Builder b;
        builder_ = &b;
        // At least one level, since current must name one. The numbered names keep the levels
        // distinct.
        const uint32_t levels = 1 + pick(3);
        for (uint32_t l = 0; l < levels; ++l) {
            LevelRecord& level = b.level("L" + std::to_string(l));
            const uint32_t objects = pick(5);
            for (uint32_t o = 0; o < objects; ++o) makeObject(level);
            for (uint32_t w = pick(3); w > 0; --w) {
                AreaWalkOverride walk{b.text(name()), static_cast<int32_t>(random_()), pick(2) == 1};
                EXPECT_TRUE(snapshot::append(b.snapshot.memory(), level.walkOverrides, walk).ok());
            }
            for (uint32_t s = pick(3); s > 0; --s) {
                SubscriptionRecord sub{b.text(name()), b.text(name()), b.text(name())};
                EXPECT_TRUE(snapshot::append(b.snapshot.memory(), level.subscriptions, sub).ok());
            }
        }
        // Picks one of the levels just made, because the reader refuses a current without a block.
        b.snapshot.current = b.snapshot.levels[pick(levels)].name;
        b.snapshot.hero = b.text(name());
        b.snapshot.name = b.text(name());
        // About two cells in three stay 0, so both printed and left-out cells occur.
        for (uint16_t& cell : b.snapshot.immunity) cell = pick(3) == 0 ? static_cast<uint16_t>(random_()) : 0;
        // The texts and lists are views into the snapshot's arena, which moves along with it, so
        // they outlive the local builder.
        return std::move(b.snapshot);
    }

private:
    // Gives a number from 0 to count - 1, so count must not be 0. The cast is there because the
    // generator's result type may be wider than 32 bits.
    uint32_t pick(uint32_t count) { return static_cast<uint32_t>(random_() % count); }

    // Class names are safe paths: no backslash, which would separate segments.
    std::string name(std::string_view bytes = "ab Z\n\r\\\"#:,[]{}@")
    {
        const std::string_view kBytes = bytes;
        // The fixed first letter keeps a name from being empty, which would leave its field
        // missing, and from starting with a space. Up to five random bytes follow.
        std::string made(1, 'n');
        for (uint32_t i = pick(6); i > 0; --i) made += kBytes[pick(kBytes.size())];
        return made;
    }

    Value value(uint32_t depth)
    {
        Builder& b = *builder_;
        // Cases 7 and up are the containers. At depth 8 only the first seven kinds can be picked,
        // which ends the recursion and keeps the nesting far below the limit of 64.
        switch (pick(depth < 8 ? 9 : 7)) {
        case 0: return Value::ofInt(static_cast<int32_t>(random_()));
        // Any 32 bits will do, so NaNs, infinities and denormals turn up too.
        case 1: return Value::ofFloat(std::bit_cast<float>(static_cast<uint32_t>(random_())));
        // Whole numbers are rare among random bits, so they get a case of their own. They are the
        // ones that need ".0" inside a list.
        case 2: return Value::ofFloat(static_cast<float>(pick(100)));
        case 3: return b.string(name());
        case 4: return Value::nil();
        case 5: return Value::ofBool(pick(2) == 1);
        case 6: return b.reference(name());
        case 7: {
            std::vector<Value> items;
            for (uint32_t i = pick(4); i > 0; --i) items.push_back(value(depth + 1));
            return b.list(items);
        }
        // C++ leaves open which of the two arguments is built first, so the same seed may give
        // different snapshots under different compilers.
        default: return b.record(value(depth + 1), value(depth + 1));
        }
    }

    void vars(ArenaList<VarEntry>& list)
    {
        for (uint32_t v = pick(4); v > 0; --v) builder_->var(list, name(), value(0));
    }

    void makeObject(LevelRecord& level)
    {
        Builder& b = *builder_;
        // The alphabet passed here leaves out the backslash, and the fixed letters in front keep
        // the dots from forming a ".." segment. The kind runs from 0 to 8, and each must come back
        // as it was.
        ObjectRecord& object = b.object(level, name(), "c" + name("ab Z\n\r.#"), static_cast<uint8_t>(pick(9)));
        object.enabled = pick(2);
        object.deleted = pick(2);
        object.placed = pick(2);
        object.heroFlag = pick(2);
        object.spareFlag = pick(2);
        object.battleGrid = pick(2);
        // The states are 0 to 9, as the reader refuses 10.
        object.state = static_cast<uint8_t>(pick(10));
        object.levelPoints = static_cast<int32_t>(random_());
        if (pick(2)) object.idle = b.text(name());
        // The flag is set only together with an animation, because it is saved on the anim line
        // and an object without an animation has no such line.
        if (pick(2)) {
            object.anim = b.text(name());
            object.animFlag = pick(2);
        }
        vars(object.variables);
        for (uint32_t c = pick(3); c > 0; --c) {
            ComponentRecord component{b.text(name()), {}};
            vars(component.variables);
            // An empty component followed by another would hand the next
            // one's variables to it on reading; captures never save one.
            if (component.variables.empty()) continue;
            EXPECT_TRUE(snapshot::append(b.snapshot.memory(), object.components, component).ok());
        }
        for (uint32_t s = pick(3); s > 0; --s) {
            const SkillEntry skill{static_cast<int32_t>(random_()), static_cast<int32_t>(random_()),
                                   static_cast<int32_t>(random_())};
            EXPECT_TRUE(snapshot::append(b.snapshot.memory(), object.skills, skill).ok());
        }
    }

    std::mt19937 random_;
    // Points at the local of the make() call in progress and is set anew by each call, so the
    // helpers that use it may run only from within make().
    Builder* builder_ = nullptr;
};

// Compares what values mean, not where they are stored, as the two sides live in different arenas.
bool sameValue(const Value& a, const Value& b)
{
    if (a.tag != b.tag) return false;
    switch (a.tag) {
    case ValueTag::Float:
        // NaNs match whatever their bits, since those are not saved. Other floats must agree bit
        // for bit, which keeps -0.0 apart from 0.0.
        return std::isnan(a.asFloat()) ? std::isnan(b.asFloat())
                                       : std::bit_cast<uint32_t>(a.asFloat()) == std::bit_cast<uint32_t>(b.asFloat());
    case ValueTag::String: return a.asString() == b.asString();
    // The cells are separate objects on each side, so only the names can agree.
    case ValueTag::Object: return a.asObject()->name == b.asObject()->name;
    case ValueTag::List: {
        if (a.asList().size() != b.asList().size()) return false;
        for (size_t i = 0; i < a.asList().size(); ++i)
            if (!sameValue(a.asList()[i], b.asList()[i])) return false;
        return true;
    }
    case ValueTag::Record:
        // Comparing the first entry is enough because Builder::record makes records of one entry.
        return a.asRecord()->keyCount == b.asRecord()->keyCount && sameValue(a.asRecord()->keys[0], b.asRecord()->keys[0]) &&
               sameValue(a.asRecord()->values[0], b.asRecord()->values[0]);
    default: return a.payload.scalar.low == b.payload.scalar.low;
    }
}

// The order counts as well as the content, since the lists are compared position by position.
bool sameVars(std::span<const VarEntry> a, std::span<const VarEntry> b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !sameValue(a[i].value, b[i].value)) return false;
    return true;
}

// Checks the text first and then the fields. A field the writer left out would still give two
// equal texts, and only the comparison with the original snapshot would show it.
TEST(SaveTextRoundTrip, PrintThenReadIsTheIdentity)
{
    // One generator serves all 500 rounds, so a round can be reached again only by running those
    // before it.
    RandomSnapshots random(54);
    for (int round = 0; round < 500; ++round) {
        const LevelSnapshot original = random.make();
        const std::string text = printed(original);
        const LevelSnapshot back = read(text);
        ASSERT_EQ(printed(back), text) << "round " << round;
        EXPECT_EQ(back.current, original.current);
        EXPECT_EQ(back.hero, original.hero);
        EXPECT_EQ(back.name, original.name);
        EXPECT_EQ(back.immunity, original.immunity);
        // The size checks before the loops are assertions, because the loops index both sides by
        // the original's count.
        ASSERT_EQ(back.levels.size(), original.levels.size());
        for (uint32_t l = 0; l < original.levels.size(); ++l) {
            const LevelRecord& a = original.levels[l];
            const LevelRecord& b = back.levels[l];
            ASSERT_EQ(a.objects.size(), b.objects.size()) << "round " << round;
            for (uint32_t o = 0; o < a.objects.size(); ++o) {
                const ObjectRecord& x = a.objects[o];
                const ObjectRecord& y = b.objects[o];
                EXPECT_EQ(x.name, y.name);
                EXPECT_EQ(x.className, y.className);
                EXPECT_EQ(x.kind, y.kind);
                EXPECT_EQ(x.idle, y.idle);
                EXPECT_EQ(x.anim, y.anim);
                EXPECT_EQ(x.levelPoints, y.levelPoints);
                EXPECT_TRUE(sameVars(x.variables.span(), y.variables.span())) << "round " << round;
                ASSERT_EQ(x.components.size(), y.components.size());
                for (uint32_t c = 0; c < x.components.size(); ++c) {
                    EXPECT_EQ(x.components[c].name, y.components[c].name);
                    EXPECT_TRUE(sameVars(x.components[c].variables.span(), y.components[c].variables.span()));
                }
                EXPECT_EQ(x.skills.size(), y.skills.size());
            }
            ASSERT_EQ(a.walkOverrides.size(), b.walkOverrides.size());
            for (uint32_t w = 0; w < a.walkOverrides.size(); ++w)
                EXPECT_EQ(a.walkOverrides[w].areaName, b.walkOverrides[w].areaName);
            ASSERT_EQ(a.subscriptions.size(), b.subscriptions.size());
            for (uint32_t s = 0; s < a.subscriptions.size(); ++s) {
                EXPECT_EQ(a.subscriptions[s].subscriber, b.subscriptions[s].subscriber);
                EXPECT_EQ(a.subscriptions[s].method, b.subscriptions[s].method);
                EXPECT_EQ(a.subscriptions[s].event, b.subscriptions[s].event);
            }
        }
    }
}

} // namespace
} // namespace qm
