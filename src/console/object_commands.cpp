/*
 * Finds a world object by name, then reads or writes one of its script variables, reports where it
 * stands, or starts a morph on it. Each command takes its arguments in order from the context's
 * tokens and appends its answer to the context's output. An unknown object or a missing argument
 * prints a message and does not count as an error; error statuses are left for failures further in
 * and for refused file names. A set goes on into the printing that get uses, so its reply shows
 * the value as stored.
 */
#include "console/object_commands.h"

#include "console/object_lookup.h"
#include "console/safe_names.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "level/actors/morph_start.h"
#include "platform/text.h"
#include "script/values/names.h"
#include "script/values/text_writer.h"
#include "ui/play/pointer_picking.h"

#include <charconv>

namespace qm::console {
namespace {

constexpr std::string_view kGetUsage = "get <object> <var>";

// Called only for the tags writeValue cannot set, so Int, Float and String have no case here and
// would come out as "map".
std::string_view typeWord(ValueTag tag)
{
    switch (tag) {
    case ValueTag::Nil: return "nil";
    case ValueTag::Bool: return "bool";
    case ValueTag::Object: return "ref";
    case ValueTag::List: return "list";
    default: return "map";
    }
}

// Writes the new value; false when a message was printed in its place.
Result<bool> writeValue(CommandContext& context, VarSlot& slot, std::string_view text)
{
    // The type of the present value decides how the text is read, so a set never changes a
    // variable's type: "5" stays text in a string variable.
    switch (slot.value.tag) {
    case ValueTag::Int: {
        const auto number = parseInt(text);
        if (!number) {
            context.out += "integer expected\n";
            return false;
        }
        slot.value = Value::ofInt(*number);
        return true;
    }
    case ValueTag::Float: {
        const auto number = parseFloat(text);
        if (!number) {
            context.out += "number expected\n";
            return false;
        }
        slot.value = Value::ofFloat(*number);
        return true;
    }
    case ValueTag::String: {
        if (text.empty()) {
            slot.value = Value::ofString({});
            return true;
        }
        // The text is a view into the command line, so the variable is given the copy made in the
        // world's arena.
        QM_TRY_ASSIGN(const Value copy, Value::ofString(text).copyInto(context.world.runtime.worldArena()));
        slot.value = copy;
        return true;
    }
    default:
        context.out += text::cat("cannot set a ", typeWord(slot.value.tag), "\n");
        return false;
    }
}

} // namespace

Status appendValue(std::string& out, const Value& value)
{
    switch (value.tag) {
    case ValueTag::Int: out += std::to_string(value.asInt()); return success();
    case ValueTag::Float: {
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value.asFloat(), std::chars_format::fixed);
        if (written.ec != std::errc{}) return Error::NoSpaceLeft;
        // to_chars writes no terminator; `written.ptr` marks the end of the digits.
        out.append(buffer, written.ptr);
        return success();
    }
    case ValueTag::String:
        out += '"';
        out += value.asString();
        out += '"';
        return success();
    default: {
        StringWriter writer(out);
        return value.format(writer);
    }
    }
}

Status getOrSet(CommandContext& context)
{
    Object* object = findHosted(context.world, context.tokens.nextOrEmpty());
    if (object == nullptr) {
        context.out += "no object\n";
        return success();
    }
    const auto name = context.tokens.next();
    if (!name) {
        printUsage(context.out, kGetUsage);
        return success();
    }
    const auto id = names::find(*name);
    // A name without an id and a name this object has no variable for both leave `slot` null and
    // get the same message.
    VarSlot* slot = id ? object->varById(*id) : nullptr;
    if (slot == nullptr) {
        context.out += text::cat("no variable ", *name, "\n");
        return success();
    }
    if (context.code == Command::Set) {
        // The whole rest of the line is the value, so `set obj var two words` stores "two words"
        // in a string variable.
        QM_TRY_ASSIGN(const bool written, writeValue(context, *slot, context.tokens.rest()));
        // writeValue has already printed why nothing was stored.
        if (!written) return success();
    }
    context.out += text::cat(object->name, ".", *name, " = ");
    QM_TRY(appendValue(context.out, slot->value));
    context.out += '\n';
    return success();
}

void printWhere(CommandContext& context)
{
    World& world = context.world;
    Object* object = findHosted(world, context.tokens.nextOrEmpty());
    if (object == nullptr) {
        context.out += "no object\n";
        return;
    }
    const PicturePoint point = projection::projectObject(world, *object);
    std::string& out = context.out;
    // The tile is printed only in battle and only when the object is among the fighters; otherwise
    // the line starts at "bg".
    if (world.battle.active != 0) {
        for (const BattleFighter& fighter : world.battle.fighters) {
            if (fighter.object != object) continue;
            out += text::cat(object->name, ": tile ", fighter.tile[0], ",", fighter.tile[1], " ");
            break;
        }
    }
    // The pick test is made at the object's own projected point, so it is false when both lookups
    // there return something else.
    bool pick = ui::play::itemAtPointer(world, point.x, point.y) == object;
    if (!pick) pick = ui::play::areaAtPointer(world, point.x, point.y) == object;
    const Host& host = *object->host;
    const auto truth = [](bool value) { return value ? "true" : "false"; };
    // `floor` prints as 1 or 0 while the other flags print true or false; a weapon that is not
    // shown prints as ''.
    out += text::cat("bg ", wholeText(point.x), ",", wholeText(point.y), " enabled ", truth(object->enabled != 0),
                     " placed ", truth(host.actor.placed != 0), " floor ", host.actor.onBattleFloor != 0 ? "1" : "0",
                     " state ", static_cast<uint32_t>(host.actorState), " anim '", host.actor.animationName,
                     "' pick ", truth(pick), " weapon '",
                     host.heldWeapon.shown != 0 ? host.heldWeapon.mesh : std::string_view{}, "'\n");
}

Status startMorph(CommandContext& context)
{
    Object* object = findHosted(context.world, context.tokens.nextOrEmpty());
    if (object == nullptr) {
        context.out += "no object\n";
        return success();
    }
    const auto archetype = context.tokens.next();
    const auto mesh = context.tokens.next();
    if (!archetype || !mesh) {
        printUsage(context.out, "morph <object> <class.mtm> <mesh> [idle]");
        return success();
    }
    // Both words are checked before the morph starts, so a refused name changes nothing in the
    // world.
    if (!classFileSafe(*archetype) || !classFileSafe(*mesh)) return Error::NotFound;
    // The idle word is optional; when absent, an empty text is passed on.
    QM_TRY(level::morph::start(context.world, *object, *archetype, *mesh, context.tokens.nextOrEmpty()));
    context.out += text::cat(object->name, " morphs\n");
    return success();
}

} // namespace qm::console
