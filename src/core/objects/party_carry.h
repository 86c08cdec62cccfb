// The objects that travel with the party into another level, as the level
// change hands them over: each with its class, its saved variables and
// component values, and the event subscriptions that go with them. The
// caller owns the record; the World only reads it.
#pragma once

#include "core/objects/host.h"
#include "script/values/value.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

namespace qm {

// A saved variable: object references in the value are texts (a name, a
// "level::name" or an "owner#component"), resolved when laid back.
struct SavedVariable {
    std::string name;
    Value value;
};

struct CarriedComponentValues {
    std::string component;  // compared byte for byte
    std::vector<SavedVariable> variables;
};

struct CarriedObject {
    std::string name;
    std::string className;
    std::string classPath;        // what objectForClassicPath takes; empty for a removed object
    std::string modelName;        // its model or sprite, as the level change found it; not read by the world model
    std::string generatedSource;  // the classic source made for its class; empty when none
    std::vector<SavedVariable> variables;
    std::vector<CarriedComponentValues> components;
    std::vector<WeaponSkill> weaponSkills;
    int32_t skillValue = 0;
    float pendingExperience = 0.0f;  // not read by the world model
    HostKind kind = HostKind::Other;  // low 4 bits used
    uint8_t heroFlag = 0;     // a party hero: the host's heroFlags bit 0
    uint8_t heroFlagSet = 0;  // the host's hero byte: made from a hero class, or made a hero by a script
    uint8_t removed = 0;      // deleted in the level it comes from
};

// A component subscriber is named "<owner>#<component>".
struct CarriedSubscription {
    std::string subscriber;
    std::string event;
    std::string method;
};

struct PartyCarry {
    // Where the variables' texts, lists and records live when the record
    // does not borrow them; shared so that copies of the record keep it.
    std::shared_ptr<std::pmr::monotonic_buffer_resource> storage;
    std::string levelName;
    std::string second;  // not read by the world model
    std::vector<CarriedObject> objects;
    std::vector<CarriedSubscription> subscriptions;
};

} // namespace qm
