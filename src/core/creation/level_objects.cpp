/*
 * Fills a World with its objects from one of two kinds of content, chosen by whether the
 * provider's level block key is empty: object files and classic scripts, or blocks of the checked
 * modules. Level objects, carried heroes and start objects are made by separate calls. Several of
 * the steps skip a name that is already taken, so the order of the calls decides which source an
 * object comes from. Content that merely lacks a party member is logged and passed over, while
 * running out of memory is returned as an error.
 */
#include "core/creation/level_objects.h"

#include "core/schema/block_lookup.h"
#include "core/classes/block_objects.h"
#include "core/classes/class_loading.h"
#include "core/objects/host.h"
#include "core/creation/level_entry.h"
#include "core/creation/level_population.h"
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "loaders/levels/game_data.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/checker/checker.h"

#include <string>

namespace qm::world {
namespace {

bool isPartySeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

// Calls `each` with every name of a list separated by commas and blanks;
// stops at the first error.
template <typename Each>
Status forEachListed(std::string_view list, Each&& each)
{
    // Leading separators are stripped before each name, so runs of them yield no empty names:
    // "hero1, ,hero2," calls with "hero1" and "hero2". The final comma leaves end at 0 and no call
    // is made.
    while (!list.empty()) {
        while (!list.empty() && isPartySeparator(list.front())) list.remove_prefix(1);
        size_t end = 0;
        while (end < list.size() && !isPartySeparator(list[end])) ++end;
        if (end > 0) QM_TRY(each(list.substr(0, end)));
        list.remove_prefix(end);
    }
    return success();
}

// The extension keeps its dot, and is empty where withoutExtension finds nothing to cut.
std::string_view objectFileExtension(std::string_view path)
{
    return path.substr(withoutExtension(path).size());
}

// Serves both the host of an existing object and a ClassRecord from which one is about to be made.
void markHero(Host& host)
{
    host.heroFlags = 1;
    host.hero = 1;
    host.fighter = 1;
}

Status createFromEntries(World& world)
{
    for (const std::string_view path : world.provider->levelEntryNames())
        QM_TRY(createObjectFromFile(world, path));
    for (const std::string& path : world.provider->modFiles()) {
        // Level entries are made first, so an object already going by the mod file's path without
        // its extension stays and the mod file is skipped.
        if (world.runtime.findObject(withoutExtension(path))) continue;
        QM_TRY(createObjectFromFile(world, path));
    }
    return success();
}

Status createFromLevelBlock(World& world)
{
    world.archetypeResolver = &blocks::archetypeHook;
    QM_TRY_ASSIGN(const std::optional<core::BlockRef> ref, levelBlock(world));
    // Here a missing block is an error, unlike in the placement steps, because without it there is
    // no level object.
    if (!ref || !ref->decl) return Error::NoLevelBlock;
    QM_TRY_ASSIGN(Object* const level, createFromBlock(world, *ref, {}, {}, nullptr));
    if (!level) return Error::NoLevelBlock;
    // Set before the children are made, so the level is already current while they are created; it
    // stays set if one of them fails.
    world.currentLevel = level;
    return createChildren(world, *ref, level->name, false);
}

// The hero or fighter block a party entry names, made an actor of the party
// unless an object of its name exists.
Status createPartyMember(World& world, const Checker& checker, const GameBlock& game, std::string_view path)
{
    // The path is resolved from the module that declares the game block, and a hero block is
    // preferred to a fighter block of the same name.
    std::optional<core::BlockRef> ref = blocks::findByKey(checker, game.decl->modulePath, "hero", path);
    if (!ref) ref = blocks::findByKey(checker, game.decl->modulePath, "fighter", path);
    if (!ref) {
        log::warn(text::cat("game party: no fighter ", path));
        return success();
    }
    if (world.runtime.findObject(ref->block->name)) return success();
    QM_TRY_ASSIGN(Object* const member, createFromBlock(world, *ref, {}, {}, nullptr));
    if (!member) return success();
    if (member->host) {
        // The member becomes an Actor whatever kind its block gave it, and gets its hero marks
        // before its children are made.
        member->host->kind = HostKind::Actor;
        markHero(*member->host);
    }
    return createChildren(world, *ref, member->name, false);
}

Status createProjectStart(World& world)
{
    const GameBlock game = findGameBlock(world);
    if (!game.block) return success();
    // The game block's nested blocks come before the party, so a party entry whose name one of
    // them took is skipped later.
    for (const Block& nested : game.block->children)
        QM_TRY(createFromBlock(world, core::BlockRef{game.decl, &nested}, {}, {}, nullptr));
    const BlockField* party = nullptr;
    // The first "party" field wins, in whatever letter case it is written.
    for (const BlockField& field : game.block->assignments)
        if (!party && text::equalsIgnoreCase(field.name, "party")) party = &field;
    if (!party) return success();
    if (!party->value || party->value->kind != ExprKind::List) {
        log::warn("game party: not a list");
        return success();
    }
    // Needs no null check: findGameBlock gives a block only when the checker exists.
    const Checker& checker = *blocks::checkerOf(world.runtime);
    for (const Expr* item : party->value->list.items) {
        // List items that are not paths are passed over without a warning.
        if (item->kind != ExprKind::Path) continue;
        QM_TRY(createPartyMember(world, checker, game, item->path.text));
    }
    return success();
}

// An item, weapon or actor of a "gamestart\" script.
Status createGameStart(World& world, std::string_view path, bool partyGiven)
{
    const std::string_view extension = objectFileExtension(path);
    const uint8_t kind = classRecord::kindOfExtension(extension);
    // Items and weapons are made regardless, but actors only when the campaign names no party of
    // its own; otherwise the heroes come from that party.
    const bool made = kind == static_cast<uint8_t>(HostKind::Item) || kind == static_cast<uint8_t>(HostKind::Weapon) ||
                      (kind == static_cast<uint8_t>(HostKind::Actor) && !partyGiven);
    if (!made) return success();
    const Result<Class*> cls = world.runtime.classicClass(path);
    if (!cls) {
        // Only lack of memory stops the start; a script whose class cannot be had for another
        // reason is logged and left out.
        if (cls.error() == Error::OutOfMemory) return cls.error();
        log::warn(text::cat("gamestart ", path, ": ", errorName(cls.error())));
        return success();
    }
    ClassRecord record;
    // The record is set up from the extension first, since the kind it gets decides whether the
    // hero marks are added.
    record.initForExtension(extension);
    if (record.kind == HostKind::Actor) markHero(record);
    return createObject(world, withoutExtension(path), *cls, record).error();
}

// The class of a Campaign party entry: the Runtime's, else loaded through
// the provider first. None when no class can be had.
Result<Class*> partyClass(World& world, std::string_view path)
{
    // Asks the Runtime, loads the class if that fails, then asks again. A null class means "not to
    // be had" and is not an error, so createCampaignMember can warn and go on; OutOfMemory is
    // passed up from each step.
    Result<Class*> cls = world.runtime.classicClass(path);
    if (cls || cls.error() == Error::OutOfMemory) return cls;
    const Result<bool> loaded = loadClass(world, path);
    if (!loaded && loaded.error() == Error::OutOfMemory) return Error::OutOfMemory;
    if (!loaded || !*loaded) return static_cast<Class*>(nullptr);
    cls = world.runtime.classicClass(path);
    if (cls || cls.error() == Error::OutOfMemory) return cls;
    return static_cast<Class*>(nullptr);
}

Status createCampaignMember(World& world, std::string_view path)
{
    if (world.runtime.findObject(withoutExtension(path))) return success();
    QM_TRY_ASSIGN(Class* const cls, partyClass(world, path));
    if (!cls) {
        log::warn(text::cat("campaign party ", path, ": no such hero script"));
        return success();
    }
    ClassRecord record;
    // The record is set up for an empty extension, not the path's own, and no hero marks are added
    // here.
    record.initForExtension("");
    return createObject(world, withoutExtension(path), cls, record).error();
}

Status createClassicStart(World& world)
{
    const rows::CampaignRow* campaign = campaignRow(world.rules);
    const std::string_view party = campaign ? campaign->party : std::string_view();
    bool partyGiven = false;
    (void)forEachListed(party, [&](std::string_view) {
        // This first pass only learns whether the list holds a name, which a string of mere
        // separators does not. It must precede the start scripts, because createGameStart leaves
        // out actors when a party is given.
        partyGiven = true;
        return success();
    });
    for (const std::string_view path : world.provider->startScripts())
        QM_TRY(createGameStart(world, path, partyGiven));
    return forEachListed(party, [&](std::string_view path) { return createCampaignMember(world, path); });
}

} // namespace

// Only the first campaign row counts; null when the table is empty.
const rows::CampaignRow* campaignRow(const rules::RulesState& rules)
{
    const auto campaigns = rules.lookupTables().rows<rows::CampaignRow>();
    return campaigns.empty() ? nullptr : &campaigns.front();
}

std::string_view withoutExtension(std::string_view path)
{
    const size_t separator = path.find_last_of("/\\");
    const size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    const size_t dot = path.rfind('.');
    // The dot must lie past the first character of the last path part. "a/b.x" gives "a/b", but
    // "a.b/c" stays whole because its dot is in the folder name, and so does "a/.x", where dot and
    // start are both 2.
    if (dot == std::string_view::npos || dot <= start) return path;
    return path.substr(0, dot);
}

// Takes the first "game" block in module order outside the foundation modules. The result points
// into the checker's modules, so it must not outlive them; both pointers are null when there is
// none.
GameBlock findGameBlock(const World& world)
{
    const Checker* checker = blocks::checkerOf(world.runtime);
    if (!checker) return {};
    for (const Module* module : checker->modules) {
        if (module->foundation) continue;
        for (const Decl& decl : module->decls)
            for (const Block& block : decl.blocks)
                if (block.kind == "game") return {&decl, &block};
    }
    return {};
}

Status createLevelObjects(World& world)
{
    const std::string_view key = world.provider->levelBlockKey();
    if (key.empty()) return createFromEntries(world);
    return createFromLevelBlock(world);
}

Status createCarriedHeroes(World& world, const PartyCarry& carry)
{
    for (const CarriedObject& carried : carry.objects) {
        // Only the lowest bit marks a hero: a flag of 3 passes, 2 does not. A hero whose name the
        // World already holds is not made twice.
        if ((carried.heroFlag & 1) == 0 || world.runtime.findObject(carried.name)) continue;
        QM_TRY(makeCarriedObject(world, carried));
    }
    return success();
}

// Decides by the same key as createLevelObjects, so a level and its start objects come from the
// same kind of content.
Status createStartObjects(World& world)
{
    if (world.provider->levelBlockKey().empty()) return createClassicStart(world);
    return createProjectStart(world);
}

} // namespace qm::world
