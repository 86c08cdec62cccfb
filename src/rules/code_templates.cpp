// The parts each `code(word)` stands for. Values not written here are the
// part readers' defaults. A tuned value reads its tunable with the default
// given beside it; none of these tunables has a Setting default of its own.
#include "rules/effect_templates.h"

#include <array>

namespace qm::rules {
namespace {

using rows::EffectPart;
using rows::EffectPartKind;
using rows::Placement;
using tunables::Adjust;

constexpr Adjust constant(float value) { return tunables::constantAdjust(value); }
constexpr Adjust tuned(std::string_view name, float fallback) { return tunables::tunedAdjust(name, fallback); }

constexpr Placement target(float lift) { return {rows::TargetLift{lift}}; }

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

constexpr std::array kCloud = {cloudPart()};
constexpr std::array kSpin = {spinPart()};

} // namespace

std::span<const rows::EffectPart> codeTemplate(rows::EffectCode code)
{
    switch (code) {
    case rows::EffectCode::Cloud: return kCloud;
    case rows::EffectCode::Spin: return kSpin;
    default: return {};
    }
}

} // namespace qm::rules
