/*
 * Brings a new fighter into an active battle in a fixed order: the name is split, the object made,
 * its `init` run, weapons given, `post_init` run, side and mode set, and last the square checked
 * and the fighter enlisted. Each step relies on the ones before it, since the scripts can set the
 * variables that later steps read. A plain refusal comes back as a null object in a successful
 * Result, so callers have to check for both an error and null.
 */
#include "battle/spawn/fighter_spawn.h"

#include "core/camera/placement.h"
#include "core/classes/block_objects.h"
#include "core/classes/world_objects.h"
#include "core/creation/fighter_setup.h"
#include "core/creation/world_host.h"
#include "core/hooks/creation_hooks.h"
#include "core/objects/call_by_name.h"
#include "core/objects/object_vars.h"
#include "core/schema/block_lookup.h"
#include "core/world/world.h"
#include "loaders/store/safe_path.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/values/names.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace qm::battle {
namespace {

constexpr size_t kMaxBareName = 64;
constexpr size_t kMaxLentWeapons = 8;
constexpr int32_t kSpawnHandPlace = 11;
constexpr int32_t kSpawnCarriedPlace = 10;
constexpr int32_t kPassiveMode = 2;

// The views point into the name passed in, so that text has to outlive this struct.
struct SpawnName {
    std::string_view file;    // what the class is loaded from (the name as given)
    std::string_view object;  // without folder and extension
    bool extension = false;
    bool blockPath = false;
};

// "/units/orc.ftr" keeps its whole text as `file` and gives the object "orc" with `extension` set.
// Under project rules with a checker present, "pack/a::b" gives the object "b" with `blockPath`
// set; otherwise the object stays "a::b". A name such as ".ftr" leaves the object empty, which
// addFighterAt refuses.
SpawnName splitSpawnName(const World& world, std::string_view name)
{
    SpawnName out;
    out.file = name;
    std::string_view rest = name;
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (const size_t slash = rest.rfind('/'); slash != std::string_view::npos) rest = rest.substr(slash + 1);
    out.extension = rest.find('.') != std::string_view::npos;
    const bool project = world.rules.projectRules() && blocks::checkerOf(world.runtime) != nullptr;
    if (project && !out.extension) {
        if (const size_t colons = rest.rfind("::"); colons != std::string_view::npos) {
            out.blockPath = true;
            rest = rest.substr(colons + 2);
        }
    }
    if (out.extension) rest = rest.substr(0, rest.rfind('.'));
    out.object = rest;
    return out;
}

bool isBareName(std::string_view name)
{
    // The name is pasted into a file name and into an include line of generated script, so
    // slashes, dots, spaces and line breaks must not pass.
    if (name.empty() || name.size() > kMaxBareName) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// A class file name from data that may reach the class loader: a safe
// relative path, and no backslash (which some file systems take for a folder).
bool isLoadableFile(std::string_view file)
{
    return isSafePath(file) && file.find('\\') == std::string_view::npos;
}

void warnSpawn(std::string_view name, Error error)
{
    log::warn(text::cat("spawn ", name, ": ", errorName(error)));
}

// The classic class of a file, or none after the spawn warning.
Result<Class*> spawnClass(World& world, std::string_view file, std::string_view shownName)
{
    if (!isLoadableFile(file)) {
        warnSpawn(shownName, Error::NotFound);
        return static_cast<Class*>(nullptr);
    }
    Result<Class*> cls = world.runtime.classicClass(file);
    if (!cls) {
        // Only running out of memory travels on as an error. Other load failures are warned about
        // and become null, so one bad weapon file does not end the whole spawn.
        if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        warnSpawn(shownName, cls.error());
        return static_cast<Class*>(nullptr);
    }
    return *cls;
}

// The name, or the first of "<name>_2", "<name>_3", ... that no object has.
Result<std::string_view> freeObjectName(World& world, std::string_view name)
{
    if (!world.runtime.findObject(name)) return arena::copyText(world.stringArena, name);
    // With "orc" and "orc_2" taken, the result is "orc_3". The candidate is a local string, so its
    // text is copied into the arena before the view is returned.
    for (uint32_t suffix = 2;; ++suffix) {
        const std::string candidate = text::cat(name, "_", suffix);
        if (!world.runtime.findObject(candidate)) return arena::copyText(world.stringArena, candidate);
    }
}

// Splits at any run of spaces, tabs, commas and semicolons without empty entries: "axe.wpn,
// ;bow.wpn" gives two files. The results are views into the list's text.
std::vector<std::string_view> weaponFiles(std::string_view list)
{
    std::vector<std::string_view> out;
    size_t at = 0;
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; };
    while (at < list.size()) {
        while (at < list.size() && separator(list[at])) ++at;
        const size_t start = at;
        while (at < list.size() && !separator(list[at])) ++at;
        if (at > start) out.push_back(list.substr(start, at - start));
    }
    return out;
}

// A weapon file's base name: without folders and its last extension.
std::string_view fileBaseName(std::string_view file)
{
    // "arms/old.axe.wpn" becomes "old.axe". A dot in first place is kept, so ".wpn" does not
    // shrink to an empty name.
    if (const size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) file = file.substr(slash + 1);
    if (const size_t dot = file.rfind('.'); dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return file;
}

// Arms the fighter with its "weapons" list; true when one was made.
Result<bool> armFromList(World& world, Object& fighter, bool blockFighter)
{
    bool made = false;
    for (const std::string_view file : weaponFiles(varString<"weapons">(fighter))) {
        QM_TRY_ASSIGN(const std::string_view objectName,
                      names::joinUnderscore(world.stringArena, fighter.name, fileBaseName(file)));
        // A taken name is skipped, so a file listed twice arms the fighter once. Skipped entries
        // do not count as made; if nothing is made, the caller may go on to borrowing.
        if (world.runtime.findObject(objectName)) continue;
        QM_TRY_ASSIGN(Class* const cls, spawnClass(world, file, file));
        if (!cls) continue;
        // The first weapon really made goes to place 11 and later ones to 10. A file that failed
        // to load does not use up place 11, and a fighter from a data block gets 10 for all.
        const int32_t place = !blockFighter && !made ? kSpawnHandPlace : kSpawnCarriedPlace;
        QM_TRY(makeHeldWeapon(world, objectName, *cls, fighter.name, place).error());
        made = true;
    }
    return made;
}

bool isLiveFighterObject(const Object& object)
{
    return objectVars::walkRange(object) && !(object.host && (object.host->deleted & 1) != 0);
}

// A fighter without weapons of its own borrows those of the first other
// fighter of its kind.
Status borrowWeapons(World& world, Object& fighter)
{
    if (!fighter.cls) return success();
    const std::string_view kind = classNames::baseName(world.runtime, *fighter.cls, world.rules);
    Object* lender = nullptr;
    for (Object* object : world.runtime.objects) {
        // The kind is the class's base name, compared without case. The search stops at the first
        // live match whether or not that one has weapons, so nothing is borrowed if it has none.
        if (!object || object == &fighter || !object->cls || !isLiveFighterObject(*object)) continue;
        if (text::equalsIgnoreCase(classNames::baseName(world.runtime, *object->cls, world.rules), kind)) {
            lender = object;
            break;
        }
    }
    if (!lender) return success();
    // The weapons are gathered first and copied afterwards, because making objects can change the
    // object list while it is being walked. At most 8 are taken.
    std::vector<Object*> lent;
    for (Object* object : world.runtime.objects) {
        if (lent.size() == kMaxLentWeapons) break;
        if (!object || !object->host || object->host->kind != HostKind::Weapon || (object->host->deleted & 1) != 0)
            continue;
        if (text::equalsIgnoreCase(varString<"owner">(*object), lender->name)) lent.push_back(object);
    }
    for (Object* weapon : lent) {
        if (!weapon->cls) continue;
        QM_TRY_ASSIGN(const std::string_view objectName,
                      names::joinUnderscore(world.stringArena, fighter.name, weapon->name));
        if (world.runtime.findObject(objectName)) continue;
        // The lender keeps its weapon: the fighter gets a new object of the same class, with the
        // place number of the one it was modelled on.
        QM_TRY(makeHeldWeapon(world, objectName, *weapon->cls, fighter.name, objectVars::placeInt(*weapon)).error());
    }
    return success();
}

uint8_t sideMarkOf(BattleSide side)
{
    switch (side) {
    case BattleSide::Hero: return 1;
    case BattleSide::Civilian: return 2;
    default: return 0;
    }
}

// Takes 64-bit coordinates so that squareFits can add an offset to a large x or y without
// overflow.
bool cellFree(const BattleState& battle, int64_t column, int64_t row)
{
    if (column < 0 || row < 0 || column >= int64_t{battle.columns} || row >= int64_t{battle.rows}) return false;
    // Cells run row by row: with 10 columns, column 3 of row 2 is cell 23.
    const size_t cell = static_cast<size_t>(row) * battle.columns + static_cast<size_t>(column);
    if (cell >= battle.occupancy.size() || battle.occupancy[cell] != kNoFighter) return false;
    // A cell past the end of `walkBlocks` counts as open, whereas one past the end of `occupancy`
    // was refused above. Only the lowest bit blocks.
    return cell >= battle.walkBlocks.size() || (battle.walkBlocks[cell] & 1) == 0;
}

// (x, y) is the corner with the lowest column and row: a footprint of 2 at (3, 5) tests columns 3
// and 4 in rows 5 and 6.
bool squareFits(const BattleState& battle, int32_t x, int32_t y, uint32_t footprint)
{
    for (uint32_t dy = 0; dy < footprint; ++dy)
        for (uint32_t dx = 0; dx < footprint; ++dx)
            if (!cellFree(battle, int64_t{x} + dx, int64_t{y} + dy)) return false;
    return true;
}


// Turns a count of tiles into the side of a square: 4 to 8 give 2, 9 and more give 3, and anything
// below 4, zero and negatives included, gives 1.
uint32_t spawnFootprint(int32_t footprintTiles)
{
    if (footprintTiles < 4) return 1;
    if (footprintTiles < 9) return 2;
    return 3;
}

Result<Object*> makeFighterObject(World& world, const SpawnName& name, std::string_view objectName)
{
    if (name.blockPath) {
        const Checker* checker = blocks::checkerOf(world.runtime);
        const std::optional<core::BlockRef> ref =
            checker ? blocks::findForClassicFile(*checker, name.file, blocks::kSpawnPrefixes) : std::nullopt;
        if (!ref) {
            warnSpawn(name.file, Error::NotFound);
            return static_cast<Object*>(nullptr);
        }
        ClassRecord record;
        record.initForExtension(".ftr");
        QM_TRY_ASSIGN(Object* const made, world::createFromBlock(world, *ref, {}, objectName, &record));
        // Children are created only once the parent exists, under the parent's final object name.
        if (made) QM_TRY(world::createChildren(world, *ref, objectName, false));
        return made;
    }
    std::string_view file = name.file;
    if (!name.extension) {
        // A name without an extension has to stand for a script. An empty answer ends in null with
        // no warning, unlike a class that fails to load.
        QM_TRY_ASSIGN(file, spawnScriptName(world, name.file));
        if (file.empty()) return static_cast<Object*>(nullptr);
    }
    // Loads from `file`, which may be a generated name, but warns with the name the caller gave.
    QM_TRY_ASSIGN(Class* const cls, spawnClass(world, file, name.file));
    if (!cls) return static_cast<Object*>(nullptr);
    return world::createObjectOfKind(world, objectName, cls, ".ftr");
}

// Sets the made fighter on its square and enlists it; false when it does not fit.
Result<bool> placeAndEnlist(World& world, Object& fighter, int32_t x, int32_t y)
{
    BattleState& battle = world.battle;
    // Read only now, after the scripts have run, so a footprint set in `init` or `post_init`
    // counts.
    const uint32_t footprint = spawnFootprint(varInt<"footprint_tiles">(fighter));
    const std::optional<std::array<float, 3>> centre = world::squareCentre(world, x, y, footprint);
    // addFighterAt tested just the one tile; here the whole square has to be free. The test comes
    // before the position is set, so a refused fighter is never moved there.
    if (!centre || !squareFits(battle, x, y, footprint)) return false;
    objectVars::setPosition(fighter, (*centre)[0], (*centre)[1], (*centre)[2]);
    if (fighter.host) fighter.host->actor.placed = 1;
    const size_t before = battle.fighters.size();
    // spawnFighter is handed no object, so the position and the placed mark have to be on the
    // fighter before this call.
    QM_TRY(world::spawnFighter(battle, world).error());
    // Turns whatever was added from index `before` on, without animation; fighters already in the
    // battle keep their facing.
    for (size_t i = before; i < battle.fighters.size(); ++i)
        world.services.battleActions->faceNearestFoe(battle, world, static_cast<uint16_t>(i), false);
    // Success is judged by the list itself: if enlisting ran without error but left this fighter
    // out, the caller treats it as not fitting.
    for (const BattleFighter& one : battle.fighters)
        if (one.object == &fighter) return true;
    return false;
}

} // namespace

Result<std::string_view> spawnScriptName(World& world, std::string_view name)
{
    if (!isBareName(name)) return std::string_view();
    const std::string script = text::cat(name, ".ss");
    // The script is resolved before anything is registered, so an unknown name leaves no generated
    // source behind.
    QM_TRY_ASSIGN(const std::string_view source, world::resolveName(world, script));
    if (source.empty()) return std::string_view();
    const std::string file = text::cat("qm_spawn_", name, ".ftr");
    // A second spawn of the same name finds the entry made by the first and reuses its file name.
    if (const auto found = world.generatedSources.find(file); found != world.generatedSources.end())
        return found->first;
    QM_TRY_ASSIGN(const std::string_view fileCopy, arena::copyText(world.stringArena, file));
    // For "orc" the text includes Fighter.s and then defines an `init` whose body is the contents
    // of orc.ss. Both this text and the file name are copied to the arena because the local
    // strings end with this call.
    QM_TRY_ASSIGN(const std::string_view text,
                  arena::copyText(world.stringArena, text::cat("#include Fighter.s\n\nfunction init()\n{\n#include ",
                                                               name, ".ss\n};\n")));
    world.generatedSources.emplace(fileCopy, text);
    return fileCopy;
}

Result<Object*> makeHeldWeapon(World& world, std::string_view objectName, Class& cls, std::string_view ownerName,
                               int32_t place)
{
    Runtime& runtime = world.runtime;
    QM_TRY_ASSIGN(const std::string_view nameCopy, arena::copyText(runtime.worldArena(), objectName));
    QM_TRY_ASSIGN(Object* const weapon, world::createObjectOfKind(world, nameCopy, &cls, ".wpn"));
    // Both scripts run before `owner` and `place` are written, so values they give these two
    // variables are overwritten below.
    QM_TRY(world::callByName(runtime, *weapon, "class_init", {}).error);
    QM_TRY(world::callByName(runtime, *weapon, "init", {}).error);
    QM_TRY_ASSIGN(const std::string_view ownerCopy, arena::copyText(runtime.worldArena(), ownerName));
    QM_TRY_ASSIGN(VarSlot* const owner,
                  weapon->putVar(runtime.worldArena(), "owner", VarSlot{Value::ofString({}), TypeKind::String}));
    owner->value = Value::ofString(ownerCopy);
    QM_TRY_ASSIGN(VarSlot* const slot,
                  weapon->putVar(runtime.worldArena(), "place", VarSlot{Value::ofInt(0), TypeKind::Int}));
    // The slot can already be a float one from the class or its scripts; the number then keeps
    // that type, so 11 is stored as 11.0.
    if (slot->kind == TypeKind::Float || slot->value.tag == ValueTag::Float)
        slot->value = Value::ofFloat(static_cast<float>(place));
    else
        slot->value = Value::ofInt(place);
    return weapon;
}

Result<Object*> addFighterAt(World& world, std::string_view name, int32_t x, int32_t y, BattleSide side,
                             bool passive)
{
    BattleState& battle = world.battle;
    // These tests come before any object is made, so a refusal here leaves nothing to clean up.
    if (battle.active != 1 || battle.fighters.size() >= kMaxFighters) return static_cast<Object*>(nullptr);
    if (!cellFree(battle, x, y)) return static_cast<Object*>(nullptr);

    const SpawnName parts = splitSpawnName(world, name);
    if (parts.object.empty()) {
        warnSpawn(name, Error::NotFound);
        return static_cast<Object*>(nullptr);
    }
    QM_TRY_ASSIGN(const std::string_view objectName, freeObjectName(world, parts.object));
    QM_TRY_ASSIGN(Object* const fighter, makeFighterObject(world, parts, objectName));
    if (!fighter) return fighter;

    Runtime& runtime = world.runtime;
    // Has to run before arming, because `init` can fill the "weapons" list that armFromList reads.
    QM_TRY(world::callByName(runtime, *fighter, "init", {}).error);
    QM_TRY(world::readyActor(world, *fighter));
    QM_TRY_ASSIGN(const bool armed, armFromList(world, *fighter, parts.blockPath));
    // Borrowing is the fallback when the list made no weapon, and fighters from a data block are
    // left out of it.
    if (!armed && !parts.blockPath) QM_TRY(borrowWeapons(world, *fighter));
    // Runs after arming, so the script can find the fighter's weapons.
    QM_TRY(world::callByName(runtime, *fighter, "post_init", {}).error);
    // Set before enlisting, since spawnFighter takes no side and the mark on the host is where
    // this call leaves it.
    if (fighter->host) fighter->host->sideMark = sideMarkOf(side);
    if (passive) {
        // Written after both scripts, so `passive` wins over a mode they chose.
        QM_TRY_ASSIGN(VarSlot* const mode,
                      fighter->putVar(runtime.worldArena(), "ai_mode", VarSlot{Value::ofInt(0), TypeKind::Int}));
        mode->value = Value::ofInt(kPassiveMode);
    }
    QM_TRY_ASSIGN(const bool enlisted, placeAndEnlist(world, *fighter, x, y));
    if (enlisted) return fighter;
    // The object is switched off and marked rather than destroyed. The deleted bit also keeps it
    // from being picked as a weapon lender later.
    fighter->enabled = 0;
    if (fighter->host) fighter->host->deleted |= 1;
    return static_cast<Object*>(nullptr);
}

} // namespace qm::battle
