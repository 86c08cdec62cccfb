// The battle commands that strike or click as the player would: a click on a
// tile, a projectile or a strike's effects fired at a tile without damage,
// medicine given by the selected hero, and an attack made as a hero's turn.
#include "battle/rules/medicine.h"
#include "console/battle_moves.h"
#include "console/give_item.h"
#include "console/object_lookup.h"
#include "console/safe_names.h"
#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fx/flight/weapon_launch.h"
#include "fx/spawn/attack_effects.h"
#include "platform/text.h"
#include "ui/play/battle_clicks.h"
#include "ui/play/hud_clicks.h"

namespace qm::console {
namespace {

// The world point of the tile's centre on the level's battle grid.
EffectPoint tileCentre(World& world, int32_t x, int32_t y)
{
    // The grid is read without a check: runStrikeCommand lets launch and hitEffects run only on a
    // level that has one. The half added to each coordinate moves from the tile's corner to its
    // middle, so tile 3,4 is converted at 3.5,4.5.
    const WorldPoint point = projection::tileToWorld(world.rules, world.levelName, *world.geometry.grid,
                                                     static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    return {point.x, point.y, point.z};
}

// A field stays empty when its word is missing or is not an integer; the callers then print their
// usage line.
struct TileArguments {
    std::optional<int32_t> number;
    std::optional<int32_t> x;
    std::optional<int32_t> y;
    bool complete() const { return number && x && y; }
};

// Takes three words in the order number, x, y. A word that is no integer is consumed too, so what
// follows for hitEffects is the fourth word, the attacker. The reads stand in separate statements
// because their order decides which word lands in which field.
TileArguments readTileArguments(Tokens& tokens)
{
    TileArguments read;
    read.number = intToken(tokens.next());
    read.x = intToken(tokens.next());
    read.y = intToken(tokens.next());
    return read;
}

Status clickTile(CommandContext& context)
{
    const auto x = intToken(context.tokens.next());
    const auto y = intToken(context.tokens.next());
    if (!x || !y) {
        printUsage(context.out, "tile x y");
        return success();
    }
    World& world = context.world;
    // The click goes through the same battle steps the shell hands out for the player's turn, with
    // any nonzero aim mode passed as true. An error returns here, before the confirmation is
    // printed.
    QM_TRY(ui::play::battleTileClick(world.battle, world, context.shell.turnParts(), {*x, *y},
                                     context.shell.cursor().aimMode != 0));
    context.out += text::cat("click tile ", *x, ",", *y, "\n");
    return success();
}

// Fires from the current hero at the centre of the tile and prints the serial of the projectile.
// It needs a hero and a battle grid, but no active battle.
void launch(CommandContext& context)
{
    const TileArguments read = readTileArguments(context.tokens);
    if (!read.complete()) {
        printUsage(context.out, "launch <weaponID> x y");
        return;
    }
    World& world = context.world;
    Object* hero = ui::play::currentHeroObject(world);
    if (hero == nullptr) {
        context.out += "no hero\n";
        return;
    }
    // The weapon number stands for the weapon: its rows are keyed by it alone.
    const rules::RowKey key{{}, {}, static_cast<uint32_t>(*read.number)};
    const uint32_t serial =
        effects::launchProjectile(world, *hero, *read.number, tileCentre(world, *read.x, *read.y), false, &key);
    context.out += text::cat("projectile ", serial, "\n");
}

// Spawns the weapon's effects at the tile, then a second set that depends on the call:
// spawnStrikeEffects for a named attacker, startForKind when the current hero stands in.
void hitEffects(CommandContext& context)
{
    const TileArguments read = readTileArguments(context.tokens);
    if (!read.complete()) {
        printUsage(context.out, "hitfx <weaponID> x y [attacker]");
        return;
    }
    World& world = context.world;
    const auto attackerName = context.tokens.next();
    // A name that is given but not found does not fall back to the hero; it ends in "no object"
    // below.
    Object* attacker = attackerName ? findHosted(world, *attackerName) : ui::play::currentHeroObject(world);
    if (attacker == nullptr) {
        context.out += attackerName ? "no object\n" : "no hero\n";
        return;
    }
    const EffectPoint point = tileCentre(world, *read.x, *read.y);
    effects::WeaponFxSources sources;
    // One weapon number feeds the flash, launch and hit sources, while the strike source is the
    // attacker's own classic id.
    sources.flashFrom = sources.launchFrom = sources.hitFrom = *read.number;
    sources.strikeFrom = objectVars::classicIdInt(*attacker);
    effects::spawnWeaponEffects(world, *attacker, sources, point);
    if (attackerName)
        effects::spawnStrikeEffects(world, *attacker, sources, point, false);
    else
        effects::startForKind(world, *attacker, *read.number, point);
    context.out += text::cat("hit fx ", static_cast<uint32_t>(*read.number), "\n");
}

// Has two paths: in battle the medicine goes through giveMedicineInBattle, which can refuse it,
// and outside battle straight to battle::useMedicine. The giver is the current hero in both.
Status giveMedicine(CommandContext& context)
{
    World& world = context.world;
    const std::string_view itemName = context.tokens.nextOrEmpty();
    Object* item = findHosted(world, itemName);
    // Both words are read before either result is tested, so a missing word and an unknown name
    // give the same usage line. The item may be any hosted object, but the target must be an
    // actor.
    Object* target = findActor(world, context.tokens.nextOrEmpty());
    if (item == nullptr || target == nullptr) {
        printUsage(context.out, "medicine <item> <hero>");
        return success();
    }
    Object* giver = ui::play::currentHeroObject(world);
    if (giver == nullptr) {
        context.out += "no selected hero\n";
        return success();
    }
    // Read before the medicine is given, so the reply can show the hit points on both sides of the
    // change.
    const int32_t before = objectVars::hpInt(*target);
    BattleState& battle = world.battle;
    if (battle.active != 0) {
        QM_TRY_ASSIGN(const bool used, giveMedicineInBattle(battle, world, *giver, *item, *target));
        // A refusal is an answer and not an error: the action kind and phase are printed to show
        // what state the battle was in.
        if (!used) {
            context.out += text::cat("cannot use (", actionWord(battle.action.kind), ", ", phaseWord(battle.phase), ")\n");
            return success();
        }
        const auto index = fighterIndex(battle, *target);
        // Looked up after the medicine was given, so the counters printed are those it left
        // behind.
        const BattleFighter& fighter = battle.fighters[*index];
        context.out += text::cat(item->name, " -> ", target->name, ": hp ", before, " -> ", objectVars::hpInt(*target),
                                 ", rage ", fighter.rageTurns, ", sleep ", fighter.sleepTurns, ", gas ",
                                 fighter.gasTurns, ", acted ", trueFalse(fighter.acted != 0), "\n");
        return success();
    }
    QM_TRY_ASSIGN(const bool used, battle::useMedicine(world, *giver, *target, *item));
    // The cursor's chosen item is dropped only when the medicine was used; the line below is
    // printed either way.
    if (used) context.shell.cursor().useItem = nullptr;
    context.out += text::cat(item->name, " -> ", target->name, ": hp ", before, " -> ", objectVars::hpInt(*target), "\n");
    return success();
}

// Reads hero, weapon, target and "here" by position, finds or creates the weapon, then hands the
// attack to attackAsTurn.
Status attack(CommandContext& context)
{
    World& world = context.world;
    Object* hero = findActor(world, context.tokens.nextOrEmpty());
    const auto weaponWord = context.tokens.next();
    if (hero == nullptr || !weaponWord) {
        printUsage(context.out, "attack <hero> <weapon> [target]");
        return success();
    }
    // The weapon word is tried first as the name of an existing object, and only then as a script
    // file from which a new item is given to the hero.
    Object* weapon = findHosted(world, *weaponWord);
    if (weapon == nullptr) {
        const std::string_view file = scriptFileName(world, *weaponWord);
        // An unsafe file name skips the creation, leaves `weapon` null and so shares the "cannot
        // create" message below.
        if (classFileSafe(file)) {
            QM_TRY_ASSIGN(weapon, giveItem(world, file, hero->name, std::nullopt));
        }
        if (weapon == nullptr) {
            context.out += text::cat("cannot create ", file, "\n");
            return success();
        }
    }
    // Without a third word the target stays null and is passed on like that; a word that names no
    // actor ends the command.
    Object* target = nullptr;
    if (const auto targetName = context.tokens.next()) {
        target = findActor(world, *targetName);
        if (target == nullptr) {
            context.out += text::cat("no target ", *targetName, "\n");
            return success();
        }
    }
    // "here" counts only as the fourth word: in `attack hero gun here` it is taken as the target's
    // name.
    const bool here = context.tokens.next() == std::optional<std::string_view>("here");
    QM_TRY_ASSIGN(const bool started,
                  attackAsTurn(world.battle, world, context.shell.turnParts(), *hero, *weapon, target, here));
    if (started)
        context.out += text::cat(hero->name, " attacks with ", *weaponWord, "\n");
    else
        context.out += "cannot attack\n";
    return success();
}

} // namespace

Status runStrikeCommand(CommandContext& context)
{
    // These three commands do not pass the grid check below. The other codes fall through to it,
    // and whatever is not Launch then runs hitEffects, so a new command needs its own case here.
    switch (context.code) {
    case Command::Tile: return clickTile(context);
    case Command::Medicine: return giveMedicine(context);
    case Command::Attack: return attack(context);
    default: break;
    }
    // Projectiles and strike effects work outside a battle too, on a level with a battle grid.
    if (!context.world.geometry.grid) {
        context.out += "no battle\n";
        return success();
    }
    if (context.code == Command::Launch)
        launch(context);
    else
        hitEffects(context);
    return success();
}

} // namespace qm::console
