// A World for the inventory screen's tests: two heroes of the party, items
// of declared kinds, places, counts and owners, the hand stance and idle
// picks noted, and the sounds the screen queued.
#pragma once

#include "core/world_harness.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "script/runtime/hook_families.h"
#include "ui/state/inventory_ui.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// One object answers both services, so stance updates and idle picks land in a single list in the
// order they happen. The other overrides do nothing or report success; findAnim hands back the
// name it was asked for, so every animation appears to exist.
class StanceNotes final : public WeaponStance, public ActorAnimation {
public:
    void updateWeaponStance(World&, Object& actor, Object* weapon) override
    {
        // A null weapon is noted as "none": an unarmed Hero gives "Hero:none".
        notes.push_back(std::string(actor.name) + ":" + (weapon ? std::string(weapon->name) : "none"));
    }
    void pickIdle(Object& actor) override { notes.push_back(std::string(actor.name) + ":idle"); }
    void playAnim(Object&, std::string_view, bool, bool) override {}
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}
    std::vector<std::string> notes;
};

// The default owner matches the rig's default hero name, so a rig built with other names must set
// owner here. Both strings are views and must stay alive until item() has run.
struct Gear {
    std::string_view name;
    int32_t kind = 0;  // 10 ammunition, 20 medicine, 30 armour
    int32_t place = 1;
    std::string_view owner = "Hero";
    int32_t classicId = 1;
    int32_t count = 1;
    HostKind host = HostKind::Item;
};

class InventoryRig {
public:
    // This has to stay above world, which binds to a part of it while the members are initialised
    // in order.
    WorldHarness harness;
    World& world = harness.world;
    StanceNotes notes;
    ui::InventoryUi inventory;
    Object* hero = nullptr;
    Object* friendHero = nullptr;

    explicit InventoryRig(std::string_view heroName = "Hero", std::string_view friendName = "Friend")
    {
        world.services.stance = &notes;
        world.services.animation = &notes;
        hero = member(heroName);
        friendHero = member(friendName);
        world.selectedHero = heroName;
    }

    Object* member(std::string_view name)
    {
        return harness.make(name, HostKind::Actor, nullptr, [](ClassRecord& record) { record.heroFlags = 1; });
    }

    // Declares the variables that item() fills, plus icon, which item() leaves alone. The class is
    // registered under its own name rather than the argument.
    Class* itemClass(std::string_view name)
    {
        Class* cls = harness.makeClass(name, {{"owner", TypeKind::String},
                                              {"place", TypeKind::Int},
                                              {"kind", TypeKind::Int},
                                              {"classic_id", TypeKind::Int},
                                              {"count", TypeKind::Int},
                                              {"icon", TypeKind::String}});
        harness.classFiles[std::string(cls->name)] = cls;
        return cls;
    }

    // Makes a class for each call, named like the item, then writes the values of the gear into
    // the object's variables.
    Object* item(const Gear& gear)
    {
        Object* object = harness.make(gear.name, gear.host, itemClass(gear.name));
        // The lookup's result is dereferenced unchecked, so itemClass must keep declaring owner.
        objectVars::owner(*object)->value = Value::ofString(gear.owner);
        objectVars::setPlace(*object, gear.place);
        (void)setVarInt<"kind">(*object, gear.kind);
        (void)setVarInt<"classic_id">(*object, gear.classicId);
        objectVars::setCount(*object, gear.count);
        return object;
    }

    static int32_t place(const Object& object) { return objectVars::placeInt(object); }
    static int32_t count(const Object& object) { return varInt<"count">(object); }
    static std::string owner(const Object& object) { return std::string(varString<"owner">(object)); }

    // Drains the queue: the names are copied before the clear, so a second call returns just what
    // was queued since the first.
    std::vector<std::string> takeSounds()
    {
        std::vector<std::string> names;
        for (const SoundRequest& request : world.sound.sounds) names.emplace_back(request.name);
        world.sound.sounds.clear();
        return names;
    }
};

} // namespace qm::testing
