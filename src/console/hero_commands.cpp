// The hero and item commands: give, godmode, levelup, exp, heal, ammo,
// skills, hero, items, equip and pick.
#include "battle/rules/turn_cycle.h"
#include "combat/strike/item_equip.h"
#include "console/command_context.h"
#include "console/give_item.h"
#include "console/object_lookup.h"
#include "console/safe_names.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"
#include "ui/play/hero_selection.h"
#include "ui/play/inventory_input.h"

namespace qm::console {
namespace {

// Values of an item's `kind` variable: addAmmo changes only items of the first, and equip takes a
// non-weapon only if it is of the second.
constexpr int32_t kAmmoKind = 10;
constexpr int32_t kArmourKind = 30;
constexpr int32_t kPointsPerLevel = 5;

// Sums and products the way the classic game wrote them: modulo 2^32.
int32_t wrappingAdd(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++ while unsigned sums wrap, so 2147483647 + 1 gives
    // -2147483648 here.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrappingMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Numbers and a name among the tokens: a later token of either role wins.
struct HeroAndNumber {
    std::optional<std::string_view> hero;
    std::optional<int32_t> number;
};

// Sorts the tokens by whether they parse as a number, so `anna 3` and `3 anna` read alike. It uses
// up the rest of the line, and a hero whose name is itself a number cannot be named this way.
HeroAndNumber readHeroAndNumber(Tokens& tokens)
{
    HeroAndNumber read;
    while (const auto token = tokens.next()) {
        if (const auto number = parseInt(*token))
            read.number = number;
        else
            read.hero = token;
    }
    return read;
}

// The named actor, the selected hero without a name; none after "no hero".
Object* heroOrMessage(CommandContext& context, std::optional<std::string_view> name)
{
    Object* hero = findActor(context.world, name.value_or(std::string_view(context.world.selectedHero)));
    if (hero == nullptr) context.out += "no hero\n";
    return hero;
}

// The stricter of the two hero tests: heal uses it to reach actors only, while addAmmo accepts an
// owner of another kind as long as it has hero flags.
bool isHeroActor(const Object& object)
{
    return object.host != nullptr && object.host->heroFlags != 0 && object.host->kind == HostKind::Actor;
}

bool isHero(const Object& object) { return object.host != nullptr && object.host->heroFlags != 0; }

// A missing variable and a value that is not a string both read as the empty string, so a caller
// cannot tell them apart from an empty text.
std::string_view textVar(const Object& object, std::string_view name)
{
    const VarSlot* slot = object.varById(names::find(name).value_or(names::NameId{}));
    return slot != nullptr && slot->value.isString() ? slot->value.asString() : std::string_view{};
}

// The experience of the first table row for the level. A level without a row gives 0, so a levelup
// beyond the table also sets the hero's experience to 0.
int32_t experienceFor(World& world, int64_t level)
{
    for (const rows::ExpLevelRow& row : world.rules.lookupTables().rows<rows::ExpLevelRow>())
        if (row.level == level) return row.exp;
    return 0;
}

// Checks the hero and the class file before it makes anything, so a refused command uses up no
// debug item number. Refusals are printed and count as success; only an error from giveItem goes
// back to the caller.
Status give(CommandContext& context)
{
    const auto file = context.tokens.next();
    if (!file) {
        printUsage(context.out, "give <class.s> [count] [hero]");
        return success();
    }
    const HeroAndNumber read = readHeroAndNumber(context.tokens);
    const std::string_view heroName = read.hero.value_or(std::string_view(context.world.selectedHero));
    Object* hero = findActor(context.world, heroName);
    if (hero == nullptr) {
        context.out += text::cat("no hero ", heroName, "\n");
        return success();
    }
    // The extension is added before the check, so that classFileSafe judges the very name the item
    // is created from and not the shorter one that was typed.
    const std::string_view classFile = scriptFileName(context.world, *file);
    if (!classFileSafe(classFile)) {
        context.out += text::cat("cannot create ", classFile, "\n");
        return success();
    }
    QM_TRY_ASSIGN(Object* item, giveItem(context.world, classFile, hero->name, read.number));
    if (item == nullptr) {
        context.out += text::cat("cannot create ", classFile, "\n");
        return success();
    }
    // The counter is read from the item after the merge, so it may differ from the number typed.
    context.out += text::cat(classFile, " -> ", hero->name, " (", item->name, ", counter ", varInt<"count">(*item),
                             ")\n");
    return success();
}

// Sets level, experience and points together. From level 3 with n = 2 the hero gets level 5, the
// experience of the row for level 5, and 10 points on top of those it had.
void levelUp(CommandContext& context)
{
    const HeroAndNumber read = readHeroAndNumber(context.tokens);
    Object* hero = heroOrMessage(context, read.hero);
    if (hero == nullptr) return;
    const int32_t n = read.number.value_or(1);
    // Wrapping sums: a console may ask for any number of levels.
    const int32_t level = wrappingAdd(varInt<"level">(*hero), n);
    (void)setVarInt<"level">(*hero, level);
    (void)setVarInt<"experience">(*hero, experienceFor(context.world, level));
    int32_t& points = hero->host->levelPoints;
    points = wrappingAdd(points, wrappingMul(kPointsPerLevel, n));
    context.out += text::cat(hero->name, ": level ", level, ", points ", points, "\n");
}

void setExperience(CommandContext& context)
{
    const HeroAndNumber read = readHeroAndNumber(context.tokens);
    Object* hero = heroOrMessage(context, read.hero);
    if (hero == nullptr) return;
    // Without a number the hero gets the table's experience for the level it has now.
    const int32_t value = read.number.value_or(experienceFor(context.world, varInt<"level">(*hero)));
    (void)setVarInt<"experience">(*hero, value);
    // Printed from the variable and not from `value`, since the result of the write is dropped:
    // the line shows what the hero really holds.
    context.out += text::cat(hero->name, ": experience ", varInt<"experience">(*hero), "\n");
}

// Works in two passes over the objects, so all picked heroes are healed before the first line is
// printed. A name that fits no hero actor changes nothing and prints nothing.
void heal(CommandContext& context)
{
    const auto name = context.tokens.next();
    const auto picked = [&](const Object& object) {
        return isHeroActor(object) && (!name || text::equalsIgnoreCase(object.name, *name));
    };
    for (Object* object : context.world.runtime.objects)
        if (object != nullptr && picked(*object)) (void)setVarInt<"hp">(*object, varInt<"max_hp">(*object));
    for (Object* object : context.world.runtime.objects)
        if (object != nullptr && picked(*object))
            context.out += text::cat(object->name, ": hp ", varInt<"hp">(*object), "\n");
}

// Adds n to the ammo stacks of heroes or, with `min`, raises them to at least n. For n = 50,
// stacks of 12 and 80 become 62 and 130, but with `min` 50 and 80. The tokens are read by
// position, so `min` counts only as the second one.
void addAmmo(CommandContext& context)
{
    const int32_t n = intToken(context.tokens.next()).value_or(30);
    const auto mode = context.tokens.next();
    const bool atLeast = mode && text::equalsIgnoreCase(*mode, "min");
    World& world = context.world;
    uint32_t stacks = 0;
    for (Object* object : world.runtime.objects) {
        if (object == nullptr || object->host == nullptr || object->host->kind != HostKind::Item) continue;
        // An object with the lowest bit of `deleted` set is still in the object list and has to be
        // passed over, here as in listItems.
        if ((object->host->deleted & 1) != 0 || varInt<"kind">(*object) != kAmmoKind) continue;
        // Ownership is a name in the item's `owner` variable. Ammo whose owner is not found or is
        // no hero stays as it is.
        Object* owner = findHosted(world, textVar(*object, "owner"));
        if (owner == nullptr || !isHero(*owner)) continue;
        const int32_t count = varInt<"count">(*object);
        (void)setVarInt<"count">(*object, atLeast ? std::max(n, count) : wrappingAdd(count, n));
        // Counts the stacks looked at, including those that `min` left unchanged.
        ++stacks;
    }
    context.out += text::cat("+", n, " rounds in ", stacks, " stacks\n");
}

void listSkills(CommandContext& context)
{
    Object* hero = heroOrMessage(context, context.tokens.next());
    if (hero == nullptr) return;
    for (const WeaponSkill& skill : hero->host->weaponSkills.span()) {
        // The text may be missing; the skill is then still listed, with `?` in the brackets.
        const auto text = context.shell.classicText(static_cast<uint32_t>(skill.classicId));
        context.out += text::cat(hero->name, ": weapon ", static_cast<uint32_t>(skill.classicId), " level ",
                                 skill.level, " uses ", skill.practice, " (", text.value_or("?"), ")\n");
    }
}

// Has no default, unlike the commands that fall back on the selected hero: without a token it
// looks up the empty name. The message reads the selection back from the World after the change.
Status selectHero(CommandContext& context)
{
    Object* hero = findActor(context.world, context.tokens.nextOrEmpty());
    if (hero == nullptr) {
        context.out += "no such hero\n";
        return success();
    }
    QM_TRY(ui::play::selectHero(context.world, hero->name));
    context.out += text::cat("selected ", context.world.selectedHero, "\n");
    return success();
}

// Finds the items by scanning all objects for an `owner` equal to the hero's name, ignoring case.
void listItems(CommandContext& context)
{
    Object* hero = heroOrMessage(context, context.tokens.next());
    if (hero == nullptr) return;
    for (Object* object : context.world.runtime.objects) {
        if (object == nullptr || object->host == nullptr || (object->host->deleted & 1) != 0) continue;
        if (object->host->kind != HostKind::Item && object->host->kind != HostKind::Weapon) continue;
        if (!text::equalsIgnoreCase(textVar(*object, "owner"), hero->name)) continue;
        context.out += text::cat(object->name, " (", object->cls != nullptr ? object->cls->name : std::string_view{},
                                 ") place ", varInt<"place">(*object), " counter ", varInt<"count">(*object), "\n");
    }
}

// The item the first token names and its owner, an actor; none after the
// message that says which is missing.
struct OwnedItem {
    Object* item = nullptr;
    Object* owner = nullptr;
};

// Shared by equip and pick. On none the message is already printed, so the callers just return
// success.
std::optional<OwnedItem> ownedItem(CommandContext& context)
{
    Object* item = findHosted(context.world, context.tokens.nextOrEmpty());
    if (item == nullptr) {
        context.out += "no such item\n";
        return std::nullopt;
    }
    Object* owner = findActor(context.world, textVar(*item, "owner"));
    if (owner == nullptr) {
        context.out += "item has no hero owner\n";
        return std::nullopt;
    }
    return OwnedItem{item, owner};
}

// Puts on a weapon or a piece of armour and refuses other items before anything changes. During a
// battle a weapon also has to reach the fighter's own record.
Status equip(CommandContext& context)
{
    const auto owned = ownedItem(context);
    if (!owned) return success();
    World& world = context.world;
    // The host is read without a test, so ownedItem may hand out only items that have one.
    const bool weapon = owned->item->host->kind == HostKind::Weapon;
    if (!weapon && varInt<"kind">(*owned->item) != kArmourKind) {
        context.out += text::cat("cannot equip ", owned->item->name, "\n");
        return success();
    }
    items::equip(world, *owned->owner, *owned->item);
    if (world.battle.active != 0 && weapon) {
        for (BattleFighter& fighter : world.battle.fighters) {
            if (fighter.object != owned->owner) continue;
            // The fighter has its own pointer to the weapon. It is set before the ranges are
            // refreshed, so that the refresh finds the new weapon; armour leaves both alone.
            fighter.weapon = owned->item;
            QM_TRY(battle::refreshSelectedRanges(world.battle, world));
            break;
        }
    }
    context.out += text::cat(owned->owner->name, " equips ", owned->item->name, "\n");
    return success();
}

// Takes an item of whatever kind in hand and also makes it the cursor's item to use. Hand and
// cursor are set before the ranges are refreshed.
Status pick(CommandContext& context)
{
    const auto owned = ownedItem(context);
    if (!owned) return success();
    World& world = context.world;
    ui::inventoryUi::equipHand(world, *owned->owner, *owned->item);
    context.shell.cursor().useItem = owned->item;
    if (world.battle.active != 0) QM_TRY(battle::refreshSelectedRanges(world.battle, world));
    context.out += text::cat(owned->owner->name, " picks ", owned->item->name, "\n");
    return success();
}

} // namespace

// Runs the handler for the command's code. Handlers without a Status report their problems only in
// the printed text, so success is returned for them; a code that is not listed does nothing and
// succeeds too.
Status runHeroCommand(CommandContext& context)
{
    switch (context.code) {
    case Command::Give: return give(context);
    case Command::Godmode: {
        uint8_t& godmode = context.world.console.godmode;
        // A value other than 0 counts as on, and the toggle leaves exactly 0 or 1.
        godmode = godmode != 0 ? 0 : 1;
        context.out += text::cat("godmode ", godmode != 0 ? "on" : "off", "\n");
        return success();
    }
    case Command::Levelup: levelUp(context); return success();
    case Command::Exp: setExperience(context); return success();
    case Command::Heal: heal(context); return success();
    case Command::Ammo: addAmmo(context); return success();
    case Command::Skills: listSkills(context); return success();
    case Command::Hero: return selectHero(context);
    case Command::Items: listItems(context); return success();
    case Command::Equip: return equip(context);
    case Command::Pick: return pick(context);
    default: return success();
    }
}

} // namespace qm::console
