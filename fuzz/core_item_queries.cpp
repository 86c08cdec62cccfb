// Arbitrary item variables through the item queries: the backpack and tab
// lists, ammunition counts and rules, equipping's kind reading, the display
// name and a container's relation lists. The input: an object count, then per
// object its host kind and hidden flag and the values of "owner", "place",
// "kind", "count", "classic_id", "ammo", "damage_kind" and "itm_1" (each a
// tag byte and its payload: an int, a float of any bits, a short text, a bool
// or nothing).
#include "core/classes/world_objects.h"
#include "core/objects/container_items.h"
#include "core/objects/host.h"
#include "core/objects/item_cards.h"
#include "core/objects/item_lists.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "script/values/names.h"

#include "byte_reader.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace qm;

// The input gives each object's values in this order, since the read, declare and store loops
// below all index this array. Reordering it changes what an existing input means.
constexpr std::array<std::string_view, 8> kItemVariables = {"owner", "count", "place", "kind",
                                                        "classic_id", "ammo", "damage_kind", "itm_1"};

// Reads one tag byte, then the payload that the tag asks for. The text is built in the caller's
// string, so each value that must stay readable needs a string of its own.
Value takeValue(ByteReader& reader, std::string& text)
{
    // Five cases share the 256 tag values: a tag of 7 gives 7 % 5 = 2, a text, while a remainder
    // of 4 gives nil and takes no payload.
    switch (reader.take<uint8_t>() % 5) {
    case 0: return Value::ofInt(reader.take<int32_t>());
    case 1: return Value::ofFloat(reader.take<float>());
    case 2: {
        const size_t length = reader.take<uint8_t>() % 12;
        text.clear();
        // Builds texts of up to 11 characters from commas and the letters a to d, so that lists
        // with empty, repeated or single parts come up often. A comma costs one input byte and a
        // letter two: 4 gives ',', while 5 then 6 gives 'a' + 2, which is 'c'.
        for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(reader.take<uint8_t>() % 4 == 0 ? ',' : 'a' + reader.take<uint8_t>() % 4));
        return Value::ofString(text);
    }
    case 3: return Value::ofBool(reader.take<uint8_t>() & 1);
    default: return Value::nil();
    }
}

// Picks the declared type from the value the slot will receive, so that declaration and value
// agree. Bools fall to Other; nil would too, but the caller leaves nil values undeclared.
TypeKind kindOf(const Value& value)
{
    if (value.isInt()) return TypeKind::Int;
    if (value.isFloat()) return TypeKind::Float;
    if (value.isString()) return TypeKind::String;
    return TypeKind::Other;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader reader{{data, size}};
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    // Gives 1 to 24 objects, never none: a byte of 24 gives 1 and a byte of 255 gives 16.
    const size_t count = reader.take<uint8_t>() % 24 + 1;
    // One string per object and variable, sized up front: a later value does not overwrite an
    // earlier text, and the strings do not move while the queries run.
    std::vector<std::string> texts(count * kItemVariables.size());
    constexpr std::array<HostKind, 4> kKinds = {HostKind::Item, HostKind::Weapon, HostKind::Actor, HostKind::Anim};
    for (size_t index = 0; index < count; ++index) {
        // One byte carries two choices: the low two bits pick the host kind and the next bit the
        // hidden flag. For example 6 gives index 2, Actor, and hidden 1.
        const uint8_t kind = reader.take<uint8_t>();
        // The values are read before the class is made, because its declarations depend on which
        // of them are nil and on the kinds of the rest.
        std::array<Value, kItemVariables.size()> values;
        for (size_t at = 0; at < kItemVariables.size(); ++at)
            values[at] = takeValue(reader, texts[index * kItemVariables.size() + at]);
        // Each object gets a class of its own, as the set of declared variables and their types
        // differs from object to object.
        Result<Class*> cls = world.runtime.makeClass("c" + std::to_string(index), nullptr);
        if (!cls) return 0;
        // A nil value leaves its variable undeclared, so the queries also meet objects that lack
        // it altogether.
        for (size_t at = 0; at < kItemVariables.size(); ++at)
            if (!values[at].isNil())
                (void)(*cls)->declarations.push(world.runtime.worldArena(), ClassDeclaration{kItemVariables[at], kindOf(values[at])});
        ClassRecord record;
        record.initForExtension("");
        record.kind = kKinds[kind % kKinds.size()];
        record.hidden = (kind >> 2) & 1;
        // The number keeps the names distinct while the first letter cycles through a to d: index
        // 5 gives "b5".
        Result<Object*> made = world::createObject(world, std::string(1, static_cast<char>('a' + index % 4)) + std::to_string(index), *cls, record);
        if (!made) return 0;
        // Values go in only after creation, when the object has its slots. The lookup can come
        // back null, as for a variable left undeclared above.
        for (size_t at = 0; at < kItemVariables.size(); ++at)
            if (VarSlot* slot = (*made)->varById(*names::intern(kItemVariables[at]))) slot->value = values[at];
    }
    // Taken once the objects all exist, since a span does not follow a list that grows.
    const std::span<Object* const> objects = world.runtime.objects;
    inventory::ItemList list;
    // Every object takes the holder's part in turn, whatever its host kind, so actors, weapons and
    // plain items alike are asked for a backpack, ammunition and contents. The same list is
    // refilled by each query.
    for (Object* holder : objects) {
        if (inventory::backpackList(objects, *holder, list) > inventory::kListCapacity) std::abort();
        for (const inventory::Tab tab : {inventory::Tab::Weapons, inventory::Tab::Items, inventory::Tab::Keys})
            if (inventory::tabList(tab, objects, *holder, list) > inventory::kListCapacity) std::abort();
        (void)inventory::countOfClass(objects, holder->name, inventory::itemKind(*holder));
        // Each rule is tried with the object as holder and its own name as the other argument;
        // only a crash counts here, as the answer is dropped.
        for (const inventory::AmmunitionRule rule : {inventory::AmmunitionRule::CounterStrike,
                                                     inventory::AmmunitionRule::AimFields,
                                                     inventory::AmmunitionRule::WeaponList})
            (void)inventory::hasAmmunition(rule, objects, *holder, holder->name);
        (void)inventory::displayName(rules.catalogue(), *holder);
        inventory::ContainerRows rows;
        if (inventory::containerItems(world.runtime, *holder, rows) > inventory::kRelationCount) std::abort();
    }
    return 0;
}
