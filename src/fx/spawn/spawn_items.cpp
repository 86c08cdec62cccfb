/*
 * Walks a list of effect parts in order and turns them into records in the World's effect lists,
 * or into a direct change such as the camera's shake. One PartSpawner serves one call and holds
 * what its parts share: the point, the tunables, the scale and, once asked for, the attacker's
 * pose and muzzle. Typically a part's place is worked out first, then a function of part_records
 * fills a record that already sits in its list, and a refused record is removed again. Running out
 * of memory is caught around single appends and around whole parts, so later parts still get their
 * turn.
 */
#include "fx/spawn/spawn_items.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "fx/hits/explosions.h"
#include "fx/spawn/beam_targets.h"
#include "fx/spawn/part_records.h"
#include "fx/spawn/placement.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/adjust.h"

#include <cmath>
#include <optional>

namespace qm::effects {
namespace {

// The muzzle of the attacker's weapon, where bitmaps and streaks start.
constexpr std::array<float, 3> kMuzzleOffsets{220.0f, 10.0f, 530.0f};

// Appends a record filled in place by `fill` (made from `blank` when given;
// the large records are built where they stay, never copied); it is taken
// back when `fill` refuses it. Nothing when the list cannot grow.
template <class Record, class Fill, class... Blank>
void appendFilled(std::pmr::vector<Record>& list, Fill fill, Blank&&... blank)
{
    (void)catchOutOfMemory([&] {
        // The record is added before it is filled, so `fill` writes to its final place. `fill`
        // must not append to the same list: growth would leave this reference dangling, and
        // pop_back would then remove a different record.
        Record& record = list.emplace_back(std::forward<Blank>(blank)...);
        if (!fill(record)) list.pop_back();
        return success();
    });
}

// Spawns the parts of one list. It refers to the World and the attacker, so it must not outlive
// them, and its kept pose holds only while the attacker stays where it is.
class PartSpawner {
public:
    // The scale is read once here, so all parts of the list are sized alike. The kept light colour
    // lives in the World and so lasts from one spawner to the next.
    PartSpawner(World& world, Object& attacker, EffectPoint point)
        : world_(world), attacker_(attacker), point_(point),
          context_{world.rules.tunables(), levelScale(world), &attacker, &world.effects.lightColour}
    {
    }

    void spawn(const rows::EffectPart& part)
    {
        // The kind decides which payload type is read, and std::get throws when the payload holds
        // another, so the two must be set together.
        switch (part.kind) {
        case rows::EffectPartKind::Attach:
            appendFilled(world_.effects.attachments, [&](Attachment& record) {
                return attachment(record, context_, std::get<rows::AttachPart>(part.payload), world_.effects.effectTick);
            });
            break;
        case rows::EffectPartKind::Bitmap: bitmap(std::get<rows::BitmapPart>(part.payload)); break;
        case rows::EffectPartKind::Explosion: {
            // The raise is unscaled like other offsets: 100 at scale 0.15 lifts the explosion 15
            // above the spawn's point.
            const float raise = tunables::adjustFloat(context_.tunables, std::get<tunables::Adjust>(part.payload));
            (void)spawnExplosion(world_, {point_.x, point_.y, point_.z + raise * context_.scale});
            break;
        }
        case rows::EffectPartKind::Light: light(std::get<rows::LightPart>(part.payload)); break;
        case rows::EffectPartKind::Beam: beams(std::get<rows::BeamPart>(part.payload)); break;
        case rows::EffectPartKind::Sound: sound(std::get<rows::SoundPart>(part.payload)); break;
        case rows::EffectPartKind::Shake:
            // Sets the ticks instead of adding to them, so the last shake of a list replaces any
            // before it.
            world_.play.camera.shakeTicks =
                static_cast<uint32_t>(tunables::adjustInt(context_.tunables, std::get<rows::IntSum>(part.payload)));
            break;
        case rows::EffectPartKind::Emitter: {
            const auto& emitterPart = std::get<rows::EmitterPart>(part.payload);
            // `at` gives the common source and `aim` the ends, so an aim with several segments
            // makes one emitter for each. Every emitter is constructed with the World's allocator,
            // because its particle list keeps the one it was made with.
            forEachSegment(emitted(emitterPart.at), emitterPart.aim, [&](const BeamSegment& segment) {
                appendFilled(
                    world_.effects.emitters,
                    [&](Emitter& record) { return emitter(record, context_, emitterPart, segment); },
                    &world_.worldAllocator);
            });
            break;
        }
        case rows::EffectPartKind::Ribbon: {
            const auto& ribbonPart = std::get<rows::RibbonPart>(part.payload);
            forEachSegment(emitted(ribbonPart.from), ribbonPart.to, [&](const BeamSegment& segment) {
                appendFilled(
                    world_.effects.ribbons, [&](Ribbon& record) { return ribbon(record, context_, ribbonPart, segment); },
                    kUnsetPoints);
            });
            break;
        }
        case rows::EffectPartKind::Mesh: {
            const auto& meshPart = std::get<rows::MeshPart>(part.payload);
            const EffectPoint at = emitted(meshPart.at);
            appendFilled(world_.effects.meshEffects, [&](MeshEffect& record) { return meshEffect(record, meshPart, at); });
            break;
        }
        case rows::EffectPartKind::Cloud: {
            const auto& cloudPart = std::get<rows::CloudPart>(part.payload);
            const EffectPoint at = emitted(cloudPart.at);
            appendFilled(
                world_.effects.clouds, [&](CloudPuff& record) { return cloudPuff(record, context_, cloudPart, at); },
                kUnsetPoints);
            // Moves the shared random sequence on by the part's own count. This stands outside the
            // append, so later draws come out the same whether the puff was kept, refused or did
            // not fit.
            crt_rand::global.jump(cloudPart.randDraws);
            break;
        }
        case rows::EffectPartKind::Code: break;  // stands for other parts; never spawned itself
        }
    }

private:
    // The same for every part of the list: worked out once, when first asked.
    EffectPoint muzzle()
    {
        if (!muzzle_) muzzle_ = launchPoint(pose(), kMuzzleOffsets, context_.scale);
        return *muzzle_;
    }

    // Nothing a part spawns moves or turns the attacker.
    const AttackerPose& pose()
    {
        if (!pose_) pose_ = poseOf(attacker_);
        return *pose_;
    }

    // The spawn's point serves as the target of the emission: target-side kinds are raised from it
    // and Toward heads for it.
    EffectPoint emitted(const rows::Placement& emission)
    {
        return emitPoint(world_, pose(), context_.scale, emission, point_);
    }

    // Runs `each` on the segments of the emission from the source (see
    // beamTargets); the one segment of an emission that is neither
    // "each_hit" nor "chain" is handed over without making a list.
    template <class Each>
    void forEachSegment(EffectPoint source, const rows::Placement& to, Each each)
    {
        const rows::PlacementKind kind = to.kind();
        if (kind != rows::PlacementKind::EachHit && kind != rows::PlacementKind::Chain) {
            each(BeamSegment{source, emitted(to), 0});
            return;
        }
        for (const BeamSegment& segment : beamTargets(world_, pose(), to, source, point_)) each(segment);
    }

    void bitmap(const rows::BitmapPart& part)
    {
        const EffectPoint at = bitmapPlace(part);
        appendFilled(world_.effects.sprites, [&](SpriteEffect& record) {
            if (!bitmapSprite(record, context_, part, at)) return false;
            // Runs only after the sprite has been filled, since it works on the finished record; a
            // refused sprite never reaches it.
            takeFrameCount(world_, record);
            return true;
        });
    }

    EffectPoint bitmapPlace(const rows::BitmapPart& part)
    {
        // Any anchor but Target means the muzzle, and the part's lift is not applied to it here.
        // At the target a lift of 200 at scale 0.15 adds 30 to z.
        if (part.at != rows::BitmapAnchor::Target) return muzzle();
        EffectPoint at = point_;
        if (part.lift != 0.0f) at.z += part.lift * context_.scale;
        return at;
    }

    void light(const rows::LightPart& part)
    {
        const std::array<float, 3> offsets{tunables::adjustFloat(context_.tunables, part.at.x),
                                           tunables::adjustFloat(context_.tunables, part.at.y),
                                           tunables::adjustFloat(context_.tunables, part.at.z)};
        // Without `toward` this is where the light stays. With it, the point only gives the
        // direction in which the light is shifted.
        EffectPoint at = launchPoint(pose(), offsets, context_.scale);
        if (part.toward) {
            // Placed at its emission's point, drawn back toward the attacker's
            // point by its shift.
            const EffectPoint from = emitted(*part.toward);
            // The direction is flat and of unit length, so `ahead` alone sets the distance: 100 at
            // scale 0.15 moves the light 15 across the floor and leaves the emission's height as
            // it was. When both points share a floor position, the shift follows the attacker's
            // facing.
            const FloorDirection back = directionTo(pose(), from, at);
            const float shift = part.ahead * context_.scale;
            at = {from.x + back.x * shift, from.y + back.y * shift, from.z};
        }
        // Flashes enter their list through addFlash, which is given the project rules, and not
        // through appendFilled.
        effectLists::addFlash(world_.effects.flashes, flash(context_, part, at), world_.rules.projectRules());
    }

    void beams(const rows::BeamPart& part)
    {
        // A beam without `from` starts at the muzzle, and one without `to` is a single segment
        // ending at the spawn's point. The muzzle is handed to the record even when the source
        // lies elsewhere, because streak beams aim from it.
        const EffectPoint source = part.from ? emitted(*part.from) : muzzle();
        const auto add = [&](const BeamSegment& segment) {
            const EffectPoint muzzlePoint = muzzle();
            appendFilled(world_.effects.beams,
                         [&](Beam& record) { return beam(record, context_, part, segment, muzzlePoint); });
        };
        if (part.to) forEachSegment(source, *part.to, add);
        else add({source, point_, 0});
    }

    void sound(const rows::SoundPart& part)
    {
        // Takes the attacker's place in the picture at the moment of spawning. The record keeps
        // plain x and y, so the sound does not follow an attacker that moves during the delay.
        const PicturePoint at = projection::projectObject(world_, attacker_);
        // The record is passed in complete, so the fill has nothing left to do and just accepts
        // it.
        appendFilled(world_.sound.delayed, [](DelayedSound&) { return true; },
                     DelayedSound{part.name, at.x, at.y, 1, part.ticks});
    }

    World& world_;
    Object& attacker_;
    EffectPoint point_;
    PartContext context_;
    // Both stay empty until a part needs them, so a list of sounds or shakes never reads the pose.
    // The muzzle is built from the pose, and neither is refreshed once set.
    std::optional<EffectPoint> muzzle_;
    std::optional<AttackerPose> pose_;
};

} // namespace

void spawnItems(World& world, Object& attacker, rows::EffectParts parts, EffectPoint point, Object* target)
{
    (void)target;  // the parts place themselves by the point; the target is the strike's
    // Made anew for each call, so a pose read for one spawn is not used after the attacker has
    // moved.
    PartSpawner spawner(world, attacker, point);
    for (const rows::EffectPart& part : parts)
        (void)catchOutOfMemory([&] {
            // This guard covers what appendFilled does not, such as the segment list from
            // beamTargets. If memory runs out there, the rest of this part is lost and the loop
            // goes on with the next.
            spawner.spawn(part);
            return success();
        });
}

} // namespace qm::effects
