// The native table as every world registers it: counts, the two maps it
// fills, the golden copy of order, names, signatures and flags, the checker's
// lookup and the classic compiler's question over it, the answers of calls
// by name, the natives a pending level switch holds back, and a class
// function that shadows a native.
#include "core/natives/natives.h"

#include "script/runtime/runtime_harness.h"
#include "core/world_harness.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace qm {
namespace {

// Pins the native table as registerAll fills it, then the behaviour that hangs on it. The first
// tests walk the registrations and their descriptors and compare them with a golden text, the
// runtime's map by name id and its map of script-side names. Later ones put calls through
// callById, where a pending level switch, a class function of the same name or the caller's
// language changes the outcome. Most tests share a fixture that registers the table with a world;
// the shadowing test registers it without one.
const std::filesystem::path kGoldenFolder = std::filesystem::path(QM_TEST_SOURCE_DIR) / "golden";

// Names the set flags by bit number, so flags 0 and 2 give "b0 b2". A lone dash stands for no
// flags, which keeps the column from being empty in the golden text.
std::string flagText(const NativeDescriptor& descriptor)
{
    std::string text;
    for (int bit = 0; bit < 4; ++bit) {
        if (!descriptor.flags[bit]) continue;
        if (!text.empty()) text += ' ';
        text += "b" + std::to_string(bit);
    }
    return text.empty() ? "-" : text;
}

// One line a registration: order, classic name, script-side name, signature,
// flags and the descriptor it shares.
std::string printedTable()
{
    std::string out;
    // The position is part of each line, so moving one registration changes the golden text for
    // every line it shifts.
    uint32_t order = 0;
    for (const natives::Registration& registration : natives::registrations()) {
        const NativeDescriptor& descriptor = natives::descriptorOf(registration);
        out += std::to_string(order++) + " " + std::string(registration.classicName) + " | " +
               (descriptor.scriptName.empty() ? std::string("(none)") : std::string(descriptor.scriptName)) + " | " +
               std::string(descriptor.signature) + " | " + flagText(descriptor) + " | descriptor " +
               std::to_string(registration.descriptor) + "\n";
    }
    return out;
}

class NativeTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(natives::registerAll(world)); }

    // Dereferences the lookup unchecked, so the name must already be known; the fixture's
    // registration sees to that for native names.
    static names::NameId idOf(std::string_view name) { return *names::find(name); }

    testing::WorldHarness harness;
    // References into harness, which must stay declared above them, since members are initialised
    // in declaration order.
    World& world = harness.world;
    Runtime& runtime = world.runtime;
};

TEST_F(NativeTable, GoldenCopyPinsOrderNamesSignaturesAndFlags)
{
    const std::string printed = printedTable();
    const std::filesystem::path golden = kGoldenFolder / "natives.txt";
    // With the variable set to exactly 1 the file is rewritten first and then compared with
    // itself, so such a run passes whatever changed. The difference in the golden file is what has
    // to be read.
    if (const char* update = std::getenv("QM_UPDATE_GOLDEN"); update && std::string(update) == "1")
        testing::writeFileText(golden.string(), printed);
    EXPECT_EQ(printed, testing::readFileText(golden.string()));
}

TEST_F(NativeTable, EveryRegistrationIsEnteredWithTheWorldAsContext)
{
    EXPECT_EQ(natives::registrations().size(), 145u);
    // One fewer than the registrations, because the two delay natives share a descriptor.
    EXPECT_EQ(natives::descriptors().size(), 144u);
    // Equal to the number of registrations, so no two of them fall on the same name id and
    // overwrite each other.
    EXPECT_EQ(runtime.natives.size(), 145u);
    for (const natives::Registration& registration : natives::registrations()) {
        const auto entry = runtime.natives.find(idOf(registration.classicName));
        ASSERT_NE(entry, runtime.natives.end()) << registration.classicName;
        EXPECT_EQ(entry->second.classicName, registration.classicName);
        EXPECT_EQ(entry->second.context, &world);
        EXPECT_EQ(entry->second.fn, registration.fn);
        EXPECT_EQ(entry->second.descriptor.signature, natives::descriptorOf(registration).signature);
    }
}

TEST_F(NativeTable, NativesOfLaterFamiliesAnswerIntZero)
{
    // The natives that answer otherwise for an unknown name and a number,
    // outside a script: their answer printed, or the error they fail with.
    const std::map<std::string_view, std::string> otherAnswers = {
        {"s_stricmp", "4"},          {"GetName", "\"\""},    {"GetNameID", "-1"},
        {"GetClass", "\"\""},         {"str", "\"door\""},     {"Item_GetType", "-1"},
        {"Subscribe", "NotInComponent"}, {"Unsubscribe", "NotInComponent"},
        {"GUI_GetSelectedHero", "\"\""},  // no hero selected
        {"Item_GetNameID", "-1"},           // no such item
        {"Item_GetPlace", "-1"},
        {"PlaceHeroes", "1"},               // placed along "door", which the level lacks
        {"BattleNearest", "nil"},           // no tile list
        {"FighterGetLastAttacker", "nil"},  // no battle
        {"FighterNative", "nil"},           // no such object
        {"FighterSide", "\"\""},
        {"BattleGetVar", "nil"},
        {"BattleSpawnEnemy", "nil"},  // too few arguments
        {"BattleSpawnHero", "nil"},
        {"BattleSpawnCivilian", "nil"},
        {"GetLevel", "\"\""},  // the World has no level name
    };
    const Value args[] = {Value::ofString("door"), Value::ofInt(3)};
    for (const natives::Registration& registration : natives::registrations()) {
        NativeResult result;
        // Preset to a failure, so a native that forgets to write its error is caught instead of
        // passing on a default.
        result.error = Error::ScriptFault;
        // Called directly with a null object and not through callById, so the raw answer is seen,
        // before any conversion to bool.
        registration.fn(result, &world, runtime, nullptr, args, 2);
        // Listed natives are compared as text, where a failure appears as its error name. All the
        // others fall through to the int zero check below.
        if (const auto other = otherAnswers.find(registration.classicName); other != otherAnswers.end()) {
            const std::string answer = result.error == Error::None ? testing::ScriptHarness::printed(result.value)
                                                                   : std::string(errorName(result.error));
            EXPECT_EQ(answer, other->second) << registration.classicName;
            continue;
        }
        EXPECT_EQ(result.error, Error::None) << registration.classicName;
        EXPECT_TRUE(result.value.isInt() && result.value.asInt() == 0) << registration.classicName;
    }
}

TEST_F(NativeTable, ScriptNameMapLacksOnlyTheClassicOnlyNatives)
{
    std::set<std::string_view> unkeyed;
    for (const natives::Registration& registration : natives::registrations()) {
        const NativeDescriptor& descriptor = natives::descriptorOf(registration);
        // The same choice of key that the map is expected to use: the script-side name if there is
        // one, otherwise the classic name.
        const std::string_view key = descriptor.scriptName.empty() ? registration.classicName : descriptor.scriptName;
        if (!runtime.nativeScriptNames.contains(key)) unkeyed.insert(registration.classicName);
    }
    // These four have no script-side name and are not entered under their classic one either, so
    // scripts cannot reach them.
    EXPECT_EQ(unkeyed, (std::set<std::string_view>{"s_stricmp", "GetName", "Disable", "DialogInit"}));
    // These three are entered under their classic name, which is what sets them apart from the
    // four above.
    for (const std::string_view classic : {"EqualsIgnoreCase", "print", "str"}) {
        const auto keyed = runtime.nativeScriptNames.find(classic);
        ASSERT_NE(keyed, runtime.nativeScriptNames.end()) << classic;
        EXPECT_EQ(keyed->second, idOf(classic));
    }
    // 145 registrations, four classic-only, two sharing "path::Delay".
    EXPECT_EQ(runtime.nativeScriptNames.size(), 140u);
}

TEST_F(NativeTable, BothDelayNativesShareOneDescriptorAndTheFirstKeepsTheScriptName)
{
    EXPECT_EQ(runtime.nativeScriptNames.at("path::Delay"), idOf("ActorDelay"));
    const NativeEntry& delay = runtime.natives.at(idOf("ActorDelay"));
    const NativeEntry& queued = runtime.natives.at(idOf("ActorQueueDelay"));
    EXPECT_EQ(delay.fn, queued.fn);
    EXPECT_EQ(delay.descriptor.signature, queued.descriptor.signature);
    // Positions in registration order. A native inserted before them shifts both numbers here and
    // in the loop below.
    EXPECT_EQ(natives::registrations()[102].descriptor, natives::registrations()[103].descriptor);
    for (size_t i = 0; i < natives::registrations().size(); ++i)
        if (i != 103) {
            // Up to 102 a registration has the descriptor of its own index; after the shared pair
            // it lags by one. Registration 104 uses descriptor 103, and the last, 144, uses 143.
            EXPECT_EQ(natives::registrations()[i].descriptor, i < 103 ? i : i - 1);
        }
}

TEST_F(NativeTable, CheckerLookupAcceptsScriptNamesAndRefusesClassicOnes)
{
    struct Row {
        std::string_view name;
        bool found;
        // Has three states: no value means the name may be used, a text is the name to suggest
        // instead, and an empty text means refused with nothing to suggest.
        std::optional<std::string_view> refusal;
        std::string_view signature;
    };
    // A refused name still counts as found and keeps its signature. Only a name that matches
    // nothing, such as one in the wrong case, is not found. ActorQueueDelay suggests path::Delay,
    // although that name leads to ActorDelay.
    const Row rows[] = {
        {"object::Enable", true, std::nullopt, "int(string)"},
        {"EnableObject", true, "object::Enable", "int(string)"},
        {"path::Delay", true, std::nullopt, "int(int)"},
        {"ActorQueueDelay", true, "path::Delay", "int(int)"},
        {"str", true, std::nullopt, "string(any)"},
        {"print", true, std::nullopt, "int(string)"},
        {"s_stricmp", true, "", "int(string, string)"},
        {"DialogInit", true, "", "int(string, string)"},
        {"enableobject", false, std::nullopt, ""},
        {"object::enable", false, std::nullopt, ""},
        {"events::Emit", true, std::nullopt, "int(string event, ?any args...)"},
    };
    for (const Row& row : rows) {
        const NativeLookup lookup = natives::lookupByName(runtime, row.name);
        EXPECT_EQ(lookup.found, row.found) << row.name;
        EXPECT_EQ(lookup.refusal, row.refusal) << row.name;
        EXPECT_EQ(lookup.signature, row.signature) << row.name;
    }
}

TEST_F(NativeTable, FlagsReachTheClassicCompilersQuestion)
{
    struct Row {
        std::string_view name;
        NativeCallInfo info;
    };
    // The braces fill NativeCallInfo in the order of its members, so reordering that struct would
    // silently change what these rows mean.
    const Row rows[] = {
        {"IsHere", {true, true, false}},          {"PlaceActor", {true, false, true}},
        {"BattleNearest", {false, true, false}},  {"GetName", {false, true, false}},
        {"Item_SetPos", {true, false, false}},    {"GetClass", {false, false, false}},
    };
    for (const Row& row : rows) {
        const NativeCallInfo info = runtime.nativeCallInfo(idOf(row.name));
        EXPECT_EQ(info.answersNumber, row.info.answersNumber) << row.name;
        EXPECT_EQ(info.flag0, row.info.flag0) << row.name;
        EXPECT_EQ(info.replayable, row.info.replayable) << row.name;
    }
}

TEST_F(NativeTable, TheNativesThatMoveOrRevealHoldTheirCallsWhileASwitchIsPending)
{
    struct Row {
        std::string_view native;
        natives::DeferredKind kind;
    };
    // EnableHeroes has to stay last. It is the one row that is not held, and the checks below
    // compare held call i with row i, so its kind is never read.
    constexpr Row rows[] = {
        {"LEVEL_Load", natives::DeferredKind::LevelLoad},   {"LEVEL_LoadAB", natives::DeferredKind::LevelLoad},
        {"PlaceHeroes", natives::DeferredKind::PlaceHeroes}, {"PlaceActor", natives::DeferredKind::PlaceActor},
        {"FadeIn", natives::DeferredKind::FadeIn},           {"DisableHeroes", natives::DeferredKind::DisableHeroes},
        {"EnableHeroes", natives::DeferredKind::LevelLoad},  // not held: acts now
    };
    const Value args[] = {Value::ofString("dock")};
    {
        // One script run asks for the switch, then calls each native by name.
        const Runtime::OuterCall outer(runtime);
        ++runtime.outerCalls;
        ++runtime.depth;
        world.switchTarget = "harbour";
        // Ties the pending switch to the current run. It is taken after the increment above, so
        // calls made in this block carry the same serial.
        world.deferredCalls.switchSerial = runtime.outerCalls;
        for (const Row& row : rows) {
            CallFrame frame;
            Value out;
            ASSERT_EQ(runtime.callById(frame, idOf(row.native), row.native, args, out), Error::None);
            // A held placement answers 1, as if it had placed.
            const std::string_view answer = row.native == "PlaceActor" ? "1" : "0";
            EXPECT_EQ(testing::ScriptHarness::printed(out), answer) << row.native;
        }
        // Undone by hand to match the increment above, so the second run starts from the same
        // depth.
        --runtime.depth;
    }
    // A reference, not a copy, so the last check of the test sees whatever the second run did to
    // the list.
    const auto& held = world.deferredCalls.calls;
    ASSERT_EQ(held.size(), std::size(rows) - 1);
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i].kind, rows[i].kind) << rows[i].native;
        // Fatal, because the next line reads the first argument and needs it to exist.
        ASSERT_EQ(held[i].count, 1u);
        EXPECT_EQ(held[i].args[0].asString(), "dock");
    }
    // A later run's level load is ignored; its fade-in acts now.
    {
        const Runtime::OuterCall outer(runtime);
        // The new run has a higher serial than the one stored with the switch, while the switch
        // itself is still pending. That difference alone keeps these calls off the held list.
        ++runtime.outerCalls;
        ++runtime.depth;
        for (const std::string_view native : {"LEVEL_Load", "FadeIn"}) {
            CallFrame frame;
            Value out;
            ASSERT_EQ(runtime.callById(frame, idOf(native), native, args, out), Error::None);
        }
        --runtime.depth;
    }
    // Still the six calls of the first run: neither native of the second run was added.
    EXPECT_EQ(held.size(), std::size(rows) - 1);
}

// The runtime reads the argument conversions of all 32 slots off a
// signature in one pass; they agree with the parameter types one by one.
TEST(NativeSignatures, ConversionMasksAgreeWithTheParameterTypes)
{
    // Beside the real signatures come odd ones: no parentheses, no parameters, an unclosed list,
    // an optional tail and an empty text. Both readings must agree on these too.
    std::vector<std::string_view> signatures = {"broken", "int()", "int(?any args...)", "int(string, any",
                                                "any(list tile, string side)", "int(int, ?string rest...)", ""};
    for (const NativeDescriptor& descriptor : natives::descriptors()) signatures.push_back(descriptor.signature);
    for (const std::string_view signature : signatures) {
        signature::ParamMasks expected;
        for (uint32_t index = 0; index < 32; ++index) {
            const std::string_view type = signature::paramType(signature, index);
            // The two masks differ only for a slot whose type reads as empty: it sets
            // objectsAsNames but not boolsAsInts. A string slot sets both, and an any slot sets
            // neither.
            if (type != "any") expected.objectsAsNames |= uint32_t{1} << index;
            if (type != "any" && !type.empty()) expected.boolsAsInts |= uint32_t{1} << index;
        }
        const signature::ParamMasks masks = signature::paramMasks(signature);
        EXPECT_EQ(masks.objectsAsNames, expected.objectsAsNames) << signature;
        EXPECT_EQ(masks.boolsAsInts, expected.boolsAsInts) << signature;
    }
}

TEST(NativeShadowing, AClassFunctionNamedLikeANativeIsCalledInstead)
{
    testing::ScriptHarness harness;
    ASSERT_TRUE(harness.load("component probe {\n    fn EnableObject(who) { return 7; }\n}\n"));
    ASSERT_TRUE(natives::registerAll(harness.runtime, nullptr));
    Object* plain = harness.addObject("plain");
    const names::NameId id = *names::find("EnableObject");
    const Value args[] = {Value::ofString("door")};
    // Both calls use the same id, name and argument; only self differs. The probe's class has the
    // function and answers 7, while the plain object has none and gets the native's 0.
    for (Object* self : {harness.probe, plain}) {
        CallFrame frame;
        frame.self = self;
        Value out;
        ASSERT_EQ(harness.runtime.callById(frame, id, "EnableObject", args, out), Error::None);
        ASSERT_TRUE(out.isInt());
        EXPECT_EQ(out.asInt(), self == plain ? 0 : 7) << self->name;
    }
}

// A stand-in answering int 5 with no error.
void answerFive(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t)
{
    // The error is left alone, so the result counts as a success only if the caller started it
    // that way.
    result.value = Value::ofInt(5);
}

TEST_F(NativeTable, ABoolNativeCalledByNameAnswersByTheCallersLanguage)
{
    // Only the body is replaced. Both natives now answer the same int 5, so any difference between
    // their rows comes from what their entries say about the answer.
    runtime.natives.at(idOf("IsObject")).fn = answerFive;
    runtime.natives.at(idOf("FighterGetHp")).fn = answerFive;
    FnDecl classicFunction;
    classicFunction.isScript = false;
    FnDecl scriptFunction;
    scriptFunction.isScript = true;
    struct Row {
        std::string_view native;
        const FnDecl* caller;  // none: no calling function is known
        std::string_view answer;
    };
    // For a classic caller the 5 of IsObject becomes 1, so the answer is reduced to a truth value
    // and not passed through. With no calling function known, it is treated as for a script.
    const Row rows[] = {
        {"IsObject", nullptr, "true"},      {"IsObject", &scriptFunction, "true"},
        {"IsObject", &classicFunction, "1"}, {"FighterGetHp", &scriptFunction, "5"},
        {"FighterGetHp", &classicFunction, "5"},
    };
    for (const Row& row : rows) {
        CallFrame frame;
        // The calling function is the only thing in the frame that varies between rows, and its
        // isScript decides the form of the answer.
        frame.function = row.caller;
        Value out;
        ASSERT_EQ(runtime.callById(frame, idOf(row.native), row.native, {}, out), Error::None);
        EXPECT_EQ(testing::ScriptHarness::printed(out), row.answer) << row.native;
    }
}

} // namespace
} // namespace qm
