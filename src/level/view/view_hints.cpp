/*
 * Draws a pulsing arrow centred on each level area that shows its hint and has a party member
 * near. drawHintArrows loads the texture on its first call, takes the frame's size and brightness
 * from hintPulse, then drawArrows filters the world's objects and copies the arrow once per match.
 * Distances are measured in projected coordinates, before the scroll is subtracted. drawHintArrows
 * does not ask hintArrowsShown itself, so a caller that wants no arrows in a battle or a menu must
 * check it first.
 */
#include "level/view/view_hints.h"

#include "core/objects/host.h"
#include "core/camera/named_list.h"
#include "core/world/party.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "level/textures/sprite_textures.h"
#include "level/textures/texture_cache.h"
#include "level/view/view_sdl.h"
#include "loaders/store/media_paths.h"
#include "loaders/textures/texture_from_rgba.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::view {
namespace {

constexpr std::string_view kClassicHintArrow = "strzalki.3df";
constexpr size_t kTexturePathCapacity = 96;

// The play state's own cache goes first, the sprite textures' cache is the fallback, and null
// means neither is set.
TextureCache* textureSource(level::PlayState& state)
{
    if (state.textureCache) return state.textureCache;
    return state.spriteTextures ? &state.spriteTextures->textures() : nullptr;
}

// "textures/" + the rules' hint arrow through the single-level loader; the
// arrow adds its colour to what lies below and leaves the alpha alone.
std::optional<platform::Texture> loadHintArrow(level::PlayState& state, platform::Renderer& renderer)
{
    TextureCache* source = textureSource(state);
    if (!source || !state.world) return std::nullopt;
    const std::string_view styled = state.world->rules.style().interfaceEffects.areaMarker;
    const std::optional<std::string> path = paths::texture(styled.empty() ? kClassicHintArrow : styled,
                                                           kTexturePathCapacity);
    if (!path) return std::nullopt;
    const std::optional<RgbaImage> image = source->loadSingle(*path);
    if (!image) return std::nullopt;
    Result<platform::Texture> texture = texture::fromRgbaLinear(renderer, *image);
    if (!texture) return std::nullopt;
    if (!sdlChecked(texture->setBlendMode(platform::BlendMode::Additive))) return std::nullopt;
    return std::move(texture).value();
}

struct AreaCentre {
    float x = 0.0f;
    float y = 0.0f;
};

// The middle of the polygon's bounding box, not its centroid, truncated toward zero: x from 10 to
// 25 gives 17.5, so 17. An empty polygon must be turned away first, or the infinities would reach
// the result.
std::optional<AreaCentre> areaCentre(const World& world, const Object& area)
{
    const LevelArea* polygon = list::findNamed40(world.geometry.areas, varString<"areaname">(area));
    if (!polygon || polygon->points.empty()) return std::nullopt;
    float minX = std::numeric_limits<float>::infinity();
    float minY = minX;
    float maxX = -minX;
    float maxY = -minX;
    for (const levelText::Vec3& point : polygon->points) {
        minX = std::min(minX, point[0]);
        maxX = std::max(maxX, point[0]);
        minY = std::min(minY, point[1]);
        maxY = std::max(maxY, point[1]);
    }
    return AreaCentre{std::trunc((minX + maxX) / 2.0f), std::trunc((minY + maxY) / 2.0f)};
}

bool partyMemberNear(const World& world, std::span<Object* const> party, AreaCentre centre)
{
    for (const Object* member : party) {
        const PicturePoint at = projection::projectObject(world, *member);
        const float dx = at.x - centre.x;
        const float dy = at.y - centre.y;
        // The limit is exclusive: offsets of 150 and 200 give 62500, exactly 250 squared, so that
        // member is not near.
        if (dx * dx + dy * dy < kHintReach * kHintReach) return true;
    }
    return false;
}

// Only the value 1 of "hint_hidden" hides the arrow, and only the lowest bit of the host's deleted
// field counts.
bool showsHint(const Object& object)
{
    return object.host && object.host->kind == HostKind::Area && object.enabled != 0 &&
           (object.host->deleted & 1) == 0 && varInt<"hint_hidden">(object) != 1;
}

Status drawArrows(World& world, const platform::Texture& arrow, platform::Renderer& renderer,
                  platform::FPoint scroll, int32_t size)
{
    const world::Party party = world::party(world);
    const float half = std::floor(static_cast<float>(size) / 2.0f);
    for (const Object* object : world.runtime.objects) {
        if (!showsHint(*object)) continue;
        const std::optional<AreaCentre> centre = areaCentre(world, *object);
        if (!centre || !partyMemberNear(world, party.objects(), *centre)) continue;
        const platform::FRect destination{centre->x - half - scroll.x, centre->y - half - scroll.y,
                                          static_cast<float>(size), static_cast<float>(size)};
        QM_TRY(sdlChecked(renderer.copy(arrow, nullptr, &destination)));
    }
    return success();
}

} // namespace

// The factor a swings between 0.5 and 1 about every 1.57 seconds, so the side runs from 17 to 35
// pixels while the level falls from about 204 to 76: the arrow is dimmest when it is largest. At
// clock 0, a is 0.75, which gives a side of 26 and a level of 140.
HintPulse hintPulse(uint64_t clockMs)
{
    const float a = ((std::sin(static_cast<float>(clockMs) / 1000.0f * 4.0f) + 1.0f) * 0.5f + 1.0f) * 0.5f;
    const float level = std::clamp(std::trunc((1.0f - (a - 0.3f)) * 255.0f), 0.0f, 255.0f);
    return {static_cast<int32_t>(35.0f * a), level / 255.0f};
}

bool hintArrowsShown(const level::PlayState& state)
{
    const World& world = *state.world;
    return world.battle.active != 1 && world.play.screen.cutscene == 0 && world.play.screen.panorama == 0 &&
           world.play.scriptlet.active == 0 && (state.viewPaused & 1) == 0;
}

Status drawHintArrows(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    level::OnceTexture& arrow = state.view.hintArrow;
    if (!arrow.tried) {
        // Set before the load, so that even a load that throws is not repeated on the next frame.
        arrow.tried = 1;
        arrow.texture = loadHintArrow(state, renderer);
    }
    if (!arrow.texture) return success();
    const HintPulse pulse = hintPulse(state.clock.frameTime);
    Status drawn = sdlChecked(arrow.texture->setColourMod(pulse.modulation, pulse.modulation, pulse.modulation));
    if (drawn) drawn = drawArrows(*state.world, *arrow.texture, renderer, scroll, pulse.size);
    // An error from tinting or drawing wins over one from this reset, which is returned only when
    // the rest succeeded.
    const Status reset = sdlChecked(arrow.texture->setColourMod(1.0f, 1.0f, 1.0f));
    return drawn ? reset : drawn;
}

} // namespace qm::view
