// The records effect parts become: each kind's values evaluated under the
// tunables and laid out for the effect lists, their names copied. Each fills
// a fresh record in place (the large ones are not copied again) and is false
// when a name is longer than a record keeps. Pure: nothing is appended.
#pragma once

#include "core/world/effect_records.h"
#include "fx/spawn/beam_targets.h"
#include "rules/rows/effect_parts.h"
#include "rules/tunables/kept_read.h"
#include "rules/tunables/tunables_lookup.h"


namespace qm {
struct Object;
}

namespace qm::effects {

inline constexpr uint32_t kEmitterParticles = 180;

// What every record of one spawn shares: the tunables, the level scale and
// the attacker.
struct PartContext {
    tunables::Lookup& tunables;
    float scale = 0.15f;
    Object* attacker = nullptr;
    // Where lights keep their colour's entry between spawns; none: read each time.
    tunables::KeptRead* lightColour = nullptr;
};

// The pose of an attach part: its matrix, its three angles or its two, then
// the offset, as a 3 x 4 row-major matrix.
std::array<float, 12> attachPose(const rows::AttachPart& part);
bool attachment(Attachment& record, const PartContext& context, const rows::AttachPart& part, uint64_t effectTick);

// The sprite of a bitmap part at its position.
bool bitmapSprite(SpriteEffect& record, const PartContext& context, const rows::BitmapPart& part, EffectPoint at);

// The point light of a light part at its position.
Flash flash(const PartContext& context, const rows::LightPart& part, EffectPoint at);

// The beam along one segment; `muzzle` is the attacker's muzzle point, which
// streak beams aim from.
bool beam(Beam& record, const PartContext& context, const rows::BeamPart& part, const BeamSegment& segment, EffectPoint muzzle);
// The emitter's particle list keeps the allocator it was made with.
bool emitter(Emitter& record, const PartContext& context, const rows::EmitterPart& part, const BeamSegment& segment);
bool ribbon(Ribbon& record, const PartContext& context, const rows::RibbonPart& part, const BeamSegment& segment);
bool meshEffect(MeshEffect& record, const rows::MeshPart& part, EffectPoint at);
bool cloudPuff(CloudPuff& record, const PartContext& context, const rows::CloudPart& part, EffectPoint at);

} // namespace qm::effects
