/*
 * Works out afresh on each call what the pointer means, from the World and the point given.
 * hoverKind lets what the cursor carries decide first and looks at the level only when nothing is
 * carried. The pickers go two ways: fighters in a battle are found by turning the point into a
 * tile and reading the occupancy grid, while party members, areas and items are compared with the
 * point through their projected place, outline or screen box. Where several match, the order of
 * the party or of the runtime's object list usually decides, so that order is part of the result.
 */
#include "ui/play/pointer_picking.h"

#include "core/camera/area_polygons.h"
#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "level/sim/item_vars.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cmath>

namespace qm::ui::play {

namespace {

constexpr float kHudStripTop = 400.0f;
// The hint labels test the same value for their "Heal" verb; the two must change together or
// cursor and label disagree.
constexpr int32_t kMedicineKind = 20;
constexpr float kHeroHalfWidth = 18.0f;
constexpr float kHeroAbove = 90.0f;
constexpr float kHeroBelow = 6.0f;
constexpr float kItemReach = 28.0f;
// Outlines holding one point: more are possible, but rare.
constexpr size_t kHeldOutlines = 16;

bool hostOfKind(const Object& object, HostKind kind) { return object.host && object.host->kind == kind; }

// The variables come before the host record: most objects are passed over
// without a look into their large host.
bool isLyingItem(const Object& object)
{
    if (!object.enabled || !object.host) return false;
    const VarSlot* mesh = objectVars::mesh(object);
    if (!mesh || !mesh->value.isString() || mesh->value.asString().empty()) return false;
    if (objectVars::placeInt(object) != 0 || objectVars::classicIdInt(object) < 0) return false;
    const HostKind kind = object.host->kind;
    return (kind == HostKind::Item || kind == HostKind::Weapon) && !object.host->hidden;
}

// In the fixed view an item's picture x needs neither its height nor a
// division: one that lies too far across to be nearer than the best so far
// is passed over without the rest of its projection. The x is worked out
// as the projection works it, and a square only grows by adding the other
// square, so no item that the whole distance would take is passed over.
bool nearerAcross(float x, float y, float px, float nearestSquared)
{
    const float dx = (x * projection::detail::kCos30 - y * projection::detail::kSin30) - px;
    // With a best of 784, an item 30 across (900) is dropped here. The negated form lets a NaN
    // through to the full distance test, whose own comparison then rejects it.
    return !(dx * dx >= nearestSquared);
}

bool isPickableArea(const Object& object)
{
    // The kind test comes first because it also proves the host non-null for the hidden test.
    return hostOfKind(object, HostKind::Area) && object.enabled && !object.host->hidden &&
           objectVars::classicIdInt(object) >= 0;
}

} // namespace

Hover hoverKind(World& world, const HoverQuery& query)
{
    Hover hover;
    const bool inBattle = world.battle.active == 1;
    const PlayCursor* cursor = query.cursor;
    // Push mode outside a battle is ignored and the tests below go on.
    if (cursor && inBattle && cursor->pushMode) {
        hover.hudMode = 2;
        hover.kind = 5;
        return hover;
    }
    if (cursor && cursor->useItem) {
        hover.hudMode = 1;
        hover.kind = varInt<"kind">(*cursor->useItem) == kMedicineKind ? 6 : 2;
        return hover;
    }
    if (cursor && cursor->heldItem) {
        hover.kind = 3;
        return hover;
    }
    // Placed after the carried cases, so a use or give cursor keeps its shape over the HUD, an
    // open quick list or a dialog.
    if (query.dialogTakesClicks || query.framePointer.y >= kHudStripTop || query.quickListOpen) return hover;
    const platform::FPoint point = query.worldPoint;
    if (!inBattle) {
        const Object* area = areaAtPointer(world, point.x, point.y);
        if (!area || level::levelSwitchFlag(*area) < 1) return hover;
        const rows::ActionRow* row = level::findActionRow(world.rules, level::actionId(*area));
        // An area whose action row has onExit set keeps the plain cursor; one whose action id
        // finds no row still gets the exit cursor.
        if (row && row->onExit) return hover;
        hover.kind = 4;
        return hover;
    }
    if (cursor && cursor->aimMode) {
        // Set ahead of the search, so a point off the grid or on a tile outside aimTiles keeps 7.
        hover.kind = 7;
        const std::optional<Tile> tile = projection::screenToTile(world, point.x, point.y);
        if (!tile) return hover;
        for (const AttackTile& aim : world.battle.aimTiles) {
            if (aim.column != int32_t(tile->column) || aim.row != int32_t(tile->row)) continue;
            // A percentage of 45 gives 6 + 4 = 10, with the exact 45 passed on in value.
            hover.kind = static_cast<uint8_t>(6 + aim.percentage / 10);
            hover.value = aim.percentage;
            return hover;
        }
    }
    return hover;
}

namespace {

const BattleFighter* fighterStandingAt(const World& world, platform::FPoint worldPoint)
{
    const BattleState& battle = world.battle;
    const std::optional<Tile> tile = projection::screenToTile(world, worldPoint.x, worldPoint.y);
    // Both bounds are needed before the index is built: in a grid 10 columns wide, column 10 of
    // row 2 would otherwise read cell 30, which is column 0 of row 3.
    if (!tile || tile->column >= battle.columns || tile->row >= battle.rows) return nullptr;
    const size_t cell = size_t{tile->row} * battle.columns + tile->column;
    if (cell >= battle.occupancy.size()) return nullptr;
    const uint16_t standing = battle.occupancy[cell];
    // An empty tile holds kNoFighter; the size test keeps any other stale index from reading past
    // the fighters.
    if (standing == kNoFighter || standing >= battle.fighters.size()) return nullptr;
    return &battle.fighters[standing];
}

} // namespace

Object* fighterAtPointer(World& world, platform::FPoint worldPoint)
{
    if (world.battle.active != 1) return heroAtPointer(world, worldPoint.x, worldPoint.y);
    const BattleFighter* fighter = fighterStandingAt(world, worldPoint);
    // An enemy on the tile gives null, the same answer as an empty tile.
    return fighter != nullptr && fighter->side == BattleSide::Hero ? fighter->object : nullptr;
}

Object* fighterOnTile(World& world, platform::FPoint worldPoint)
{
    // There is no fallback to the party here, unlike fighterAtPointer.
    if (world.battle.active != 1) return nullptr;
    const BattleFighter* fighter = fighterStandingAt(world, worldPoint);
    return fighter != nullptr ? fighter->object : nullptr;
}

Object* heroAtPointer(World& world, float x, float y)
{
    const world::Party party = world::party(world);
    for (Object* member : party.objects()) {
        if (!member || !member->enabled || !member->host || !member->host->actor.placed) continue;
        const PicturePoint feet = projection::projectObject(world, *member);
        // All bounds are exclusive: feet at (200, 300) catch x between 182 and 218 and y between
        // 210 and 306. Where members overlap, the earlier in the party wins, not the one drawn in
        // front.
        if (std::fabs(feet.x - x) < kHeroHalfWidth && feet.y - kHeroAbove < y && y < feet.y + kHeroBelow)
            return member;
    }
    return nullptr;
}

Object* areaAtPointer(const World& world, float x, float y)
{
    // The outlines holding the point come first: most points lie in none,
    // and then no area object needs its name looked up.
    const std::vector<LevelArea>& outlines = world.geometry.areas;
    std::array<const LevelArea*, kHeldOutlines> holding{};
    size_t held = 0;
    bool overflow = false;
    for (const LevelArea& outline : outlines) {
        if (!geom::pointInPolygon(x, y, outline.outline)) continue;
        if (held < holding.size())
            holding[held++] = &outline;
        else
            overflow = true;
    }
    if (held == 0) return nullptr;
    const std::span<const LevelArea> all(outlines);
    for (Object* object : world.runtime.objects) {
        if (!object || !isPickableArea(*object)) continue;
        const std::string_view name = objectVars::areaName(*object);
        // Once more outlines hold the point than the array can list, every pickable area becomes a
        // candidate. The polygon test below still decides, so the answer is the same and only
        // costs more.
        bool candidate = overflow;
        for (size_t index = 0; index < held && !candidate; ++index)
            candidate = text::equalsIgnoreCase(holding[index]->name, name);
        if (!candidate) continue;
        // The area's outline is the first of its name.
        const LevelArea* own = list::findNamed40(all, name);
        // Tested again because the outline that matched by name may be a later one of that name,
        // and an overflow candidate has not been tested at all.
        if (own && geom::pointInPolygon(x, y, own->outline)) return object;
    }
    return nullptr;
}

Object* itemAtPointer(const World& world, float x, float y)
{
    // Pointer and box edges are both floored and compared inclusively, so a box from 10.6 to 20.2
    // takes x from 10 to just under 21.
    const float px = std::floor(x);
    const float py = std::floor(y);
    Object* boxed = nullptr;
    Object* nearest = nullptr;
    // Squared to avoid a root, and shrinking with each nearer item. Offsets 20 and 15 give 625,
    // under 784, and become the new limit; an item exactly 28 away is not taken.
    float nearestSquared = kItemReach * kItemReach;
    const bool fixedView = (world.camera.on & 1) == 0;
    for (Object* object : world.runtime.objects) {
        if (!object || !isLyingItem(*object)) continue;
        const ScreenBox& box = object->host->screenBox;
        if (box.valid) {
            if (px >= std::floor(box.x0) && px <= std::floor(box.x1) && py >= std::floor(box.y0) &&
                py <= std::floor(box.y1))
                boxed = object;
            // A valid box is the item's only test: a miss does not fall back to the distance. On a
            // hit the loop goes on, so a later item replaces an earlier one.
            continue;
        }
        // These are the item's level position and hide the parameters of the same name; the
        // pointer lives on in px and py.
        const float x = objectVars::asFloat(objectVars::x(*object));
        const float y = objectVars::asFloat(objectVars::y(*object));
        if (fixedView && !nearerAcross(x, y, px, nearestSquared)) continue;
        const ProjectedPoint at = projection::project(world.camera, {x, y, objectVars::asFloat(objectVars::z(*object))});
        const float dx = at.x - px;
        const float dy = at.y - py;
        const float squared = dx * dx + dy * dy;
        if (squared < nearestSquared) {
            nearestSquared = squared;
            nearest = object;
        }
    }
    // A box hit wins even over an item whose projected point is nearer.
    return boxed ? boxed : nearest;
}

} // namespace qm::ui::play
