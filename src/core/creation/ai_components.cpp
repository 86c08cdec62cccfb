/*
 * Gives a fighter the script components that its abilities row and its AI scoring row name.
 * selectAiComponents first removes those set up earlier, then attaches what is missing through
 * attachAiComponent. The aiSetup mark on a component tells the ones made here from those attached
 * in other ways, which are left alone. A component that cannot be used is reported and skipped, so
 * the fighter still gets the others.
 */
#include "core/creation/fighter_setup.h"

#include "core/battle/abilities_row.h"
#include "core/battle/battle_log.h"
#include "core/battle/battle_queries.h"
#include "core/battle/fighter_rows.h"
#include "core/classes/component_attach.h"
#include "core/schema/block_lookup.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/checker/checker.h"

#include <array>
#include <vector>

namespace qm::world {
namespace {

// Settings beyond this number are dropped without a message.
constexpr size_t kMaxComponentValues = 16;
// For a param of one of these types a text setting is taken as the name of an object.
constexpr std::array<std::string_view, 4> kObjectParamTypes = {"object", "fighter", "item", "weapon"};
// Compared exactly, including case; one match among a component's host kinds is enough.
constexpr std::array<std::string_view, 3> kFighterRoles = {"fighter", "Enemy", "Hero"};

// The component's own name in a reference ("module::Name" gives "Name").
std::string_view ownName(std::string_view reference)
{
    const size_t split = reference.rfind("::");
    return split == std::string_view::npos ? reference : reference.substr(split + 2);
}

// Only components with the aiSetup mark count, so one of the same name attached in another way
// does not stop the set-up. The module part is ignored: "a::Guard" and "b::Guard" are the same
// here.
bool hasSetUpComponent(const Object& fighter, std::string_view reference)
{
    for (const Object* component : fighter.components)
        if (component->aiSetup != 0 && component->name == ownName(reference)) return true;
    return false;
}

// A component that lists no host kinds is not for fighters.
bool forFighters(const ComponentDecl& component)
{
    for (const std::string_view role : component.hostKinds)
        for (const std::string_view wanted : kFighterRoles)
            if (role == wanted) return true;
    return false;
}

bool namesObjectParam(const ComponentDecl& component, std::string_view name)
{
    for (const FieldDecl& field : component.fields) {
        if (field.isVariable || field.name != name) continue;
        for (const std::string_view type : kObjectParamTypes)
            if (field.typeText == type) return true;
    }
    return false;
}

// Numbers and booleans pass as they are. A text "Bob" stays a string unless the param has an
// object type; then it becomes the object called Bob, or nil when there is none.
Value settingValue(World& world, const ComponentDecl& component, const rows::ScriptSetting& setting)
{
    switch (setting.kind) {
    case rows::ScriptSetting::Int: return Value::ofInt(setting.intValue);
    case rows::ScriptSetting::Float: return Value::ofFloat(setting.floatValue);
    case rows::ScriptSetting::Bool: return Value::ofBool(setting.boolValue);
    default: break;
    }
    if (!namesObjectParam(component, setting.name)) return Value::ofString(setting.text);
    Object* const named = world.runtime.findObject(setting.text);
    return named ? named->asValue() : Value::nil();
}

void logLine(World& world, std::string_view fighter, std::string_view middle, std::string_view name,
             std::string_view tail)
{
    battleLog::writeLine(world.battle.battleLog, {battleLog::plain("  "), battleLog::name(fighter),
                                                  battleLog::plain(middle), battleLog::name(name),
                                                  battleLog::plain(tail)});
}

} // namespace

// Success does not mean that a component was attached: an unknown name, a wrong host kind and a
// script fault are each reported and still return success.
Status attachAiComponent(BattleState&, World& world, Object& fighter, const rows::AbilityScript& entry)
{
    const Checker* checker = blocks::checkerOf(world.runtime);
    // Without a checker the lookup stays empty and ends in the "no component" line.
    const names::ComponentLookup found =
        checker ? names::resolveRef(*checker, world.runtime.worldArena(), nullptr, entry.name)
                : names::ComponentLookup{};
    QM_TRY(found.error);
    if (!found.component) {
        logLine(world, fighter.name, ": no component ", entry.name, "\n");
        return success();
    }
    const ComponentDecl& component = *found.component;
    if (!forFighters(component)) {
        logLine(world, fighter.name, ": ", entry.name, " is not for fighter\n");
        return success();
    }
    std::vector<NamedValue> values;
    for (const rows::ScriptSetting& setting : entry.settings) {
        if (values.size() == kMaxComponentValues) break;
        values.push_back(NamedValue{setting.name, settingValue(world, component, setting)});
    }
    const Result<Object*> attached = attachComponent(world, fighter, component, values);
    if (attached) {
        (*attached)->aiSetup = 1;
        return success();
    }
    // Tested before lastError is read, because that record describes script faults and not a lack
    // of memory.
    if (attached.error() == Error::OutOfMemory) return Error::OutOfMemory;
    const ScriptError& error = world.runtime.lastError;
    log::warn(text::cat(error.file, ":", error.line, ": ", error.message, " (", entry.name, " on ", fighter.name,
                        ")"));
    return success();
}

// With keepListed, components the row still names stay as they are, with their state; without it
// each one set up earlier is removed and made afresh.
Status selectAiComponents(BattleState& battle, World& world, Object& fighter, bool keepListed)
{
    const ai::ClassNumberOf classNumber = core::classNumberOf(world);
    const rows::AbilitiesRow& row = core::fighterAbilitiesRow(world.runtime, world.rules, fighter, classNumber);
    const auto listed = [&row](const Object& component) {
        for (const rows::AbilityScript& entry : row.scripts)
            if (component.name == ownName(entry.name)) return true;
        return false;
    };
    fighter.components.retainIf([&](Object* component) {
        return component->aiSetup == 0 || (keepListed && listed(*component));
    });
    // Removed components may have granted marks, so the fighter's mask is rebuilt from those that
    // remain before new ones are attached.
    fighter.rebuildTraitMask();
    // The test runs anew for each entry, so it passes over kept components and also a second row
    // entry with the same own name.
    for (const rows::AbilityScript& entry : row.scripts)
        if (!hasSetUpComponent(fighter, entry.name)) QM_TRY(attachAiComponent(battle, world, fighter, entry));

    // Stays null for a fighter that is not in the battle's list, who then counts as no enemy when
    // the profile is chosen.
    const BattleFighter* record = nullptr;
    for (const BattleFighter& one : battle.fighters)
        if (one.object == &fighter) record = &one;
    const bool enemy = record && record->side == BattleSide::Enemy;
    const rows::AiProfileRow profile = ai::chooseProfile(world, fighter, enemy, classNumber);
    // A profile that names no scoring row uses "generic".
    const rows::AiScoringRow scoring =
        ai::scoringRow(world.rules, profile.scoring.empty() ? std::string_view("generic") : profile.scoring);
    // The scoring script comes last and without settings, so when the row also lists it, the
    // component made with the row's settings is the one that stays.
    if (!scoring.script.empty() && !hasSetUpComponent(fighter, scoring.script))
        QM_TRY(attachAiComponent(battle, world, fighter, rows::AbilityScript{scoring.script, {}}));
    return success();
}

} // namespace qm::world
