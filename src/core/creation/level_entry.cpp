/*
 * Puts actors on their starting spots and raises the level's shown and entered events. Placing an
 * actor or the hero starts from the level's data block and quietly does nothing without one, while
 * the events need only the objects already in the World. Both placing steps record what they did
 * in world.flags.entryPlacement. Entries and fields that fit no expected shape are passed over,
 * whereas a failing script call or actor lookup ends the step at once and leaves earlier
 * placements in place.
 */
#include "core/creation/level_entry.h"

#include "core/schema/block_lookup.h"
#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/creation/level_population.h"
#include "core/objects/object_vars.h"
#include "core/camera/placement.h"
#include "core/schema/record_field.h"
#include "core/schema/schema.h"
#include "core/world/world.h"
#include "loaders/levels/game_data.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace qm::world {
namespace {

constexpr float kPi = 3.1415927f;

// Gives the whole CallResult, so a caller can tell an answer from a call nobody answered; callers
// that only care about failure take its error.
CallResult raise(World& world, Object& host, const TraitMethod& method, std::span<Value> args = {})
{
    return world.runtime.callEvent(host, method, args);
}

// The placement list: Level.Placement's answer, else the level's "placement".
Result<Value> placementList(World& world, Object& level)
{
    const CallResult answer = raise(world, level, traits::hookMethod<"Level.Placement">());
    if (answer.error != Error::None) return answer.error;
    // An answer of whatever type ends the search. If it is not a list, applyPlacements walks
    // nothing and the "placement" variable is not consulted.
    if (answer.answered) return answer.value;
    const VarSlot* const slot = getVar<"placement">(level);
    return slot ? slot->value : Value::nil();
}

// One entry of the list; gives whether it counts as a placement.
Result<bool> placeEntry(World& world, const Value& entry)
{
    if (!entry.isRecord()) return false;
    const RecordBody& record = *entry.asRecord();
    const Value* const who = recordFields::find(record, "who");
    if (!who || !who->isString()) return false;
    QM_TRY_ASSIGN(Object* const actor, findActor(world, who->asString()));
    if (!actor) return false;
    // "tile" wins over "at", but only when it is a list; with another type the entry falls through
    // to "at". A list counts as placed here without a look at its length or contents.
    if (const Value* const tile = recordFields::find(record, "tile"); tile && tile->isList()) {
        placeOnTileByValues(world, *actor, tile->asList());
        return true;
    }
    const Value* const at = recordFields::find(record, "at");
    if (!at || !at->isString() || at->asString().empty()) return false;
    const Value* const point = recordFields::find(record, "point");
    const Value* const floor = recordFields::find(record, "floor");
    placeAtPathPoint(world, *actor, at->asString(), point ? point->toInt() : 0, floor ? floor->toInt() : 0);
    return true;
}

// Null for a field without a value as well as for one of another kind, so callers need a single
// test.
const Expr* listLiteral(const BlockField& field)
{
    return field.value && field.value->kind == ExprKind::List ? field.value : nullptr;
}

const Value* literalOf(const Expr* expr)
{
    return expr && expr->kind == ExprKind::Literal ? &expr->literal.value : nullptr;
}

// A nested block's "tile": up to three integer literals (a negated one
// included, as the schema reads them), others 0.
Result<bool> placeFromTileField(World& world, const Block& nested, const BlockField& field)
{
    // The lookup comes before the shape check, so its error ends the placing even when the field
    // is not a list.
    QM_TRY_ASSIGN(Object* const actor, findActor(world, nested.name));
    const Expr* const list = listLiteral(field);
    if (!actor || !list) return false;
    std::array<Value, 3> values{};
    // Items past the third are dropped, and a shorter list stays short: [4, 7] hands over two
    // values, not a third 0.
    const size_t count = std::min<size_t>(list->list.items.size(), values.size());
    for (size_t i = 0; i < count; ++i)
        values[i] = Value::ofInt(schema::literalInt(*list->list.items[i]).value_or(0));
    placeOnTileByValues(world, *actor, std::span<const Value>(values.data(), count));
    return true;
}

// A nested block's "at": [x, y, degrees] in cells from the grid's origin.
bool placeFromGridField(World& world, const LevelGrid& grid, const Block& nested, const BlockField& field)
{
    // This lookup takes an object of whatever kind, hence the check for an Actor host before its
    // actor fields are touched. A list of other than three items is ignored.
    Object* const actor = world.runtime.findObject(nested.name);
    const Expr* const list = listLiteral(field);
    if (!actor || !actor->host || actor->host->kind != HostKind::Actor || !list || list->list.items.size() != 3)
        return false;
    std::array<float, 3> numbers{};
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = schema::literalFloat(*list->list.items[i]).value_or(0.0f);
    // Cells are scaled to world units first, then turned by the grid's rotation about its center.
    // With cells 2 by 3, a quarter-turn rotation and [1, 2, 90], across is 2 and down is 6, which
    // lands at centerX - 6, centerY + 2.
    const float across = numbers[0] * grid.xSize;
    const float down = numbers[1] * grid.ySize;
    const float cosine = std::cos(grid.rotation);
    const float sine = std::sin(grid.rotation);
    objectVars::setPosition(*actor, grid.centerX + across * cosine - down * sine,
                            grid.centerY + across * sine + down * cosine, grid.centerZ);
    // Degrees become radians, 90 giving about 1.5708. The grid's rotation turns the position only
    // and is not added to this angle.
    objectVars::storeCoordinate(objectVars::angle(*actor), numbers[2] * kPi / 180.0f);
    actor->host->actor.placed = 1;
    return true;
}

// Matches the exact spelling; of several fields with one name the first wins.
const BlockField* fieldNamed(const Block& block, std::string_view name)
{
    for (const BlockField& field : block.assignments)
        if (field.name == name) return &field;
    return nullptr;
}

} // namespace

Result<std::optional<core::BlockRef>> levelBlock(const World& world)
{
    using Found = std::optional<core::BlockRef>;
    // No provider, an empty key or no checker all mean "no block" rather than an error, and
    // callers rely on that to skip their work.
    if (!world.provider) return Found();
    const std::string_view key = world.provider->levelBlockKey();
    const Checker* const checker = blocks::checkerOf(world.runtime);
    if (key.empty() || !checker) return Found();
    // The registry writes a top-level block's key without the "::" of an
    // empty module ("level hall"); a provider may write it ("level ::hall").
    const size_t space = key.find(' ');
    if (space == std::string_view::npos || key.substr(space + 1, 2) != "::") return blocks::findExactKey(*checker, key);
    return catchOutOfMemory([&]() -> Result<Found> {
        // For "level ::hall" the space is at 5, so the first 6 characters, "level ", are joined to
        // what follows the colons, "hall". A key such as "level mod::hall" has no colons right
        // after the space and is looked up unchanged.
        return blocks::findExactKey(*checker, text::cat(key.substr(0, space + 1), key.substr(space + 3)));
    });
}

// Three sources are applied in turn: the placement list, nested "tile" fields, then nested "at"
// fields. An actor named by more than one is placed again by the later one.
Status applyPlacements(World& world, bool arriving)
{
    QM_TRY_ASSIGN(const std::optional<core::BlockRef> block, levelBlock(world));
    // Without a level block even the Level.Placement hook is not called.
    if (!block || !world.currentLevel) return success();
    bool placed = false;

    // The answer lies in the Runtime's scratch, which the next outermost
    // call releases: held as one call while the list is walked.
    const Runtime::OuterCall holdsTheList(world.runtime);
    QM_TRY_ASSIGN(const Value list, placementList(world, *world.currentLevel));
    if (list.isList()) {
        for (const Value& entry : list.asList()) {
            QM_TRY_ASSIGN(const bool counted, placeEntry(world, entry));
            placed = placed || counted;
        }
    }

    for (const Block& nested : block->block->children) {
        for (const BlockField& field : nested.assignments) {
            if (field.name != "tile") continue;
            QM_TRY_ASSIGN(const bool counted, placeFromTileField(world, nested, field));
            placed = placed || counted;
        }
    }

    if (const std::optional<LevelGrid>& grid = world.geometry.grid) {
        // The placing call stands left of the "or" so that it runs for each "at" field; the other
        // way round, one earlier success would skip the rest.
        for (const Block& nested : block->block->children)
            for (const BlockField& field : nested.assignments)
                if (field.name == "at") placed = placeFromGridField(world, *grid, nested, field) || placed;
    }

    // At World creation the flag is set even if nothing was placed; on arrival it takes at least
    // one counted placement, and otherwise keeps its value.
    if (!arriving || placed) world.flags.entryPlacement = 1;
    return success();
}

Status placeHeroAtEntry(World& world)
{
    QM_TRY_ASSIGN(const std::optional<core::BlockRef> block, levelBlock(world));
    if (!block) return success();
    const BlockField* const entry = fieldNamed(*block->block, "entry");
    if (!entry || !entry->value) return success();
    std::string_view path;
    // The entry may be written as a path or as a string literal; other kinds leave the path empty
    // and the hero where he is.
    if (entry->value->kind == ExprKind::Path) path = entry->value->path.text;
    else if (const Value* const literal = literalOf(entry->value); literal && literal->isString())
        path = literal->asString();
    if (path.empty()) return success();

    // Set as soon as the entry names a path, before the hero is looked up, so it stands even if no
    // hero is found.
    world.flags.entryPlacement = 1;
    QM_TRY_ASSIGN(Object* const hero, findActor(world, world.selectedHero));
    if (hero) placeAtPathPoint(world, *hero, path, 0, 0);
    return success();
}

Status onLevelShown(World& world)
{
    Object* const level = world.currentLevel;
    if (!level) return success();
    // The old queue length separates new videos from earlier ones: with 2 before and 5 after,
    // entries 2, 3 and 4 are marked. An error in either call returns before the marking.
    const size_t queuedBefore = world.sound.videos.size();
    QM_TRY(callByName(world.runtime, *level, "after_select_gui", {}).error);
    QM_TRY(raise(world, *level, traits::hookMethod<"Level.OnShown">()).error);
    auto& videos = world.sound.videos;
    for (size_t i = std::min(queuedBefore, videos.size()); i < videos.size(); ++i) videos[i].shown = 1;
    return success();
}

Status onLevelEnter(World& world)
{
    Object* const level = world.currentLevel;
    // An error from the level's event keeps the game object from hearing of the entry.
    if (level) QM_TRY(raise(world, *level, traits::hookMethod<"Level.OnEnter">()).error);
    if (Object* const game = world.gameObject) {
        Value argument = level ? level->asValue() : Value::nil();
        QM_TRY(raise(world, *game, traits::hookMethod<"Game.OnLevelEnter">(), {&argument, 1}).error);
    }
    return success();
}

} // namespace qm::world
