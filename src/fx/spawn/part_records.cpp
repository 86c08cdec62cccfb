/*
 * Fills the effect records from the parts of the rules' rows, for one attacker and its tunables
 * and scale. Most fillers copy the names first and return false when one does not fit, before any
 * number is written; a record is complete only after true. Where a part may give its own value,
 * that goes through the tunables and replaces the look's. Beams, emitters and ribbons also take a
 * segment, whose ends place them and whose delay is added to their own.
 */
#include "fx/spawn/part_records.h"

#include "platform/checked.h"
#include "rules/rows/adjust.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace qm::effects {
namespace {

using Matrix3 = std::array<float, 9>;

// Matrices are stored row by row and act on column vectors, so in a product the right-hand turn is
// applied first.
Matrix3 multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    return out;
}

// Angles are in radians. A positive turn takes +y toward +z here, +z toward +x about y, and +x
// toward +y about z.
Matrix3 aboutX(float a) { return {1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}; }
Matrix3 aboutY(float a) { return {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)}; }
Matrix3 aboutZ(float a) { return {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}; }

float term(const PartContext& context, const tunables::Adjust& value)
{
    return tunables::adjustFloat(context.tunables, value);
}

// A term that counts something: truncated, never below 0.
uint32_t countTerm(const PartContext& context, const tunables::Adjust& value)
{
    // The clamp comes before the cast, which would make a negative count huge: 7.9 gives 7 and
    // -3.2 gives 0.
    return static_cast<uint32_t>(std::max(checked::truncateLow32(term(context, value)), 0));
}

uint32_t addCounts(uint32_t a, uint32_t b)
{
    // The sum stops at the top instead of wrapping: 4294967290 plus 10 gives 4294967295, not 4.
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, std::numeric_limits<uint32_t>::max()));
}

AnimatedChannel channelOf(const rows::MaterialChannel& channel)
{
    return {channel.v, channel.rate, channel.min, channel.max, channel.wrap, channel.flipAt};
}

// The unit vector from one point to another; +x for points that coincide.
EffectPoint unitBetween(EffectPoint from, EffectPoint to, float* length = nullptr)
{
    const EffectPoint d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float span = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A length that is infinite or not a number is reported as 0, so callers never store one.
    if (length) *length = std::isfinite(span) ? span : 0.0f;
    // Written as a negated comparison so that a span that is not a number also ends here, before
    // the division. From the origin to (3, 4, 0) the span is 5 and the result (0.6, 0.8, 0).
    if (!(span > 0.0f) || !std::isfinite(span)) return {1.0f, 0.0f, 0.0f};
    return {d.x / span, d.y / span, d.z / span};
}

// Copies each name into its field; false when one does not fit.
bool copyNames(std::initializer_list<std::pair<EffectName*, std::string_view>> names)
{
    for (const auto& [field, name] : names)
        if (!field->set(name)) return false;
    return true;
}

} // namespace

std::array<float, 12> attachPose(const rows::AttachPart& part)
{
    // The starting value holds for any kind the switch does not name.
    Matrix3 rotation = rows::kIdentityRotation;
    switch (part.rot.kind()) {
    case rows::AttachRotationKind::Matrix: rotation = std::get<rows::RotationMatrix>(part.rot.value); break;
    case rows::AttachRotationKind::Xyz: {
        const rows::Vec3 angles = std::get<rows::Vec3>(part.rot.value);
        // Turns about x first, then y, then z; another order gives another pose.
        rotation = multiply(aboutZ(angles.z), multiply(aboutY(angles.y), aboutX(angles.x)));
        break;
    }
    case rows::AttachRotationKind::Zy: {
        const rows::Vec2 angles = std::get<rows::Vec2>(part.rot.value);
        // The pair is z then y: its first number turns about z, its second about y, and the y turn
        // is applied first.
        rotation = multiply(aboutZ(angles.x), aboutY(angles.y));
        break;
    }
    }
    const std::array<float, 3> offset{part.offset.x, part.offset.y, part.offset.z};
    std::array<float, 12> pose{};
    for (int r = 0; r < 3; ++r) {
        // The pose is three rows of four: the rotation fills the first three columns, and the
        // offset lands at indexes 3, 7 and 11.
        for (int c = 0; c < 3; ++c) pose[r * 4 + c] = rotation[r * 3 + c];
        pose[r * 4 + 3] = offset[r];
    }
    return pose;
}

bool attachment(Attachment& record, const PartContext& context, const rows::AttachPart& part, uint64_t effectTick)
{
    // The second model's name is the same for every part; only the first model and the hold point
    // come from the row.
    if (!copyNames({{&record.model, part.effect}, {&record.secondModel, "chaingun"}, {&record.holdPoint, part.link}}))
        return false;
    record.object = context.attacker;
    record.life = static_cast<uint32_t>(tunables::adjustInt(context.tunables, part.ticks));
    record.startTick = effectTick;
    record.pose = attachPose(part);
    record.scale = part.scale;
    return true;
}

bool bitmapSprite(SpriteEffect& record, const PartContext& context, const rows::BitmapPart& part, EffectPoint at)
{
    const rows::BitmapLook& look = part.b;
    if (!copyNames({{&record.sprite, look.effect}, {&record.colorRow, look.material}})) return false;
    record.point = at;
    record.size = part.size ? term(context, *part.size) : look.size;
    record.speed = look.step;
    record.frame = look.acc;
    record.intensity = look.alpha;
    if (part.rgb) {
        const tunables::Rgb colour = tunables::adjustColour(context.tunables, *part.rgb);
        // A tunable colour runs to 255 and is brought to the record's scale, so 51 becomes 0.2.
        // The look's own colour below is copied undivided and must already be on that scale.
        record.red = colour.red / 255.0f;
        record.green = colour.green / 255.0f;
        record.blue = colour.blue / 255.0f;
    } else {
        record.red = look.rgb.x;
        record.green = look.rgb.y;
        record.blue = look.rgb.z;
    }
    // The record's delay is signed: a larger value is held at 2147483647, as a plain cast would
    // make it negative.
    record.startDelay = static_cast<int32_t>(std::min<uint32_t>(look.delay, std::numeric_limits<int32_t>::max()));
    record.pulse = look.flashRate;
    record.frameCount = look.frames;
    record.pulseDown = look.flashDown ? 1 : 0;
    return true;
}

Flash flash(const PartContext& context, const rows::LightPart& part, EffectPoint at)
{
    // The context's colour reader is asked only for a colour that has a name; an unnamed one
    // always takes the tunables' path.
    const tunables::Rgb colour = context.lightColour && !part.rgb.name.empty()
                                     ? context.lightColour->readColour(context.tunables, part.rgb.name, part.rgb.fallback)
                                     : tunables::adjustColour(context.tunables, part.rgb);
    Flash record;
    record.position = at;
    record.red = colour.red / 255.0f;
    record.green = colour.green / 255.0f;
    record.blue = colour.blue / 255.0f;
    // Only a part that asks for it has its range scaled: 600 at scale 0.5 gives 300, otherwise it
    // stays 600.
    record.radius = part.rangeAs ? part.range * context.scale : part.range;
    record.life = part.ticks;
    return record;
}

bool beam(Beam& record, const PartContext& context, const rows::BeamPart& part, const BeamSegment& segment,
                         EffectPoint muzzle)
{
    const rows::BeamLook& look = part.b;
    if (!copyNames({{&record.sprite, look.effect},
                    {&record.firstPoint, look.link},
                    {&record.secondPoint, look.link2},
                    {&record.colorRow, look.material}}))
        return false;
    // Without an attacker in the record the beam has only the fixed ends set below.
    record.source = part.actor ? context.attacker : nullptr;
    record.start = segment.from;
    record.end = segment.to;
    record.size = part.size ? term(context, *part.size) : look.size;
    record.colorTotal =
        part.ticks ? static_cast<uint32_t>(tunables::adjustInt(context.tunables, *part.ticks)) : look.left;
    record.frameDivisor = look.div;
    record.colorSteps = look.ticks;
    // The part's runs replace the look's as a set, never mixed with them. Only the start of such a
    // run is tunable; its step and count are taken as written.
    if (part.chains.empty()) {
        for (size_t i = 0; i < kBeamRuns; ++i)
            record.runs[i] = {look.chains[i].start, look.chains[i].step, look.chains[i].n};
    } else {
        // Runs beyond the record's room are dropped, and with fewer the remaining ones keep what
        // the record came with.
        const size_t runs = std::min<size_t>(part.chains.size(), kBeamRuns);
        for (size_t i = 0; i < runs; ++i)
            record.runs[i] = {term(context, part.chains[i].start), part.chains[i].step, part.chains[i].n};
    }
    // The segment's share is the wait of its link in a chain, 0 for other emissions.
    record.startDelay = addCounts(look.delay, segment.delay);
    record.turnAngle = look.turn;
    record.style = static_cast<BeamStyle>(look.kind);
    record.directionX = look.dir.x;
    record.directionY = look.dir.y;
    // Streaks replace the look's direction set just above, so this has to come after it. They
    // point from the muzzle, not from the segment's start, to the segment's end.
    if (record.style == BeamStyle::MuzzleStreaks) {
        const EffectPoint u = unitBetween(muzzle, segment.to);
        const float c = std::cos(look.turn), s = std::sin(look.turn);
        // Turns the flat part of the direction by the look's angle: (1, 0) with a quarter turn
        // becomes (0, 1). It is not made unit length again, so a steep shot gives a shorter one.
        record.directionX = u.x * c - u.y * s;
        record.directionY = u.x * s + u.y * c;
    }
    return true;
}

bool emitter(Emitter& record, const PartContext& context, const rows::EmitterPart& part, const BeamSegment& segment)
{
    if (!copyNames({{&record.firstPoint, part.link}, {&record.secondPoint, part.link2}, {&record.colorRow, part.material}}))
        return false;
    // The look is optional; without it the sprite and channels stay as the record came and
    // ownChannels is not set.
    if (part.look && !record.sprite.set(part.look->sprite)) return false;
    record.owner = context.attacker;
    record.fixedPoint = segment.from;
    record.turnAngle = part.rot;
    // Offset and speed are both scaled, and both must be set before the start and velocity are
    // worked out from them.
    record.startOffset = term(context, part.ahead) * context.scale;
    record.speed = term(context, part.speed) * context.scale;
    const EffectPoint u = unitBetween(segment.from, segment.to);
    // The start is moved along the segment while fixedPoint keeps the unmoved source: an offset of
    // 5 along (0.6, 0.8, 0) moves it by (3, 4, 0).
    record.start = {segment.from.x + record.startOffset * u.x, segment.from.y + record.startOffset * u.y,
                    segment.from.z + record.startOffset * u.z};
    record.velocity = {record.speed * u.x, record.speed * u.y, record.speed * u.z};
    record.delay = addCounts(part.delay, segment.delay);
    // Unlike the counts below, the life is signed and keeps a value below 0.
    record.life = checked::truncateLow32(term(context, part.timer));
    // Capped at the particles an emitter has room for, whatever the tunables ask.
    record.spawnLimit = std::min(countTerm(context, part.max), kEmitterParticles);
    record.particleLifetime = countTerm(context, part.life);
    record.spread = part.spread;
    record.gravity = part.gravity;
    record.drag = part.drag;
    record.holdsAttack = part.holdsAttack ? 1 : 0;
    if (part.look) {
        const rows::EmitterLook& look = *part.look;
        record.frameModulus = look.frames;
        // The order is fixed: size, red, green, blue, alpha.
        record.channels = {channelOf(look.size), channelOf(look.rgb[0]), channelOf(look.rgb[1]),
                           channelOf(look.rgb[2]), channelOf(look.alpha)};
        record.additive = look.add ? 1 : 0;
        record.ownChannels = 1;
    }
    return true;
}

bool ribbon(Ribbon& record, const PartContext& context, const rows::RibbonPart& part, const BeamSegment& segment)
{
    const rows::RibbonLook& look = part.look;
    if (!copyNames({{&record.sprite, look.effect}, {&record.colorRow, look.material}})) return false;
    record.driftStep = look.step * context.scale;
    record.width = look.width;
    record.fadeStart = static_cast<int32_t>(std::min<uint32_t>(look.taperN, std::numeric_limits<int32_t>::max()));
    record.fadePerBand = look.taper;
    record.uStep = look.uvStep;
    // One call gives both the direction and the reach; ends that coincide give +x and a reach of
    // 0.
    record.driftDirection = unitBetween(segment.from, segment.to, &record.reach);
    record.maxDrift = static_cast<float>(look.jitter[0]);
    record.driftScale = static_cast<float>(look.jitter[1]);
    // The ribbon begins with its source as the only point, and pointCount must agree with what is
    // stored.
    record.points[0] = segment.from;
    record.pointCount = 1;
    record.colorDelay = addCounts(part.delay, segment.delay);
    // Held to the size of the points array, so a large limit in a row cannot lead past its end.
    record.pointLimit = std::min(look.maxPoints, kRibbonPoints);
    record.life = look.life;
    return true;
}

bool meshEffect(MeshEffect& record, const rows::MeshPart& part, EffectPoint at)
{
    const rows::MeshLook& look = part.s;
    if (!copyNames({{&record.model, look.mesh}, {&record.colorRow, look.material}})) return false;
    record.point = at;
    record.size = look.scale;
    // Angle and alpha start at the same values their channels carry, so the two agree from the
    // beginning.
    record.angle = look.spin.v;
    record.alpha = look.alpha.v;
    record.done = look.done ? 1 : 0;
    record.colorSteps = look.ticks;
    record.channels = {channelOf(look.spin), channelOf(look.alpha)};
    // The floor has a flag of its own because 0 is a possible floor and could not also mean none.
    if (look.alpha.killBelow) {
        record.alphaFloor = *look.alpha.killBelow;
        record.alphaFloorOn = 1;
    }
    record.delay = look.delay;
    record.countdown = look.left;
    return true;
}

bool cloudPuff(CloudPuff& record, const PartContext& context, const rows::CloudPart& part, EffectPoint at)
{
    const rows::CloudLook& look = part.c;
    if (!copyNames({{&record.sprite, look.effect}, {&record.colorRow, look.material}})) return false;
    // The life covers all three phases: 10 in, 30 held and 20 out give 60.
    record.life = addCounts(addCounts(look.fadeIn, look.ticks), look.fadeOut);
    record.base = at;
    // The scale is stored beside the size rather than multiplied into it.
    record.scale = context.scale;
    record.point = at;
    record.size = look.size;
    // This total is the fade-out's length alone, not the life above.
    record.total = look.fadeOut;
    record.remaining = look.fading;
    return true;
}

} // namespace qm::effects
