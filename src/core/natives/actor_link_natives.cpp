/*
 * Changes which meshes an actor shows at its model's links and which carrier it hangs on. The mesh
 * natives edit the actor's linkMeshes and raise linksChanged, while the attach natives write a
 * holder with offsets, or a RiderLink, into the rider's ActorState. The bodies turn script values
 * into actors through actorOf and return success without a change when something is missing. Text
 * that must outlast the call is copied into the world arena, and a failed copy is passed up as an
 * error.
 */
#include "core/natives/actor_link_natives.h"

#include "core/camera/projection.h"
#include "core/natives/native_args.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

namespace qm::natives::actorLinks {
namespace {

using Args = std::span<const Value>;
using Body = StatusBody;

constexpr float kDefaultModelScale = 24.0f;

// Accepts null, so the result of a lookup by name can be passed straight in. Objects without a
// host or of another kind also give null.
ActorState* actorOf(Object* object)
{
    return object && object->host && object->host->kind == HostKind::Actor ? &object->host->actor : nullptr;
}

// Gives the link its mesh: the first entry of the link (ASCII case ignored)
// takes it, else a new entry joins the list.
Status setLinkMesh(World& world, ActorState& actor, std::string_view link, std::string_view mesh)
{
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    // Copied before the list is touched, so running out of memory here leaves the old mesh in
    // place.
    QM_TRY_ASSIGN(const std::string_view meshCopy, arena::copyText(arena, mesh));
    for (uint32_t i = 0; i < actor.linkMeshes.size(); ++i) {
        if (!text::equalsIgnoreCase(actor.linkMeshes[i].link, link)) continue;
        QM_TRY_ASSIGN(LinkMesh* const entry, actor.linkMeshes.writable(arena, i));
        entry->mesh = meshCopy;
        actor.linksChanged = 1;
        return success();
    }
    QM_TRY_ASSIGN(const std::string_view linkCopy, arena::copyText(arena, link));
    // The flag below is raised only once the push has succeeded, so a failure does not announce a
    // change.
    QM_TRY(actor.linkMeshes.push(arena, LinkMesh{linkCopy, meshCopy, {}, 0, nullptr, 0}));
    actor.linksChanged = 1;
    return success();
}

// The first link point of that name (an empty name finds the first unnamed one).
const ModelMarker* findLinkPoint(const ModelLinks& links, std::string_view name)
{
    for (const ModelMarker& point : links.points)
        if (text::equalsIgnoreCase(point.name, name)) return &point;
    return nullptr;
}

// Marker values are stored as raw 32-bit words, so the bits are reinterpreted and not converted:
// 0x3F800000 reads as 1.0.
float word(const ModelMarker& point, size_t index) { return std::bit_cast<float>(point.values[index]); }

// The offsets of a carried actor: forward, up and side in the carrier
// model's units, and the fourth value in the angle.
void carry(ActorState& rider, Object& carrier, float forward, float up, float side, float fourth)
{
    // A plain pointer to the carrier; detachActorsFromBody finds its riders by comparing it.
    rider.holder = &carrier;
    rider.carryForward = forward;
    rider.carryUp = up;
    rider.carrySide = side;
    rider.carryAngle = fourth;
    rider.placed = 1;
}

Status activateLinkBody(World& world, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    // An empty mesh does not clear the link; that is left to deactivateLink.
    if (!actor || args.size() < 2 || !args[0].isString() || !args[1].isString() || args[1].asString().empty())
        return success();
    return setLinkMesh(world, *actor, args[0].asString(), args[1].asString());
}

Status deactivateLinkBody(World& world, Runtime&, Object* caller, Args args)
{
    ActorState* actor = actorOf(caller);
    if (!actor || args.empty() || !args[0].isString()) return success();
    const std::string_view link = args[0].asString();
    const auto named = [&](const LinkMesh& entry) { return text::equalsIgnoreCase(entry.link, link); };
    // Checked first so that a link with no mesh leaves both the list and linksChanged alone.
    if (std::none_of(actor->linkMeshes.begin(), actor->linkMeshes.end(), named)) return success();
    bool found = false;
    QM_TRY(actor->linkMeshes.removeIf(world.runtime.worldArena(), [&](const LinkMesh& entry) {
        // Stops after the first match, the same entry that setLinkMesh would overwrite.
        if (found || !named(entry)) return false;
        found = true;
        return true;
    }));
    actor->linksChanged = 1;
    return success();
}

Status actorActivateLinkBody(World& world, Runtime& runtime, Object*, Args args)
{
    QM_TRY_ASSIGN(Object* const object, objectArg(runtime, world.missingNames, args));
    ActorState* actor = actorOf(object);
    if (!actor) return success();
    const Object* item = runtime.findObject(textArg(args, 1));
    if (!item) return success();
    const std::string_view mesh = objectVars::meshName(*item);
    // An item without a mesh leaves whatever the hold point already shows.
    if (mesh.empty()) return success();
    const rows::HoldPointsRow& holds = world.rules.style().holdPoints;
    // Just the value 1 selects the two-handed point; a missing variable or another number means
    // one hand.
    const bool twoHanded = varInt<"two_handed">(*item) == 1;
    return setLinkMesh(world, *actor, twoHanded ? holds.twoHands : holds.oneHand, mesh);
}

Status deactivateAllLinksBody(World& world, Runtime& runtime, Object*, Args args)
{
    QM_TRY_ASSIGN(Object* const object, objectArg(runtime, world.missingNames, args));
    ActorState* actor = actorOf(object);
    if (!actor) return success();
    actor->linkMeshes.clear();
    actor->linksChanged = 1;
    return success();
}

// A number in level units as carrier model units; 0 where the size gives
// no finite answer (a size of 0, an overflow).
float inModelUnits(float value, float size)
{
    // Dividing before testing is fine for floats, which give an infinity or NaN for a zero size,
    // and the next line turns that into 0.
    const float scaled = value / size;
    return size != 0.0f && std::isfinite(scaled) ? scaled : 0.0f;
}

Status attachActorsBody(World& world, Runtime& runtime, Object*, Args args)
{
    // The offsets must be floats; an int among them makes the whole call do nothing.
    if (args.size() < 6 || !args[0].isString() || !args[1].isString()) return success();
    for (size_t i = 2; i < 6; ++i)
        if (!args[i].isFloat()) return success();
    Object* carrier = runtime.findObject(args[0].asString());
    ActorState* rider = actorOf(runtime.findObject(args[1].asString()));
    if (!actorOf(carrier) || !rider) return success();
    const std::optional<ModelLinks> links = world.services.animation->modelLinks(*carrier);
    // The default also replaces a scale that is zero, negative or NaN.
    const float modelScale = links && links->scale > 0.0f ? links->scale : kDefaultModelScale;
    const float size = projection::actorScale(world.currentLevel) * modelScale;
    const float first = args[2].asFloat();
    const float third = args[4].asFloat();
    const float fourth = args[5].asFloat();
    // The script order differs from carry's: the third value is forward, the fourth up and the
    // first side. With a size of 24, a first value of 24, a third of 48 and a fourth of 12 give
    // side 1, forward 2 and up 0.5, while the angle takes the fourth unscaled, 12.
    carry(*rider, *carrier, inModelUnits(third, size), inModelUnits(fourth, size), inModelUnits(first, size), fourth);
    return success();
}

Status attachActorsByLinkBody(World& world, Runtime& runtime, Object*, Args args)
{
    if (args.size() < 3) return success();
    Object* carrier = runtime.findObject(textArg(args, 0));
    ActorState* rider = actorOf(runtime.findObject(textArg(args, 1)));
    if (!actorOf(carrier) || !rider) return success();
    const std::optional<ModelLinks> links = world.services.animation->modelLinks(*carrier);
    // A carrier without model links still takes the rider, at its origin, whereas an unknown link
    // point further down leaves the rider as it was.
    if (!links) {
        carry(*rider, *carrier, 0.0f, 0.0f, 0.0f, 0.0f);
        return success();
    }
    const ModelMarker* point = findLinkPoint(*links, textArg(args, 2));
    if (!point) return success();
    const std::array<float, 3>& base = links->baseOffset;
    // Marker offsets are added to the model's base offset without the division attachActors needs:
    // a base of 0.5 and a marker value of 2.0 give 2.5.
    carry(*rider, *carrier, base[0] + word(*point, 0), base[1] + word(*point, 1), base[2] + word(*point, 2),
          word(*point, 3));
    return success();
}

Status detachActorsFromBody(World&, Runtime& runtime, Object*, Args args)
{
    Object* carrier = runtime.findObject(textArg(args, 0));
    // This also stops a null carrier, which would otherwise equal the null holder of each free
    // actor and zero its model offset.
    if (!actorOf(carrier)) return success();
    for (Object* object : runtime.objects) {
        ActorState* rider = actorOf(object);
        if (!rider || rider->holder != carrier) continue;
        rider->holder = nullptr;
        rider->modelOffset = {};
    }
    return success();
}

Status linkActorBody(World& world, Runtime& runtime, Object* caller, Args args)
{
    if (!actorOf(caller) || args.size() < 2) return success();
    // The link name comes first and the rider second, unlike the attach natives, which start with
    // carrier and rider.
    ActorState* rider = actorOf(runtime.findObject(textArg(args, 1)));
    if (!rider) return success();
    const std::optional<ModelLinks> links = world.services.animation->modelLinks(*caller);
    if (!links) return success();
    const ModelMarker* point = findLinkPoint(*links, textArg(args, 0));
    if (!point) return success();
    QM_TRY_ASSIGN(const std::string_view link, arena::copyText(world.runtime.worldArena(), textArg(args, 0)));
    // Keeps the marker's raw words, not floats, and leaves `holder` alone, so detachActorsFrom
    // does not find a rider linked this way.
    rider->riderLink = RiderLink{link, {point->values[0], point->values[1], point->values[2], point->values[3]},
                                 caller, 1};
    return success();
}

} // namespace

// Each line ties a name declared in the header to its body above, so a new native needs all three.
QM_NATIVE_IN_WORLD(activateLink, activateLinkBody)
QM_NATIVE_IN_WORLD(deactivateLink, deactivateLinkBody)
QM_NATIVE_IN_WORLD(actorActivateLink, actorActivateLinkBody)
QM_NATIVE_IN_WORLD(deactivateAllLinks, deactivateAllLinksBody)
QM_NATIVE_IN_WORLD(attachActors, attachActorsBody)
QM_NATIVE_IN_WORLD(attachActorsByLink, attachActorsByLinkBody)
QM_NATIVE_IN_WORLD(detachActorsFrom, detachActorsFromBody)
QM_NATIVE_IN_WORLD(linkActor, linkActorBody)


} // namespace qm::natives::actorLinks
