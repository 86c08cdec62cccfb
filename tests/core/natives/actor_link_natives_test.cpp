// The natives that show and hide link meshes and attach actors to a carrier:
// each called through the native table, the carrier's model given by a
// stand-in animation service with the fixture actor model's two link points
// ("hand_r" at (0.5, 1, 0), "hand_l" at (-0.5, 1, 0), base offset
// (0, 0.25, 0), scale 2).
#include "core/natives/natives.h"

#include "core/objects/object_vars.h"
#include "core/world_harness.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

// Model markers hold their numbers as raw 32-bit words, so floats go in as bit patterns, and
// comparing those words later is exact, with no rounding allowance.
uint32_t floatBits(float value) { return std::bit_cast<uint32_t>(value); }

// The model every carrier has, or none.
class TwoPointModel final : public ActorAnimation {
public:
    // The first three words are the point's position and the fourth its angle. Only hand_r has a
    // nonzero angle, 7, so a test can see that the angle came from the chosen point.
    std::vector<ModelMarker> points = {{"hand_r", {floatBits(0.5f), floatBits(1.0f), 0, floatBits(7.0f), 0, 0, 0}},
                                       {"hand_l", {floatBits(-0.5f), floatBits(1.0f), 0, 0, 0, 0, 0}}};
    // When false, modelLinks answers nullopt. That is a different case from a model whose point
    // list is empty: attaching by link then succeeds with zero offsets, while an empty list
    // attaches nothing.
    bool present = true;
    float scale = 2.0f;

    void playAnim(Object&, std::string_view, bool, bool) override {}
    void pickIdle(Object&) override {}
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    // The object is ignored, so the fields above describe the model of every actor in the test at
    // once, and changing one affects carrier and rider alike.
    std::optional<ModelLinks> modelLinks(const Object&) override
    {
        if (!present) return std::nullopt;
        return ModelLinks{{0.0f, 0.25f, 0.0f}, scale, points};
    }
    void placePartyAtPath(std::string_view, int32_t) override {}
};

class ActorLinkNatives : public ::testing::Test {
protected:
    TwoPointModel model;  // outlives the World that borrows it
    testing::WorldHarness harness;
    World& world = harness.world;

    void SetUp() override
    {
        world.services.animation = &model;
        // The level must be current before setActorScale runs below, because that helper writes
        // through world.currentLevel.
        world.currentLevel =
            harness.make("level1", HostKind::Level, harness.makeClass("level1", {{"actor_scale", TypeKind::Float}}));
        setActorScale(1.0f);
    }

    void setActorScale(float scale) { getVar<"actor_scale">(*world.currentLevel)->value = Value::ofFloat(scale); }

    Object* actor(std::string_view name) { return harness.make(name, HostKind::Actor); }

    // The class is named like the object and declares both variables first, since the getVar
    // results are written through without a check. An empty mesh is allowed and makes an item that
    // shows nothing.
    Object* item(std::string_view name, std::string_view mesh, int32_t twoHanded)
    {
        Class* cls = harness.makeClass(name, {{"mesh", TypeKind::String}, {"two_handed", TypeKind::Int}});
        Object* object = harness.make(name, HostKind::Weapon, cls);
        getVar<"mesh">(*object)->value = Value::ofString(mesh);
        getVar<"two_handed">(*object)->value = Value::ofInt(twoHanded);
        return object;
    }

    // Runs the native whose classic name matches and demands no error and the int 0, so it only
    // suits natives that answer 0. A null caller is passed on as it is, for the natives that find
    // their actor by name.
    void call(std::string_view native, Object* caller, std::vector<Value> args)
    {
        NativeResult result;
        // Starting from a fault makes a misspelt native fail the test: if no registration matches,
        // nothing overwrites this value.
        result.error = Error::ScriptFault;
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == native)
                registration.fn(result, &world, world.runtime, caller, args.data(), static_cast<uint32_t>(args.size()));
        EXPECT_EQ(result.error, Error::None) << native;
        EXPECT_TRUE(result.value.isInt() && result.value.asInt() == 0) << native;
    }
};

Value linkText(std::string_view value) { return Value::ofString(value); }
Value linkFloat(float value) { return Value::ofFloat(value); }

// Keeps the list's own order, so the expected strings check the order of the meshes as well as
// their content. An actor showing nothing gives an empty string.
std::string shownMeshes(const ActorState& actor)
{
    std::string out;
    for (const LinkMesh& entry : actor.linkMeshes)
        out += (out.empty() ? "" : ", ") + std::string(entry.link) + ": " + std::string(entry.mesh);
    return out;
}

// The rows share one actor and build on each other, so "after" is the whole list left by all calls
// so far. Moving or dropping a row changes what the later ones must expect.
TEST_F(ActorLinkNatives, LinkMeshesAreShownAndHidden)
{
    Object* hero = actor("hero");
    ActorState& state = hero->host->actor;
    item("rifle", "rifle_mesh", 1);
    item("knife", "knife_mesh", 0);
    item("charm", "", 0);
    struct Row {
        std::string_view what;
        std::string_view native;
        std::vector<Value> args;
        std::string after;
    };
    // Link names match in any case and the entry keeps its first spelling: "BACK" with "axe" turns
    // "back: sword" into "back: axe". The item's two_handed picks the link, 1 giving two_hands and
    // 0 one_hand. Refused calls, such as an empty mesh or a number, leave the list as it was.
    const std::vector<Row> rows = {
        {"a mesh on the back", "ActivateLink", {linkText("back"), linkText("sword")}, "back: sword"},
        {"another mesh on the same link", "ActivateLink", {linkText("BACK"), linkText("axe")}, "back: axe"},
        {"an empty mesh", "ActivateLink", {linkText("back"), linkText("")}, "back: axe"},
        {"a mesh given as a number", "ActivateLink", {linkText("hip"), Value::ofInt(3)}, "back: axe"},
        {"a second link", "ActivateLink", {linkText("hip"), linkText("pouch"), Value::ofInt(1)},
         "back: axe, hip: pouch"},
        {"a two-handed item", "Actor_ActivateLink", {linkText("hero"), linkText("rifle")},
         "back: axe, hip: pouch, two_hands: rifle_mesh"},
        {"a one-handed item", "Actor_ActivateLink", {linkText("HERO"), linkText("knife")},
         "back: axe, hip: pouch, two_hands: rifle_mesh, one_hand: knife_mesh"},
        {"an item without a mesh", "Actor_ActivateLink", {linkText("hero"), linkText("charm")},
         "back: axe, hip: pouch, two_hands: rifle_mesh, one_hand: knife_mesh"},
        {"no such item", "Actor_ActivateLink", {linkText("hero"), linkText("nothing")},
         "back: axe, hip: pouch, two_hands: rifle_mesh, one_hand: knife_mesh"},
        {"hiding a link in the middle", "DeactivateLink", {linkText("Hip")},
         "back: axe, two_hands: rifle_mesh, one_hand: knife_mesh"},
        {"hiding a link not shown", "DeactivateLink", {linkText("hip")},
         "back: axe, two_hands: rifle_mesh, one_hand: knife_mesh"},
        {"hiding all", "Actor_DeactivateAllLinks", {linkText("hero")}, ""},
    };
    for (const Row& row : rows) {
        // Cleared before every row, so the check after the loop speaks for the last row alone:
        // hiding all links must mark the change.
        state.linksChanged = 0;
        // The "Actor_" natives take the actor's name as first argument and get no caller here,
        // while the others work on the caller.
        const bool byName = row.native.starts_with("Actor_");
        call(row.native, byName ? nullptr : hero, row.args);
        EXPECT_EQ(shownMeshes(state), row.after) << row.what;
    }
    EXPECT_EQ(state.linksChanged, 1);

    // Not an actor: nothing.
    Object* door = harness.make("door", HostKind::Anim);
    call("ActivateLink", door, {linkText("back"), linkText("sword")});
    EXPECT_TRUE(door->host->actor.linkMeshes.empty());
}

TEST_F(ActorLinkNatives, AttachOffsetsOnTheTwoPointModel)
{
    Object* mount = actor("mount");
    Object* rider = actor("rider");
    ActorState& state = rider->host->actor;
    struct Offsets {
        float forward, up, side, angle;
    };
    struct Row {
        std::string_view what;
        std::function<void()> arrange;
        std::string_view native;
        std::vector<Value> args;
        bool attached;
        Offsets offsets;
    };
    // The divisor is actor_scale times the model's scale, 1 × 2 in the first row. From 3, 4, 5, 6
    // come side 3 / 2 = 1.5, forward 5 / 2 = 2.5, up 6 / 2 = 3 and angle 6; the 4 shows in no
    // offset, yet an int there refuses the call. For the size of 0, 1e-30 × 1e-20 is too small for
    // a float and becomes 0. By link, up is the point's 1 plus the base 0.25, not divided.
    const std::vector<Row> rows = {
        // Scale 1 × the model's 2: the numbers are halved, the fourth kept.
        {"four floats", [] {}, "AttachActors", {linkFloat(3), linkFloat(4), linkFloat(5), linkFloat(6)}, true,
         {2.5f, 3, 1.5f, 6}},
        {"an int among them", [] {}, "AttachActors", {linkFloat(3), Value::ofInt(4), linkFloat(5), linkFloat(6)},
         false, {}},
        {"no model: 24", [&] { model.present = false; }, "AttachActors",
         {linkFloat(48), linkFloat(0), linkFloat(24), linkFloat(12)}, true, {1, 0.5f, 2, 12}},
        {"a model without a scale: 24", [&] { model.scale = 0.0f; }, "AttachActors",
         {linkFloat(48), linkFloat(0), linkFloat(24), linkFloat(12)}, true, {1, 0.5f, 2, 12}},
        // A size that comes to 0 gives no offset rather than infinities.
        {"a size of 0", [&] { setActorScale(1e-30f); model.scale = 1e-20f; }, "AttachActors",
         {linkFloat(3), linkFloat(4), linkFloat(5), linkFloat(6)}, true, {0, 0, 0, 6}},
        {"the right hand", [] {}, "AttachActorsByLink", {linkText("hand_r")}, true, {0.5f, 1.25f, 0, 7}},
        {"the left hand in capitals", [] {}, "AttachActorsByLink", {linkText("HAND_L")}, true, {-0.5f, 1.25f, 0, 0}},
        {"a link the model lacks", [] {}, "AttachActorsByLink", {linkText("foot")}, false, {}},
        {"no link name and no unnamed point", [] {}, "AttachActorsByLink", {Value::ofInt(2)}, false, {}},
        {"a model without link points", [&] { model.points.clear(); }, "AttachActorsByLink",
         {linkText("hand_r")}, false, {}},
        {"a carrier without a model", [&] { model.present = false; }, "AttachActorsByLink", {linkText("hand_r")}, true,
         {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An untouched model supplies the default points, since a row may have cleared the shared
        // ones.
        const TwoPointModel fresh;
        model.points = fresh.points;
        model.present = true;
        model.scale = 2.0f;
        setActorScale(1.0f);
        // Overwrites the rider's state in place, so the reference stays good and no row sees the
        // attachment of the one before.
        state = ActorState{};
        row.arrange();
        // Both natives take the carrier and then the rider, so the rows list only what follows
        // these two names.
        std::vector<Value> args = {linkText("mount"), linkText("rider")};
        args.insert(args.end(), row.args.begin(), row.args.end());
        call(row.native, nullptr, args);
        EXPECT_EQ(state.holder, row.attached ? mount : nullptr);
        // The rider was reset and not placed by the test, so a 1 here comes from attaching.
        EXPECT_EQ(state.placed, row.attached ? 1 : 0);
        EXPECT_FLOAT_EQ(state.carryForward, row.offsets.forward);
        EXPECT_FLOAT_EQ(state.carryUp, row.offsets.up);
        EXPECT_FLOAT_EQ(state.carrySide, row.offsets.side);
        EXPECT_FLOAT_EQ(state.carryAngle, row.offsets.angle);
    }
    // Not actors: nothing.
    harness.make("crate", HostKind::Item);
    // The last row left the rider attached to mount, so without this reset the null holder
    // expected below would fail.
    state = ActorState{};
    call("AttachActors", nullptr,
         {linkText("crate"), linkText("rider"), linkFloat(3), linkFloat(4), linkFloat(5), linkFloat(6)});
    call("AttachActorsByLink", nullptr, {linkText("mount"), linkText("crate"), linkText("hand_r")});
    EXPECT_EQ(state.holder, nullptr);
}

// Two riders on mount must be let go together, while the one on cart shows that another carrier's
// rider is left alone.
TEST_F(ActorLinkNatives, DetachingLetsGoEveryRiderOfTheCarrier)
{
    Object* mount = actor("mount");
    Object* cart = actor("cart");
    Object* first = actor("first");
    Object* second = actor("second");
    Object* other = actor("other");
    call("AttachActorsByLink", nullptr, {linkText("mount"), linkText("first"), linkText("hand_r")});
    call("AttachActorsByLink", nullptr, {linkText("mount"), linkText("second"), linkText("hand_l")});
    call("AttachActorsByLink", nullptr, {linkText("cart"), linkText("other"), linkText("hand_l")});
    // The nonzero offsets make it visible that detaching also clears modelOffset, which would
    // otherwise be zero from the start.
    for (std::string_view name : {"first", "second", "other"})
        call("SetActorAddVariables", nullptr, {linkText(name), linkFloat(1), linkFloat(2), linkFloat(3)});

    // Neither call may free anyone: the first names no object, and the second names a rider, not a
    // carrier. Detaching goes by who holds, not by who is held.
    call("DetachActorsFrom", nullptr, {linkText("cart-less")});
    call("DetachActorsFrom", nullptr, {linkText("first")});  // carries nobody
    EXPECT_EQ(first->host->actor.holder, mount);
    EXPECT_EQ(first->host->actor.modelOffset, (std::array<float, 3>{1, 2, 3}));

    call("DetachActorsFrom", nullptr, {linkText("MOUNT")});
    for (Object* rider : {first, second}) {
        EXPECT_EQ(rider->host->actor.holder, nullptr);
        EXPECT_EQ(rider->host->actor.modelOffset, (std::array<float, 3>{}));
    }
    EXPECT_EQ(other->host->actor.holder, cart);
    EXPECT_EQ(other->host->actor.modelOffset, (std::array<float, 3>{1, 2, 3}));
}

// The refused calls come first, while the link is still off, so a 0 after each of them shows that
// it set nothing.
TEST_F(ActorLinkNatives, LinkActorHoldsTheRiderAtAPointOfTheCallersModel)
{
    Object* mount = actor("mount");
    Object* rider = actor("rider");
    const RiderLink& link = rider->host->actor.riderLink;
    call("LinkActor", mount, {linkText("saddle"), linkText("rider")});
    EXPECT_EQ(link.on, 0);
    call("LinkActor", mount, {linkText("HAND_R"), linkText("nobody")});
    EXPECT_EQ(link.on, 0);
    // Without a model the link is refused, whereas AttachActorsByLink accepts such a carrier and
    // uses zero offsets.
    model.present = false;
    call("LinkActor", mount, {linkText("hand_r"), linkText("rider")});
    EXPECT_EQ(link.on, 0);
    model.present = true;
    call("LinkActor", mount, {linkText("HAND_R"), linkText("rider")});
    EXPECT_EQ(link.on, 1);
    EXPECT_EQ(link.carrier, mount);
    // The link keeps the spelling given by the caller, though the model names the point "hand_r".
    EXPECT_EQ(link.link, "HAND_R");
    // These are the marker's first four words unchanged. The height stays 1.0, without the base
    // offset of 0.25 that AttachActorsByLink adds.
    EXPECT_EQ(link.point, (std::array<uint32_t, 4>{floatBits(0.5f), floatBits(1.0f), 0, floatBits(7.0f)}));
}

} // namespace
} // namespace qm
