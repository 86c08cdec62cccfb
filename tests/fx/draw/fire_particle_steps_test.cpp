// The fire, glow, emitter, particle, ribbon and after-image steps of the
// effects pass into a 640 × 480 target, each alone, against a picture drawn
// here with plain geometry calls from corners worked out by hand; a classic
// battle level leaves all but the cloud puffs of these out; records with
// broken numbers draw nothing. And the flame jitter's hash.
#include "fx/draw/effects_pass.h"
#include "fx/draw/jitter_hash.h"
#include "fx/fx_rig.h"
#include "level/model_fakes.h"
#include "level/models/model_cache.h"
#include "level/play/play_state.h"
#include "level/textures/fake_sources.h"
#include "level/textures/image_textures.h"
#include "level/textures/sprite_textures.h"
#include "level/textures/texture_cache.h"
#include "loaders/levels/grid_file.h"
#include "loaders/textures/renderer_fixture.h"
#include "core/camera/projection.h"
#include "level/layer/models/model_shapes.h"
#include "level/models/model_draw.h"
#include "fx/draw/primitives.h"
#include "fixtures/model_writer.h"
#include <memory_resource>
#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace {

using platform::BlendMode;
using platform::FColour;
using platform::FPoint;

// The cosine of 30 degrees; the plain 0.5 beside it in the geometry below is the sine. The view
// turns the ground by that angle.
constexpr float kViewCos = 0.8660254f;
constexpr float kStepLevelScale = 0.15f;  // the level scale without a level object
// An untouched picture has this colour everywhere, which is what the "draws nothing" checks
// compare with. It is not black, so a quad that darkens the background shows as well as one that
// brightens it.
constexpr platform::Colour kClearColour{30, 40, 50, 255};

// The emitter references below take their jitter from jitterHash itself, so they would follow a
// changed hash without complaint. The fixed values here are what catches a change of seed, length
// or byte order.
TEST(JitterHash, IsThePublishedMurmurHashWithTheEmittersSeed)
{
    // The start state depends on the seed and on the length in bytes, here the 8 bytes of a 64-bit
    // key.
    EXPECT_EQ(effects::murmurStart(effects::kJitterSeed, 8), 0xfcd5ccbbu);
    struct Case {
        uint64_t key;
        uint32_t hash;
    };
    const Case cases[] = {{0, 0xbac63eafu}, {1, 0x7a36dce5u}, {0xffffffffffffffffull, 0x3dd34c09u}};
    for (const Case& c : cases) {
        std::array<uint8_t, 8> bytes{};
        // The key is laid out lowest byte first by shifting, not by copying memory, so the
        // expected hashes hold whatever the machine's byte order.
        for (size_t i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(c.key >> (8 * i));
        EXPECT_EQ(effects::murmurHash2(bytes, effects::kJitterSeed), c.hash) << c.key;
    }
    // Tick 7, emitter 3, particle 2: key 7 × 2654435761 + 3 + 2 × 40503.
    EXPECT_EQ(effects::jitterHash(7, 3, 2), 0x0e87a5feu);
}

// One made-up sprite of the fixture. SetUp turns it into a description text and solid 4 × 4
// frames, so the colour at a pixel tells which sprite and frame were drawn there.
struct StepSprite {
    const char* name;
    // Empty means that the description has no blend line at all and starts with its first frame.
    const char* kind;  // the description's blend line
    uint32_t frames;
    // For example 0xff1060c0 is red 0xc0, green 0x60, blue 0x10 and alpha 0xff.
    uint32_t colour;   // R in the lowest byte
};

// The tests rely on these frame counts: expected frame numbers wrap by them, as frame 6 of "bang"
// is its texture 2. Changing a count changes which shade a reference picture shows.
const StepSprite kStepSprites[] = {
    {"flame", "", 15, 0xff1060c0u},    {"flame2", "[add]", 15, 0xff2080a0u}, {"poswiata", "[add]", 1, 0xff404060u},
    {"puff", "[alpha]", 4, 0xff30c060u}, {"spark", "[alpha]", 4, 0xff20a0f0u}, {"bang", "[add]", 4, 0xff60a0e0u},   {"flare1", "[add]", 4, 0xff50d0f0u},
    {"redcircle", "[alpha]", 4, 0xff2020c0u}, {"band", "[add]", 2, 0xff806040u}, {"trail", "[add]", 8, 0xffa08060u},
};

FPoint fixedView(const EffectPoint& p, FPoint scroll)
{
    return {p.x * kViewCos - p.y * 0.5f - scroll.x, (p.y * kViewCos + p.x * 0.5f - p.z) / 1.4121f - scroll.y};
}

// Holds a world to fill with effect records and the two ways to turn it into pixels: pass() runs
// the real effects pass, and picture() with the quad helpers builds the expected image. Both use
// one renderer, one target and the same sprite textures, so only the geometry, colour, frame or
// blending can differ.
class FireParticleSteps : public testing::RendererTest {
protected:
    void SetUp() override
    {
        testing::RendererTest::SetUp();
        for (const StepSprite& sprite : kStepSprites) {
            // The blend line, when there is one, must come before the frames. "puff" gives
            // "[alpha]", then f0.3df to f3.3df, each on its own line.
            std::string description = *sprite.kind ? std::string(sprite.kind) + "\n" : std::string();
            for (uint32_t f = 0; f < sprite.frames; ++f) {
                const std::string frame = "f" + std::to_string(f) + ".3df";
                description += frame + "\n";
                // Each frame a little darker, so a wrong frame shows.
                textures.pictures.emplace("effects/" + std::string(sprite.name) + "/" + frame,
                                          testing::solidPicture(4, 4, sprite.colour - f * 0x00040404u));
            }
            sources.descriptions.emplace(sprite.name, description);
        }
        // The caches come first because the sprite and image textures are built on references to
        // them.
        models = std::make_unique<ModelCache>(sources.source());
        cache = std::make_unique<TextureCache>(textures.source());
        sprites = std::make_unique<SpriteTextures>(renderer(), *models, *cache);
        images = std::make_unique<ImageTextures>(renderer(), *cache);
        // The play state gets plain pointers to objects the fixture owns, so it must not be used
        // once they are gone.
        play.renderer = &renderer();
        play.world = &rig.world;
        play.modelCache = models.get();
        play.spriteTextures = sprites.get();
        play.imageTextures = images.get();
        auto made = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                              platform::TextureAccess::Target, 640, 480);
        ASSERT_TRUE(made.ok());
        target = std::make_unique<platform::Texture>(std::move(made).value());
    }
    // GoogleTest calls this even when SetUp failed part of the way, so the pointers are checked
    // before use.
    void TearDown() override
    {
        target.reset();
        if (images) images->releaseTextures();
        if (sprites) sprites->releaseTextures();
    }

    // Wraps the frame number as an animation does, so references can state the running number:
    // frame 62 of the four-frame "spark" is texture 2. A sprite that did not load throws, since
    // there would be no texture to wrap over.
    platform::Texture& frameOf(std::string_view sprite, uint32_t frame)
    {
        const SpriteTextureEntry& entry = sprites->get(sprite);
        if (!entry.ok) throw std::runtime_error("no sprite");
        return *entry.textures[frame % entry.textures.size()];
    }

    // Runs the body on a freshly cleared target and returns its pixels as RGBA bytes, row by row.
    // The pixels are read while the target is still set, and the renderer goes back to its default
    // target before the next picture. A failed read gives an empty vector as well as a test
    // failure.
    std::vector<uint8_t> picture(const std::function<void()>& body)
    {
        EXPECT_TRUE(renderer().setTarget(target.get()).ok());
        EXPECT_TRUE(renderer().setDrawColour(kClearColour).ok());
        EXPECT_TRUE(renderer().clear().ok());
        body();
        auto read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        return read.ok() ? read->rgba : std::vector<uint8_t>{};
    }

    // The corners go round the quad, starting at the one with texture corner (0, 0), because the
    // two triangles share the diagonal from corner 0 to corner 2.
    void screenQuad(std::string_view sprite, uint32_t frame, BlendMode mode, const std::array<FPoint, 4>& corners,
                    const std::array<FPoint, 4>& uv, FColour colour)
    {
        platform::Texture& texture = frameOf(sprite, frame);
        // The texture is shared with the pass, so the forced mode is put back after the draw;
        // otherwise the reference would leave a mode behind that expectOwnModes then reports.
        const BlendMode before = texture.blendMode();
        ASSERT_TRUE(texture.setBlendMode(mode).ok());
        std::array<platform::Vertex, 4> vertices{};
        for (int k = 0; k < 4; ++k) vertices[k] = {corners[k], colour, uv[k]};
        const int indices[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(renderer().geometry(&texture, vertices, indices).ok());
        ASSERT_TRUE(texture.setBlendMode(before).ok());
    }

    // The blend mode that the sprite's description asks for, used where a step should not force
    // one of its own.
    BlendMode own(std::string_view sprite) { return spriteBlendMode(sprites->get(sprite).blendIndex); }

    static constexpr std::array<FPoint, 4> kUv{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

    void worldQuad(std::string_view sprite, uint32_t frame, BlendMode mode, const std::array<EffectPoint, 4>& corners,
                   const std::array<FPoint, 4>& uv, FColour colour, FPoint scroll)
    {
        std::array<FPoint, 4> screen{};
        for (int k = 0; k < 4; ++k) screen[k] = fixedView(corners[k], scroll);
        screenQuad(sprite, frame, mode, screen, uv, colour);
    }

    // Here s is half the side. The vectors r and u lie in the ground plane and are turned against
    // the view, so r becomes exactly s pixels to the right and u becomes s / 1.4121 pixels
    // straight down. With s = 30 the quad is 60 pixels wide and about 42.5 high, upright on the
    // screen.
    void flatBillboard(std::string_view sprite, uint32_t frame, BlendMode mode, const EffectPoint& c, float s,
                       FColour colour, FPoint scroll)
    {
        const EffectPoint r{s * kViewCos, -s * 0.5f, 0}, u{s * 0.5f, s * kViewCos, 0};
        worldQuad(sprite, frame, mode,
                  {{{c.x - r.x - u.x, c.y - r.y - u.y, c.z}, {c.x + r.x - u.x, c.y + r.y - u.y, c.z},
                    {c.x + r.x + u.x, c.y + r.y + u.y, c.z}, {c.x - r.x + u.x, c.y - r.y + u.y, c.z}}},
                  kUv, colour, scroll);
    }

    // Allows each byte to be off by 2, since the pass and the hand-drawn quads may round their
    // corners and colours differently. Only the worst byte is reported, with its index turned back
    // into column, row and channel.
    static void expectNear(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        int worst = 0;
        size_t where = 0;
        for (size_t i = 0; i < actual.size(); ++i) {
            const int difference = std::abs(int(actual[i]) - int(expected[i]));
            if (difference > worst) {
                worst = difference;
                where = i;
            }
        }
        EXPECT_LE(worst, 2) << "pixel " << (where / 4) % 640 << ", " << (where / 4) / 640 << " channel " << where % 4;
    }

    // Checks that a draw left every texture of every sprite in its own blend mode. The textures
    // are shared, so a step that forces additive blending and forgets to restore it would spoil
    // whatever draws the sprite next.
    void expectOwnModes()
    {
        for (const StepSprite& kind : kStepSprites) {
            const SpriteTextureEntry& entry = sprites->get(kind.name);
            for (const platform::Texture* texture : entry.textures)
                EXPECT_EQ(texture->blendMode(), spriteBlendMode(entry.blendIndex)) << kind.name;
        }
    }

    std::vector<uint8_t> pass(FPoint scroll = {})
    {
        // A new pass object for each picture, so nothing kept inside it can carry over from an
        // earlier draw.
        effects::EffectsPass drawing;
        return picture([&] { EXPECT_TRUE(drawing.draw(play, renderer(), scroll).ok()); });
    }

    testing::FxRig rig;
    testing::MemoryModels sources;
    testing::FakeTextures textures;
    // Members are destroyed from the last to the first, so the sprite and image textures go before
    // the two caches they were built on.
    std::unique_ptr<ModelCache> models;
    std::unique_ptr<TextureCache> cache;
    std::unique_ptr<SpriteTextures> sprites;
    std::unique_ptr<ImageTextures> images;
    std::unique_ptr<platform::Texture> target;
    level::PlayState play;
};

// Each case fills the world through fill and draws the same scene by hand through reference; the
// loop at the end compares the two.
TEST_F(FireParticleSteps, EachStepMatchesItsHandDrawnPicture)
{
    // A negative scroll moves the picture right by 40 and down by 120 pixels. Being other than
    // zero, it also shows up a step that ignores the scroll.
    const FPoint scroll{-40.0f, -120.0f};
    const FColour white{1, 1, 1, 1};
    World& world = rig.world;
    struct Case {
        const char* name;
        std::function<void()> fill;
        std::function<void()> reference;
    };
    const Case cases[] = {
        {"a burning tile in and one beyond the phase table",
         [&] {
             LevelGrid grid;
             grid.width = 2;
             grid.height = 1;
             grid.xSize = grid.ySize = 100.0f;
             // The grid starts at this point in spite of the field's name: the reference puts the
             // middle of the first tile at 200 + 50.
             grid.centerX = 200.0f;
             grid.centerY = 100.0f;
             world.geometry.grid = grid;
             world.battle.active = 1;
             world.battle.columns = 2;
             world.battle.rows = 1;
             world.battle.fireMap = {1, 1};
             world.battle.fireFlicker[0] = 30;  // row 0, column 0 and its transpose
             world.battle.fireFlicker[1] = 0;   // row 0, column 1
             world.battle.fireFlicker[32] = 15; // row 1, column 0: the transposed phase of (0, 1)
             world.effects.effectTick = 17;
         },
         [&] {
             // Phase 30 gives frame 47 % 15 = 2, an offset of (30 / 150 - 0.1) × 100 = 10 on both
             // axes and a half-size of (200 + 30) × 0.15 = 34.5, so the flame stands at (260,
             // 160).
             flatBillboard("flame", (17 + 30) % 15, own("flame"),
                           {200 + 50 + (30 / 150.0f - 0.1f) * 100, 100 + 50 + (30 / 150.0f - 0.1f) * 100, 130 * kStepLevelScale},
                           230 * kStepLevelScale, white, scroll);
             // The two phases differ here, which shows which goes where. The transposed 15 shifts
             // x, by (0.1 - 0.1) × 100 = 0, while the tile's own 0 shifts y by -10 and sets both
             // frame and size.
             flatBillboard("flame", 17 % 15, own("flame"),
                           {200 + 150 + (15 / 150.0f - 0.1f) * 100, 100 + 50 - 0.1f * 100, 130 * kStepLevelScale},
                           200 * kStepLevelScale, white, scroll);
         }},
        {"a burning tile at column 40, beyond the phase table, and one beyond the battle's columns",
         [&] {
             LevelGrid grid;
             // One column more than the battle has. The fire map below ends at column 40, so
             // column 41 must neither be looked up there nor drawn.
             grid.width = 42;
             grid.height = 1;
             grid.xSize = grid.ySize = 10.0f;
             grid.centerX = -100.0f;
             grid.centerY = 300.0f;
             world.geometry.grid = grid;
             world.battle.active = 1;
             world.battle.columns = 41;  // column 41 burns in the grid but not on the battle's own
             world.battle.rows = 1;
             world.battle.fireMap.assign(41, 0);
             world.battle.fireMap[40] = 1;
             world.effects.effectTick = 20;
         },
         [&] {
             // The phase table is 32 wide, and a column past it is expected to have phase 1 for
             // both offsets, the frame and the size. Column 40 has its middle at 40 × 10 + 5 =
             // 405, the frame is 21 % 15 = 6 and the half-size 201 × 0.15 = 30.15.
             flatBillboard("flame", (20 + 1) % 15, own("flame"),
                           {-100 + 405 + (1 / 150.0f - 0.1f) * 10, 300 + 5 + (1 / 150.0f - 0.1f) * 10,
                            130 * kStepLevelScale},
                           201 * kStepLevelScale, white, scroll);
         }},
        {"a burning fighter at half opacity",
         [&] {
             Object* fighter = rig.actor("wolf", 0, 0, 0);
             fighter->host->screenBox = {300.0f, 200.0f, 340.0f, 260.0f, 1};
             fighter->host->actor.fadeAlpha = 128;
             world.battle.active = 1;
             BattleFighter burning;
             burning.object = fighter;
             burning.burnTurns = 2;
             BattleFighter cold = burning;
             cold.burnTurns = 0;
             // Both entries point at the same fighter, so a flame drawn for the one with no burn
             // turns left would double the brightness and fail the comparison.
             world.battle.fighters = {cold, burning};
             world.effects.effectTick = 4;
         },
         [&] {
             const float a = 128.0f / 255.0f;
             // The flame covers the screen box, raised by an eighth of its height cut to whole
             // pixels: 60 / 8 = 7.5 becomes 7. After the scroll its corner is at (340, 313).
             const float x = 300 - scroll.x, y = 200 - std::trunc(60 * 0.125f) - scroll.y;
             // The fade of 128 / 255 goes into the colour and alpha stays 1. The mode is additive
             // although "flame" names no blend mode of its own.
             screenQuad("flame", (4 + 5) % 15, BlendMode::Additive, {{{x, y}, {x + 40, y}, {x + 40, y + 60}, {x, y + 60}}},
                        kUv, {a, a, a, 1});
         }},
        {"morph glow sparks",
         [&] {
             MorphGlow glow;
             glow.x = 300;
             glow.y = 100;
             glow.z = 10;
             glow.radialAcceleration = 0.5f;
             // The first number is the angle around the glow and the third the height above it:
             // the reference uses the cosine and sine of 0.5 and z = 10 + 40 = 50.
             glow.sparks[2] = {0.5f, 0, 40.0f, 0, 1};
             world.effects.morphs.push_back(glow);
         },
         [&] {
             // Sprite, size and colour come from the style rules, not from the record. The sprite
             // named there must be one of the fixture's, or frameOf throws.
             const rows::UiEffectsRow& media = world.rules.style().interfaceEffects;
             flatBillboard(media.morphSparks, 0, own(media.morphSparks),
                           {300 + 100 * std::cos(0.5f), 100 + 100 * std::sin(0.5f), 50}, media.morphSparksSize * kStepLevelScale,
                           {media.morphSparksRgb.x, media.morphSparksRgb.y, media.morphSparksRgb.z, 1}, scroll);
         }},
        {"a cloud puff halfway in",
         [&] {
             CloudPuff puff;
             puff.sprite = effectName("puff");
             puff.point = {250, 150, 0};
             puff.size = 200;
             puff.life = 10;
             puff.age = 5;
             world.effects.clouds.push_back(puff);
         },
         [&] { flatBillboard("puff", 2, own("puff"), {250, 150, 0}, 30, {1, 1, 1, 0.5f}, scroll); }},
        {"sprite effects at their frame and pulsing",
         [&] {
             SpriteEffect shown;
             shown.sprite = effectName("bang");
             shown.point = {200, 100, 0};
             shown.size = 100;
             shown.frame = 6.7f;
             shown.intensity = 0.5f;
             shown.red = 0.5f;
             world.effects.sprites.push_back(shown);
             SpriteEffect pulsing = shown;
             pulsing.point = {400, 150, 0};
             pulsing.pulse = 0.3f;
             world.effects.sprites.push_back(pulsing);
             // A copy at the same point as the first effect. The reference has no quad for it, so
             // drawing it before its delay is over would brighten that spot.
             SpriteEffect waiting = shown;
             waiting.startDelay = 2;
             world.effects.sprites.push_back(waiting);
         },
         [&] {
             // Frame 6.7 is cut to 6. Intensity 0.5 multiplies the colour, so red is 0.5 × 0.5 =
             // 0.25 and the others 0.5, with alpha left at 1. The pulsing copy shows frame 0 at
             // half the size.
             flatBillboard("bang", 6, own("bang"), {200, 100, 0}, 15, {0.25f, 0.5f, 0.5f, 1}, scroll);
             flatBillboard("bang", 0, own("bang"), {400, 150, 0}, 7.5f, {0.25f, 0.5f, 0.5f, 1}, scroll);
         }},
        {"a blood burst flying and resting",
         [&] {
             ParticleBurst burst;
             burst.origin = {250, 120, 0};
             burst.count = 2;
             burst.particles[0].position = {10, 0, 5};
             burst.particles[0].size = 200;
             burst.particles[1].position = {-10, 20, 0};
             burst.particles[1].size = 200;
             burst.particles[1].rest = {25, 20};
             world.effects.particleBursts.push_back(burst);
         },
         [&] {
             // Particle positions are offsets from the origin in units of their own: k is about
             // 0.877, so an offset of 10 is 8.77 in the world.
             const float k = 5.8479533f * kStepLevelScale;
             // In flight the half-size is 0.7 × 200 × 0.15 = 21 at full alpha. The resting
             // particle below shrinks to 15 and fades through its alpha.
             flatBillboard("redcircle", 1, own("redcircle"), {250 + 10 * k, 120, 5 * k}, 0.7f * 200 * kStepLevelScale, white, scroll);
             flatBillboard("redcircle", 3, own("redcircle"), {250 - 10 * k, 120 + 20 * k, 0}, 0.5f * 200 * kStepLevelScale,
                           {1, 1, 1, 0.5f}, scroll);
         }},
        {"a flare burst of an additive sprite in one call a frame",
         [&] {
             ParticleBurst burst;
             burst.origin = {250, 120, 0};
             burst.isFlare = 1;
             burst.count = 4;
             for (uint32_t i = 0; i < 4; ++i) {
                 burst.particles[i].position = {10.0f * float(i), 5, 0};
                 burst.particles[i].size = 100;
             }
             burst.particles[2].rest = {25, 0};
             // A finished particle still counts among the four but must not be drawn, so the
             // reference has only three quads.
             burst.particles[3].done = 1;
             world.effects.particleBursts.push_back(burst);
         },
         [&] {
             const float k = 5.8479533f * kStepLevelScale;
             flatBillboard("flare1", 1, own("flare1"), {250, 120 + 5 * k, 0}, 0.7f * 100 * kStepLevelScale, white, scroll);
             flatBillboard("flare1", 2, own("flare1"), {250 + 10 * k, 120 + 5 * k, 0}, 0.7f * 100 * kStepLevelScale, white,
                           scroll);
             // The resting flare fades through its colour, not its alpha as the blood does. Its
             // half-size is the full 15, against 10.5 in flight.
             flatBillboard("flare1", 3, own("flare1"), {250 + 20 * k, 120 + 5 * k, 0}, 100 * kStepLevelScale,
                           {0.5f, 0.5f, 0.5f, 1}, scroll);
         }},
        {"a ribbon of three points",
         [&] {
             Ribbon ribbon;
             ribbon.sprite = effectName("band");
             ribbon.width = 100;
             ribbon.uStep = 0.75f;
             ribbon.maxDrift = 1.0f;
             ribbon.points[0] = {200, 100, 0};
             ribbon.points[1] = {300, 100, 0};
             ribbon.points[2] = {300, 200, 0};
             ribbon.pointCount = 3;
             ribbon.fadeStart = 1;
             ribbon.fadePerBand = 0.5f;
             world.effects.ribbons.push_back(ribbon);
             world.effects.effectTick = 6;
         },
         [&] {
             const float w = 100 * kStepLevelScale;
             // The edge with v = 0 lies to the left of the direction of travel: towards +y for
             // this band along x, and towards -x for the next one, which runs along y. Tick 6
             // gives frame 3, which wraps to the second of two textures.
             worldQuad("band", 3, BlendMode::Additive,
                       {{{200, 100 + w, 0}, {300, 100 + w, 0}, {300, 100 - w, 0}, {200, 100 - w, 0}}},
                       {{{0, 0}, {0.75f, 0}, {0.75f, 1}, {0, 1}}}, white, scroll);
             // The newest pair narrows (j = 1); its u runs from 0.75 to 1.5,
             // drawn as 0.75 to 1 over its first third and 0 to 0.5 after.
             const float h = 0.5f * w;
             worldQuad("band", 3, BlendMode::Additive,
                       {{{300 - h, 100, 0}, {300 - h, 100 + 100 / 3.0f, 0}, {300 + h, 100 + 100 / 3.0f, 0}, {300 + h, 100, 0}}},
                       {{{0.75f, 0}, {1, 0}, {1, 1}, {0.75f, 1}}}, white, scroll);
             worldQuad("band", 3, BlendMode::Additive,
                       {{{300 - h, 100 + 100 / 3.0f, 0}, {300 - h, 200, 0}, {300 + h, 200, 0}, {300 + h, 100 + 100 / 3.0f, 0}}},
                       {{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}}}, white, scroll);
         }},
        {"after-images halving their alpha",
         [&] {
             AfterImage trail;
             trail.sprite = effectName("trail");
             trail.size = 100;
             trail.alphaFactor = 0.5f;
             trail.colour = {1.0f, 0.5f, 1.0f};
             trail.head = 30;
             trail.count = 4;
             // The ring has 32 slots, so four images from head 30 lie in slots 30, 31, 0 and 1.
             // The one at the head is drawn at full strength and each further one at half the
             // last.
             for (int j = 0; j < 4; ++j) trail.ring[(30 + j) % 32] = {200.0f + 60.0f * float(j), 150, 0};
             world.effects.afterImages.push_back(trail);
         },
         [&] {
             const float alphas[] = {1, 0.5f, 0.25f, 0.125f};
             for (int j = 0; j < 4; ++j)
                 flatBillboard("trail", uint32_t(j), own("trail"), {200.0f + 60.0f * float(j), 150, 0}, 15,
                               {alphas[j], 0.5f * alphas[j], alphas[j], 1}, scroll);
         }},
        {"emitter flames",
         [&] {
             Emitter emitter;
             emitter.totalSteps = 4;
             emitter.particles.push_back({{250, 120, 0}, {}, 0});
             emitter.particles.push_back({{300, 160, 20}, {}, 4});
             world.effects.emitters.push_back(emitter);
             world.effects.effectTick = 9;
         },
         [&] {
             // The same two particles as above, at age 0 and at the last step, so both ends of the
             // size and colour ranges are checked.
             const struct {
                 EffectPoint at;
                 uint32_t age;
             } particles[] = {{{250, 120, 0}, 0}, {{300, 160, 20}, 4}};
             for (uint32_t i = 0; i < 2; ++i) {
                 // One hash of tick, emitter and particle feeds three choices: the last digit
                 // shifts x, the next shifts y and the rest picks the frame. A digit from 0 to 9
                 // less 5, times 0.15, moves the flame by -0.75 to 0.6; height is not moved.
                 const uint32_t h = effects::jitterHash(9, 0, i);
                 const EffectPoint p{particles[i].at.x + (float(h % 10) - 5) * kStepLevelScale,
                                     particles[i].at.y + (float((h / 10) % 10) - 5) * kStepLevelScale, particles[i].at.z};
                 const FPoint c = fixedView(p, scroll);
                 // Defaults: half-size min(1.6 g + 8, 160); young (255, 160, 0) → old (60, 60, 255)... a
                 // young particle has the second colour, the last step the first.
                 const float g = float(particles[i].age);
                 // This size is in screen pixels, so the flame is a true square, not flattened
                 // like the ground billboards. Age 0 gives 8 and age 4 gives 14.4.
                 const float s = std::min(g * 1.6f + 8.0f, 160.0f);
                 const float young = 1.0f - g / 4.0f;
                 const FColour colour{(255 + (60 - 255) * young) / 255, (160 + (60 - 160) * young) / 255,
                                      (0 + (255 - 0) * young) / 255, 1};
                 screenQuad("flame2", (h / 100) % 15, BlendMode::Additive,
                            {{{c.x - s, c.y - s}, {c.x + s, c.y - s}, {c.x + s, c.y + s}, {c.x - s, c.y + s}}}, kUv,
                            colour);
             }
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // All cases share one world, so what the last case added is removed first or it would be
        // drawn again. The fire map and flicker table stay filled, but without an active battle
        // and a grid they are not in play.
        EffectLists& lists = world.effects;
        lists.clouds.clear();
        lists.morphs.clear();
        lists.sprites.clear();
        lists.particleBursts.clear();
        lists.ribbons.clear();
        lists.afterImages.clear();
        lists.emitters.clear();
        lists.effectTick = 0;
        world.battle.active = 0;
        world.battle.fighters.clear();
        world.geometry.grid.reset();
        one.fill();
        const auto drawn = pass(scroll);
        const auto expected = picture(one.reference);
        expectNear(drawn, expected);
        expectOwnModes();
        // Guards against a pass and a reference that agree only because both are blank.
        EXPECT_NE(drawn, picture([] {})) << "nothing was drawn";
    }
}

// One record of each kind these steps draw, all on screen.
void fillEveryKind(World& world)
{
    // Cloud puffs are left out on purpose: the classic level test adds one itself, after checking
    // that all the records here stay hidden.
    LevelGrid grid;
    grid.width = grid.height = 1;
    grid.xSize = grid.ySize = 100.0f;
    grid.centerX = 200.0f;
    grid.centerY = 100.0f;
    world.geometry.grid = grid;
    world.battle.active = 1;
    world.battle.columns = world.battle.rows = 1;
    world.battle.fireMap = {1};
    MorphGlow glow;
    glow.x = 300;
    glow.y = 100;
    glow.sparks[0].active = 1;
    world.effects.morphs.push_back(glow);
    SpriteEffect bang;
    bang.sprite = effectName("bang");
    bang.point = {200, 100, 0};
    bang.size = 100;
    bang.intensity = 1;
    world.effects.sprites.push_back(bang);
    ParticleBurst burst;
    burst.origin = {250, 120, 0};
    burst.count = 1;
    burst.particles[0].size = 200;
    world.effects.particleBursts.push_back(burst);
    AfterImage trail;
    trail.sprite = effectName("trail");
    trail.size = 100;
    trail.count = 1;
    trail.ring[0] = {300, 200, 0};
    world.effects.afterImages.push_back(trail);
    Projectile ball;
    ball.spriteName = effectName("kula");
    ball.ball = rows::BallLook{};
    ball.pos = {320, 150, 0};
    ball.k = 1.0f;
    world.effects.projectiles.push_back(ball);
}

// The same world is drawn twice, first without a level object and then in a level of the class
// "combatlevel", so the level alone makes the difference.
TEST_F(FireParticleSteps, AClassicBattleLevelDrawsOnlyTheCloudPuffsOfTheseKinds)
{
    World& world = rig.world;
    fillEveryKind(world);
    // Without this check the blank picture below could also come from records that never draw
    // anywhere.
    EXPECT_NE(pass(), picture([] {})) << "the kinds draw in another level";

    world.currentLevel = rig.harness.make("arena", HostKind::Level, rig.harness.makeClass("combatlevel"));
    EXPECT_EQ(pass(), picture([] {}));

    CloudPuff puff;
    puff.sprite = effectName("puff");
    puff.point = {250, 150, 0};
    puff.size = 200;
    puff.remaining = 3;
    puff.total = 0;  // counts as 1: the fade is 3, clamped to full
    world.effects.clouds.push_back(puff);
    // With a level object present the scale comes from that level, not from kStepLevelScale, so
    // the half-size is worked out from it.
    const float size = 200 * projection::actorScale(world.currentLevel);
    expectNear(pass(), picture([&] { flatBillboard("puff", 0, own("puff"), {250, 150, 0}, size, {1, 1, 1, 1}, {}); }));
    expectOwnModes();
}

// Every record has at least one number that is not finite or is out of range, and the whole pass
// must still succeed and leave the background untouched.
TEST_F(FireParticleSteps, RecordsWithBrokenNumbersDrawNothingOrTheirDefaults)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    World& world = rig.world;
    ASSERT_TRUE(world.rules.tunables().put("particle_rest_time", tunables::Value::ofFloat(nan)).ok());
    ASSERT_TRUE(world.rules.tunables().put("morf_scale", tunables::Value::ofFloat(0.0f)).ok());
    ASSERT_TRUE(world.rules.tunables().put("fighter_fire_intensity", tunables::Value::ofFloat(inf)).ok());
    MorphGlow glow;
    glow.x = nan;
    glow.radialAcceleration = inf;
    glow.sparks[0].active = 1;
    glow.intensity = 255;
    world.effects.morphs.push_back(glow);
    SpriteEffect bang;
    bang.sprite = effectName("bang");
    // Two sprite effects split the faults: the first has a usable size but an infinite position,
    // the second a usable position but a size that is not a number. Either fault alone must keep
    // the effect off the screen.
    bang.point = {inf, 100, 0};
    bang.size = 100;
    bang.frame = nan;
    bang.intensity = 1;
    world.effects.sprites.push_back(bang);
    bang.point = {200, 100, 0};
    bang.size = nan;
    bang.frame = -inf;
    world.effects.sprites.push_back(bang);
    ParticleBurst burst;
    burst.origin = {nan, 0, 0};
    burst.count = 255;  // beyond the 160 a burst holds
    world.effects.particleBursts.push_back(burst);
    Ribbon ribbon;
    ribbon.sprite = effectName("band");
    ribbon.width = inf;
    ribbon.maxDrift = 1.0f;
    ribbon.pointCount = 0xFFFFFFFFu;  // read as the 400 it holds, all at the origin
    ribbon.uStep = nan;
    world.effects.ribbons.push_back(ribbon);
    AfterImage trail;
    trail.sprite = effectName("trail");
    trail.size = nan;
    trail.count = 255;
    // Head and count both lie far beyond the ring's 32 slots, so slot numbers have to be wrapped
    // or limited before they are used.
    trail.head = 250;
    trail.alphaFactor = 1.0f;
    world.effects.afterImages.push_back(trail);
    Emitter emitter;
    emitter.ownChannels = 1;
    emitter.sprite = effectName("bang");
    // Channel 0 is the half-size, so this emitter has no size to draw with, whatever its particles
    // hold.
    emitter.channels[0] = {nan, 0, nan, nan, 0, 0};
    // The highest possible age. Working through it one step at a time would take over four billion
    // rounds.
    emitter.particles.push_back({{250, 120, 0}, {}, 0xFFFFFFFFu});
    emitter.particles.push_back({{inf, 120, 0}, {}, 3});
    world.effects.emitters.push_back(emitter);
    MeshEffect ring;
    ring.model = effectName("ring");
    ring.alpha = nan;
    world.effects.meshEffects.push_back(ring);

    // Compared exactly, without the tolerance of expectNear, because not one byte may differ from
    // the cleared target.
    EXPECT_EQ(pass(), picture([] {}));
    expectOwnModes();
}

TEST_F(FireParticleSteps, AGlowRowWithStrayCommasDrawsOneGlowAPoint)
{
    World& world = rig.world;
    // Between the commas there are five pieces, of which two name a point once blanks are dropped.
    // The point is named twice, so two glows are expected at the same place.
    rig.publish(R"(Glow(fighter = "wolf", effect = "spark", links = " ,one_hand ,, one_hand, ", size = 60,
        rgb = list(1, 0.5, 0.25)))");
    CachedModel figure = layer::shapes::prepared(layer::shapes::twoNodeFigure(""));
    models->put("figure", &figure);
    Class* cls = rig.harness.makeClass("wolf_class", {{"x", TypeKind::Float},
                                                       {"y", TypeKind::Float},
                                                       {"z", TypeKind::Float},
                                                       {"angle", TypeKind::Float},
                                                       {"mesh", TypeKind::String}});
    Object* wolf = rig.harness.make("wolf", HostKind::Actor, cls);
    objectVars::setPosition(*wolf, 300, 150, 0);
    objectVars::angle(*wolf)->value = Value::ofFloat(0.3f);
    objectVars::mesh(*wolf)->value = Value::ofString("figure");
    wolf->host->actor.placed = 1;
    world.effects.effectTick = 62;

    // The place comes from the same model code that the level uses, so this test checks the number
    // of glows, their frames, size and colour, not how the point is found.
    const std::optional<modelFrames::Position> point =
        modelFrames::objectModelPoint(world, models.get(), 1.0f, *wolf, "one_hand");
    ASSERT_TRUE(point);
    const EffectPoint at{(*point)[0], (*point)[1], (*point)[2]};
    const auto expected = picture([&] {
        // Here k counts only the named points: 62 for the first and 65 AND 63 = 1 for the second.
        // Counting the empty pieces too would give 1 and 7. Both glows share one place, so the
        // order matters: the later one lies on top.
        for (const uint32_t frame : {62u, 1u})  // (3 k + tick) AND 63
            flatBillboard("spark", frame, own("spark"), at, 60 * kStepLevelScale, {1, 0.5f, 0.25f, 1}, {});
    });
    expectNear(pass(), expected);
    EXPECT_NE(pass(), picture([] {}));

    wolf->host->actor.placed = 0;  // not in the level: no glow
    EXPECT_EQ(pass(), picture([] {}));
}

TEST_F(FireParticleSteps, AnEmitterWithItsOwnChannelsStepsThemByTheParticlesAge)
{
    World& world = rig.world;
    Emitter emitter;
    emitter.ownChannels = 1;
    emitter.sprite = effectName("bang");
    // The frame is picked from the first three only, although "bang" has four.
    emitter.frameModulus = 3;
    emitter.totalSteps = 4;
    // Not-a-number in the third or fourth place of a channel means that it has no lower or upper
    // limit.
    const float none = std::numeric_limits<float>::quiet_NaN();
    // A channel holds its start, the change per step, the two limits, the length after which it
    // wraps and whether it turns round at a limit. Here 10 + 3 × 2 = 16.
    emitter.channels[0] = {10.0f, 2.0f, none, none, 0.0f, 0};      // half-size: 16 after 3 steps
    emitter.channels[1] = {1.0f, 0.0f, none, none, 0.0f, 0};       // red 1
    // The steps run 0.2, 0.5, then 0.8 cut to 0.6, and the value stays there.
    emitter.channels[2] = {0.2f, 0.3f, none, 0.6f, 0.0f, 0};       // green held at its maximum 0.6
    emitter.channels[3] = {0.5f, 0.25f, none, none, 1.0f, 0};      // blue wraps: 0.75, 0, 0.25
    emitter.channels[4] = {1.0f, -0.25f, 0.0f, none, 0.0f, 1};     // alpha 0.25, turning after it
    emitter.particles.push_back({{280, 140, 10}, {}, 3});
    world.effects.emitters.push_back(emitter);
    world.effects.effectTick = 5;

    const uint32_t h = effects::jitterHash(5, 0, 0);
    const FPoint c = fixedView({280 + (float(h % 10) - 5) * kStepLevelScale,
                                140 + (float((h / 10) % 10) - 5) * kStepLevelScale, 10}, {});
    // After three steps the alpha channel is at 1 - 3 × 0.25 = 0.25. It is multiplied into the
    // colour, giving (0.25, 0.15, 0.0625), and the vertex alpha stays 1.
    const float s = 16.0f, a = 0.25f;
    const auto expected = picture([&] {
        screenQuad("bang", (h / 100) % 3, BlendMode::Additive,
                   {{{c.x - s, c.y - s}, {c.x + s, c.y - s}, {c.x + s, c.y + s}, {c.x - s, c.y + s}}}, kUv,
                   {1 * a, 0.6f * a, 0.25f * a, 1});
    });
    expectNear(pass(), expected);
    expectOwnModes();
}

// The reference calls the same drawModelGlow as a helper, so what is checked is the pose, scale
// and strength worked out from each record, not the drawing of the mesh.
TEST_F(FireParticleSteps, MorphGlowsAndMeshEffectsGlowWithTheirWorkedOutPose)
{
    sources.models.emplace("nowy", fixtures::ringModel());
    sources.models.emplace("ring", fixtures::ringModel());
    textures.pictures.emplace("kwadrat.3df", testing::solidPicture(4, 4, 0xff408060u));
    World& world = rig.world;
    ASSERT_TRUE(world.rules.tunables().put("morf_scale", tunables::Value::ofFloat(2.0f)).ok());
    // Stored as a whole number while its neighbour is a float, so reading the setting must accept
    // both kinds.
    ASSERT_TRUE(world.rules.tunables().put("morf_scale_z", tunables::Value::ofInt(3)).ok());
    MorphGlow glow;
    glow.x = 300;
    glow.y = 150;
    glow.z = 20;
    glow.intensity = 204;  // 0.8
    world.effects.morphs.push_back(glow);
    MeshEffect ring;
    ring.model = effectName("ring");
    ring.point = {200, 100, 0};
    ring.size = 50;
    ring.angle = 0.4f;
    ring.alpha = 0.6f;
    world.effects.meshEffects.push_back(ring);
    MeshEffect unseen = ring;
    unseen.alpha = 0.0f;  // its colour row could not show it
    unseen.point = {100, 300, 0};
    world.effects.meshEffects.push_back(unseen);

    // The view keeps only a pointer to this memory, so it has to outlive both glow calls.
    std::pmr::monotonic_buffer_resource scratch;
    const auto expected = picture([&] {
        const std::optional<level::RenderContext> context = level::renderContextOf(play, renderer(), nullptr);
        ASSERT_TRUE(context);
        level::EffectView view;
        view.scratch = &scratch;
        // The scale is 0.15 × 2 = 0.3. Intensity 204 / 255 is 0.8, and half of that, 0.4, is the
        // strength of the glow.
        EXPECT_TRUE(effects::drawModelGlow(*context, view, "nowy", {300, 150, 20}, {0, 1, 0}, kStepLevelScale * 2.0f,
                                           1.5f, 0.8f * 0.5f)
                        .ok());
        // The angle becomes a direction on the ground, about (0.92, 0.39), the scale is 50 × 0.15
        // = 7.5, and the record's alpha is used as it stands.
        EXPECT_TRUE(effects::drawModelGlow(*context, view, "ring", {200, 100, 0}, {std::cos(0.4f), std::sin(0.4f), 0},
                                           50 * kStepLevelScale, 1.0f, 0.6f)
                        .ok());
    });
    const auto drawn = pass();
    expectNear(drawn, expected);
    // Both pictures come from the same drawing helper, so they could agree by both being blank;
    // this rules that out.
    EXPECT_NE(drawn, picture([] {}));
}

} // namespace
} // namespace qm
