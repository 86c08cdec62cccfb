// The parts each `code(word)` stands for. Values not written here are the
// part readers' defaults. A tuned value reads its tunable with the default
// given beside it; none of these tunables has a Setting default of its own.
#include "rules/built_in_parts.h"
#include "rules/effect_templates.h"

namespace qm::rules {
namespace built_in {
namespace {

using rows::EffectPart;
using rows::EffectPartKind;
using rows::IntSum;

// An Adjust divided by -1.
constexpr Adjust negated(std::string_view name, float fallback, std::span<const Adjust> terms = {})
{
    Adjust value = tuned(name, fallback);
    value.divisor = -1;
    value.terms = terms.data();
    value.termCount = static_cast<uint32_t>(terms.size());
    return value;
}

// The ion beam's two chained runs: the second also sums a constant and a
// second tunable.
constexpr std::array kIonSecondStartTerms = {constant(5500), negated("attack_ion_vk", 5922)};
constexpr std::array kIonChains = {
    rows::BeamChain{negated("attack_ion_vs", -155), 220, 25},
    rows::BeamChain{negated("attack_ion_vs", -155, kIonSecondStartTerms), -220, 25},
};

constexpr EffectPart ionPart()
{
    rows::BeamPart beam;
    beam.b.effect = "ion";
    beam.b.link = "two_hands";
    beam.b.kind = rows::BeamKind::Ion;
    beam.b.turn = -0.09f;
    beam.b.div = 2;
    beam.b.dir = {1, 0, 0};
    beam.from = self(constant(0), constant(0), tuned("attack_ion_start_level", 465));
    beam.to = target(250);
    beam.chains = kIonChains;
    beam.size = tuned("attack_ion_size", 30);
    beam.ticks = IntSum{.terms = {{.name = "attack_ion_life", .fallback = 27, .present = true}}, .constant = 0};
    beam.actor = true;
    return {EffectPartKind::Beam, beam};
}

constexpr EffectPart currentPart(std::string_view link, std::string_view link2)
{
    rows::BeamPart beam;
    beam.b.effect = "blaster";
    beam.b.kind = rows::BeamKind::Current;
    beam.b.div = 2;
    beam.b.link = link;
    beam.b.link2 = link2;
    beam.size = tuned("attack_luk_scale", 300);
    beam.ticks = IntSum{.constant = 45};
    beam.actor = true;
    return {EffectPartKind::Beam, beam};
}

constexpr EffectPart cloudPart()
{
    rows::CloudPart cloud;
    cloud.at = target(130);
    cloud.c.effect = "gas2";
    cloud.c.size = 780;
    cloud.c.fadeIn = 15;
    cloud.c.fadeOut = 30;
    cloud.randDraws = 1;
    return {EffectPartKind::Cloud, cloud};
}

constexpr EffectPart spinPart()
{
    rows::MeshPart mesh;
    mesh.at = target(0);
    mesh.s.mesh = "beam";
    mesh.s.scale = 8;
    mesh.s.left = 200;
    return {EffectPartKind::Mesh, mesh};
}

} // namespace

constexpr std::array<EffectPart, 1> kIon = {ionPart()};
constexpr std::array<EffectPart, 2> kCurrent = {currentPart("current1", "current3"),
                                                currentPart("current2", "current4")};
constexpr std::array<EffectPart, 1> kCloud = {cloudPart()};
constexpr std::array<EffectPart, 1> kSpin = {spinPart()};

} // namespace built_in

std::span<const rows::EffectPart> codeTemplate(rows::EffectCode code)
{
    using namespace built_in;
    switch (code) {
    case rows::EffectCode::Ion: return kIon;
    case rows::EffectCode::Current: return kCurrent;
    case rows::EffectCode::Cloud: return kCloud;
    case rows::EffectCode::Spin: return kSpin;
    default: return {};
    }
}

} // namespace qm::rules
