// The effects pass into a 640 × 480 target: beams, projectiles, attack
// balls and the exhaust flame each match a picture drawn here from the
// corners worked out by hand with plain geometry calls; every sprite
// texture is back in its own blend mode afterwards; a scratch memory that
// fails ends the pass before the later steps draw.
#include "level/textures/fake_sources.h"
#include "fx/draw/effects_pass.h"
#include "fx/draw/primitives.h"
#include "fx/fx_rig.h"
#include "level/model_fakes.h"
#include "level/models/model_cache.h"
#include "level/play/play_state.h"
#include "level/textures/image_textures.h"
#include "level/textures/sprite_textures.h"
#include "level/textures/texture_cache.h"
#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace qm {
namespace {

using platform::BlendMode;
using platform::FColour;
using platform::FPoint;

// The cosine of 30 degrees; the 0.5 beside it in the formulas below is the sine.
constexpr float kCos30 = 0.8660254f;
constexpr float kLevelScale = 0.15f;  // the level scale without a level object
constexpr platform::Colour kBackground{30, 40, 50, 255};

// One made-up sprite: SetUp turns it into a description text and one plain 4 × 4 picture for each
// frame. An empty kind writes no blend line at all.
struct SpriteSpec {
    const char* name;
    const char* kind;  // the description's blend line
    uint32_t frames;
    uint32_t colour;   // R in the lowest byte
};

const SpriteSpec kSprites[] = {
    {"blaster", "[add]", 1, 0xff785028u},  {"kula", "[alpha]", 3, 0xffc08040u}, {"poswiata", "[add]", 1, 0xff404060u},
    {"spark", "[alpha]", 4, 0xff20a0f0u},  {"flame", "", 15, 0xff1060c0u},     {"tracer", "[add]", 1, 0xff50f070u},
    {"Rocket", "", 2, 0xff808080u},
};

FPoint project(const EffectPoint& p, FPoint scroll)
{
    return {p.x * kCos30 - p.y * 0.5f - scroll.x, (p.y * kCos30 + p.x * 0.5f - p.z) / 1.4121f - scroll.y};
}

// Gives each test a play state wired to fake sources, and two ways to make a picture: the pass
// under test, or quad and billboard as the reference. Both go through draw, so they start from the
// same cleared target and can be compared byte by byte.
class EffectsPassTest : public testing::RendererTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the texture holders and the target below are made
        // with its renderer.
        testing::RendererTest::SetUp();
        for (const SpriteSpec& sprite : kSprites) {
            // The text is the optional blend line followed by one frame file a line; "kula"
            // becomes "[alpha]", "f0.3df", "f1.3df", "f2.3df".
            std::string description = *sprite.kind ? std::string(sprite.kind) + "\n" : std::string();
            for (uint32_t f = 0; f < sprite.frames; ++f) {
                const std::string frame = "f" + std::to_string(f) + ".3df";
                description += frame + "\n";
                // Each frame a little darker, so a wrong frame shows.
                const uint32_t shade = sprite.colour - f * 0x00040404u;
                // The key has to be the folder of the sprite plus the frame name from its
                // description, for example "effects/kula/f0.3df".
                textures.pictures.emplace("effects/" + std::string(sprite.name) + "/" + frame,
                                          testing::solidPicture(4, 4, shade));
            }
            sources.descriptions.emplace(sprite.name, description);
        }
        sources.models.emplace("chaingun", fixtures::ringModel());
        // The two caches are made before the texture holders, which are built on references to
        // them.
        models = std::make_unique<ModelCache>(sources.source());
        cache = std::make_unique<TextureCache>(textures.source());
        sprites = std::make_unique<SpriteTextures>(renderer(), *models, *cache);
        images = std::make_unique<ImageTextures>(renderer(), *cache);
        // The play state gets plain pointers into this fixture and owns none of them, so a test
        // can take one away by setting it to null.
        play.renderer = &renderer();
        play.world = &rig.world;
        play.modelCache = models.get();
        play.spriteTextures = sprites.get();
        play.imageTextures = images.get();
        // Target access lets the renderer draw into this texture, so the pictures have a fixed
        // size whatever the window is.
        auto made = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                              platform::TextureAccess::Target, 640, 480);
        ASSERT_TRUE(made.ok());
        target = std::make_unique<platform::Texture>(std::move(made).value());
    }
    void TearDown() override
    {
        target.reset();
        // GoogleTest runs TearDown even when SetUp fails, so the holders may not have been made
        // yet.
        if (images) images->releaseTextures();
        if (sprites) sprites->releaseTextures();
    }

    platform::Texture& frameOf(std::string_view sprite, uint32_t frame)
    {
        const SpriteTextureEntry& entry = sprites->get(sprite);
        EXPECT_TRUE(entry.ok) << sprite;
        // The function returns a reference and has nothing to return without a sprite, so an
        // exception ends the test after the failure is recorded.
        if (!entry.ok) throw std::runtime_error("no sprite");
        // The frame number wraps round the frames of the sprite, so any number is a valid index.
        return *entry.textures[frame % entry.textures.size()];
    }

    // Clears the target to the background, lets the body draw and returns the pixels as RGBA
    // bytes, row by row.
    std::vector<uint8_t> draw(const std::function<void()>& body)
    {
        EXPECT_TRUE(renderer().setTarget(target.get()).ok());
        EXPECT_TRUE(renderer().setDrawColour(kBackground).ok());
        EXPECT_TRUE(renderer().clear().ok());
        body();
        // The pixels are read while the target is still set; after the next line the renderer
        // would read from somewhere else.
        auto read = renderer().readPixels();
        EXPECT_TRUE(renderer().setTarget(nullptr).ok());
        EXPECT_TRUE(read.ok());
        return read.ok() ? read->rgba : std::vector<uint8_t>{};
    }

    // The reference: a quad of four projected corners in the mode.
    void quad(std::string_view sprite, uint32_t frame, BlendMode mode, const std::array<EffectPoint, 4>& corners,
              FColour colour, FPoint scroll)
    {
        platform::Texture& texture = frameOf(sprite, frame);
        // The texture is the same object the pass draws with, so its mode is borrowed and put
        // back. Otherwise expectOwnModes would report the reference's mode as the pass's.
        const BlendMode before = texture.blendMode();
        ASSERT_TRUE(texture.setBlendMode(mode).ok());
        const FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::array<platform::Vertex, 4> vertices{};
        for (int k = 0; k < 4; ++k) vertices[k] = {project(corners[k], scroll), colour, uv[k]};
        // Two triangles share the diagonal from corner 0 to corner 2, so the corners must be given
        // in order round the quad.
        const int indices[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(renderer().geometry(&texture, vertices, indices).ok());
        ASSERT_TRUE(texture.setBlendMode(before).ok());
    }

    void billboard(std::string_view sprite, uint32_t frame, BlendMode mode, const EffectPoint& c, float s,
                   FColour colour, FPoint scroll)
    {
        // These two axes undo the turn in project: r becomes s pixels to the right and u becomes s
        // / 1.4121 pixels down. The size is therefore half the width, and s = 15 gives a sprite 30
        // pixels wide and about 21 high, standing straight on the screen.
        const EffectPoint r{s * kCos30, -s * 0.5f, 0}, u{s * 0.5f, s * kCos30, 0};
        quad(sprite, frame, mode,
             {{{c.x - r.x - u.x, c.y - r.y - u.y, c.z}, {c.x + r.x - u.x, c.y + r.y - u.y, c.z},
               {c.x + r.x + u.x, c.y + r.y + u.y, c.z}, {c.x - r.x + u.x, c.y - r.y + u.y, c.z}}},
             colour, scroll);
    }

    // Finds the single worst channel rather than stopping at the first difference, so that one
    // message tells where the pictures are furthest apart.
    void expectSame(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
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
        // Two levels leave room for rounding, yet stay below the 4 levels between neighbouring
        // frames of an opaque sprite. The place comes from the byte index: 2562 is pixel 640 with
        // remainder 2, so x 0, y 1, channel 2.
        EXPECT_LE(worst, 2) << "pixel " << (where / 4) % 640 << ", " << (where / 4) / 640 << " channel " << where % 4;
    }

    // The pass switches blend modes on shared textures, and a mode left behind would change
    // whatever draws that sprite next. Each frame is checked, not only the one that was drawn.
    void expectOwnModes()
    {
        for (const SpriteSpec& spec : kSprites) {
            const SpriteTextureEntry& entry = sprites->get(spec.name);
            for (const platform::Texture* texture : entry.textures)
                EXPECT_EQ(texture->blendMode(), spriteBlendMode(entry.blendIndex)) << spec.name;
        }
    }

    // Members are destroyed in reverse order, so the texture holders go before the caches they
    // refer to, and the caches before the fake sources.
    testing::FxRig rig;
    testing::MemoryModels sources;
    testing::FakeTextures textures;
    std::unique_ptr<ModelCache> models;
    std::unique_ptr<TextureCache> cache;
    std::unique_ptr<SpriteTextures> sprites;
    std::unique_ptr<ImageTextures> images;
    std::unique_ptr<platform::Texture> target;
    level::PlayState play;
};

// A projectile at a point well inside the picture, flying along +x at speed 2. The tests then set
// only the fields that their case is about.
Projectile flying(std::string_view sprite)
{
    Projectile projectile;
    projectile.spriteName = effectName(sprite);
    projectile.pos = {420.0f, 60.0f, 30.0f};
    projectile.dir = {1.0f, 0.0f, 0.0f};
    projectile.speed = 2.0f;
    return projectile;
}

TEST_F(EffectsPassTest, EachDrawingMatchesItsHandDrawnPicture)
{
    // A negative scroll moves the picture 40 pixels right and 120 down.
    const FPoint scroll{-40.0f, -120.0f};
    const FColour white{1, 1, 1, 1};
    // A case fills the effect lists for the pass and draws the same picture by hand from numbers
    // worked out separately.
    struct Case {
        const char* name;
        std::function<void(EffectLists&)> fill;
        std::function<void()> reference;
    };
    const Case cases[] = {
        {"a sprite chain of 14 sprites",
         [](EffectLists& lists) {
             Beam beam;
             beam.sprite = effectName("blaster");
             beam.start = {100, 200, 0};
             beam.end = {300, 200, 0};
             beam.size = 100.0f;
             beam.frameDivisor = 0;  // counts as 1
             lists.beams.push_back(beam);
         },
         [&] {
             // The width is 100 × 0.15 = 15. The 200 units between the ends hold 13 whole widths,
             // so there are 13 steps and, with both ends drawn, 14 sprites.
             const float width = 100.0f * kLevelScale;
             for (int j = 0; j <= 13; ++j)
                 billboard("blaster", 0, BlendMode::Additive, {100 + 200.0f * float(j) / 13.0f, 200, 0}, width, white,
                           scroll);
         }},
        {"a chain whose ends coincide draws two sprites at one point",
         [](EffectLists& lists) {
             Beam beam;
             beam.sprite = effectName("blaster");
             beam.start = beam.end = {300, 150, 10};
             beam.size = 80.0f;
             lists.beams.push_back(beam);
         },
         [&] {
             // No length would mean no steps and a division by zero, so at least one step is
             // taken. The sprites add up, so one sprite instead of two would look darker.
             for (int j = 0; j < 2; ++j)
                 billboard("blaster", 0, BlendMode::Additive, {300, 150, 10}, 80 * kLevelScale, white, scroll);
         }},
        {"a chain 10,000 units long at width 10 draws 201 sprites",
         [](EffectLists& lists) {
             Beam beam;
             beam.sprite = effectName("blaster");
             beam.start = {-2000, -300, 0};
             beam.end = {8000, -300, 0};
             // Dividing by the level scale makes the width in the world exactly 10.
             beam.size = 10.0f / kLevelScale;
             lists.beams.push_back(beam);
         },
         [&] {
             // A length of 10,000 at width 10 would take 1000 steps. The chain stops at 200 steps,
             // so the sprites stand 50 units apart with gaps between them.
             for (int j = 0; j <= 200; ++j)
                 billboard("blaster", 0, BlendMode::Additive, {-2000 + 10000.0f * float(j) / 200.0f, -300, 0}, 10.0f,
                           white, scroll);
         }},
        {"a sky column of four bands",
         [](EffectLists& lists) {
             Beam beam;
             beam.sprite = effectName("blaster");
             // Only the end is set: the column stands on that point and ignores the start.
             beam.end = {400, 100, -300};
             beam.size = 60.0f;
             beam.style = BeamStyle::SkyColumn;
             lists.beams.push_back(beam);
         },
         [&] {
             const float w = 60.0f * kLevelScale;
             const EffectPoint h{w * kCos30, -w * 0.5f, 0};
             // Each band is 1400 × 0.15 = 210 units high, so the four reach from -300 up to 540.
             // The half-width of 9 lies along the axis that project turns level.
             for (int k = 0; k < 4; ++k) {
                 const float z0 = -300 + 1400 * kLevelScale * float(k), z1 = -300 + 1400 * kLevelScale * float(k + 1);
                 quad("blaster", 0, BlendMode::Additive,
                      {{{400 + h.x, 100 + h.y, z0}, {400 + h.x, 100 + h.y, z1}, {400 - h.x, 100 - h.y, z1},
                        {400 - h.x, 100 - h.y, z0}}},
                      white, scroll);
             }
         }},
        {"muzzle streaks without a source run from the start along the stored direction",
         [](EffectLists& lists) {
             Beam beam;
             beam.sprite = effectName("blaster");
             beam.start = {300, 100, 20};
             beam.directionX = 0.6f;
             beam.directionY = 0.8f;
             beam.size = 40.0f;
             beam.style = BeamStyle::MuzzleStreaks;
             // The numbers are the first distance, the length and the count of the streaks. Only
             // this run is filled, and the picture expects nothing from the others.
             beam.runs[1] = {100.0f, 50.0f, 3};
             lists.beams.push_back(beam);
         },
         [&] {
             const float w = 40 * kLevelScale;
             // The direction turned by a right angle and stretched to the width: 40 × 0.15 = 6
             // gives (-4.8, 3.6).
             const EffectPoint h{-w * 0.8f, w * 0.6f, 0};
             for (int k = 0; k < 3; ++k) {
                 // Distances are scaled too. The streaks cover 15 to 22.5, 22.5 to 30 and 30 to
                 // 37.5 units from the start, each beginning where the last one ends.
                 const float a = (100 + 50 * float(k)) * kLevelScale, b = a + 50 * kLevelScale;
                 const EffectPoint p0{300 + 0.6f * a, 100 + 0.8f * a, 20}, p1{300 + 0.6f * b, 100 + 0.8f * b, 20};
                 quad("blaster", 0, BlendMode::Additive,
                      {{{p0.x + h.x, p0.y + h.y, 20}, {p1.x + h.x, p1.y + h.y, 20}, {p1.x - h.x, p1.y - h.y, 20},
                        {p0.x - h.x, p0.y - h.y, 20}}},
                      white, scroll);
             }
         }},
        {"an attack ball of pulse 0.2",
         [](EffectLists& lists) {
             Projectile ball = flying("kula");
             ball.ball = rows::BallLook{};
             ball.ballMs = 0.0f;  // not usable: attack_ball_ms (0.8) instead
             ball.tumble = {0.2f, 0.1f};
             ball.tumbleFrames = {1, 2};
             lists.projectiles.push_back(ball);
         },
         [&] {
             // With the time of 0.8 the growth is 1 / 0.8 = 1.25. Both balls come out at 166.5 ×
             // 0.15 = 24.975, since the second value of tumble is added to one and taken from the
             // other, whose extra 8 makes up the difference. The pulse brings the first ball to
             // full alpha and the second to none, and it adds 0.08 × 0.2 to the red of the glow.
             const float k = 1.0f / 0.8f;
             const EffectPoint at{420, 60, 30};
             billboard("kula", 1, BlendMode::Blend, at, (40 * 0.1f + 130 * k) * kLevelScale, {1, 1, 1, 1}, scroll);
             billboard("kula", 2, BlendMode::Blend, at, (130 * k + 8 - 40 * 0.1f) * kLevelScale, {1, 1, 1, 0}, scroll);
             billboard("poswiata", 0, BlendMode::Additive, at, 400 * k * kLevelScale, {0.08f * 0.2f + 0.2f, 0.2f, 0.4f, 1},
                       scroll);
         }},
        {"a plain projectile sprite at its frame",
         [](EffectLists& lists) {
             // Age 6 over four frames gives frame 2, and the size is 90 × 0.15 × 2 = 27.
             Projectile spark = flying("spark");
             spark.size = 90.0f;
             spark.age = 6;
             spark.k = 2.0f;
             lists.projectiles.push_back(spark);
         },
         [&] { billboard("spark", 2, BlendMode::Blend, {420, 60, 30}, 90 * kLevelScale * 2, white, scroll); }},
        {"an exhaust flame without a model",
         [&](EffectLists& lists) {
             // Without a sprite name only the flame is left to draw.
             Projectile rocket = flying("");
             rocket.flame = true;
             lists.projectiles.push_back(rocket);
             lists.effectTick = 37;
         },
         [&] {
             const FPoint at = project({420, 60, 30}, scroll);
             // The flame moves on every second tick: 37 / 2 = 18, which wraps over its 15 frames
             // to frame 3. It is drawn in the texture's own mode.
             platform::Texture& texture = frameOf("flame", 18 % 15);
             const FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
             // The corners are fixed pixel offsets round the projected point, 10 wide and 14 high.
             // Neither the level scale nor the projection changes that size.
             const FPoint corners[4] = {{at.x - 5, at.y - 6}, {at.x + 5, at.y - 6}, {at.x + 5, at.y + 8}, {at.x - 5, at.y + 8}};
             std::array<platform::Vertex, 4> vertices{};
             for (int k = 0; k < 4; ++k) vertices[k] = {corners[k], {1, 1, 1, 1}, uv[k]};
             const int indices[] = {0, 1, 2, 0, 2, 3};
             EXPECT_TRUE(renderer().geometry(&texture, vertices, indices).ok());
         }},
        {"a rocket: its trail and its body as tracer models, no tracer",
         [](EffectLists& lists) {
             Projectile rocket = flying("tracer");
             rocket.rocket = true;
             rocket.meshScale = 10.0f;
             rocket.speed = 10.0f;
             rocket.age = 3;
             lists.projectiles.push_back(rocket);
         },
         [&] {
             // Along +x the flat square's x runs across (world +y) and its y up.
             const auto square = [&](std::string_view sprite, uint32_t frame, BlendMode mode, EffectPoint c, float half) {
                 quad(sprite, frame, mode,
                      {{{c.x, c.y - half, c.z - half}, {c.x, c.y + half, c.z - half}, {c.x, c.y + half, c.z + half},
                        {c.x, c.y - half, c.z + half}}},
                      white, scroll);
             };
             // The trail sits 10 × 220 × 0.15 = 330 units behind the rocket, at x 90, and its
             // frame is age 3 over two frames, so 1. Its half-size is 1.44, that of the body 10.8.
             // The body is drawn with Blend although the sprite's own mode is additive.
             square("Rocket", 1, BlendMode::Screen, {420 - 10 * 220 * kLevelScale, 60, 30}, 0.4f * kLevelScale * 24);
             square("tracer", 0, BlendMode::Blend, {420, 60, 30}, 0.3f * kLevelScale * 10 * 24);
         }},
        {"a tracer model",
         [](EffectLists& lists) {
             Projectile bullet = flying("tracer");
             bullet.bullet = true;
             bullet.meshScale = 10.0f;
             lists.projectiles.push_back(bullet);
         },
         [&] {
             // The flat square (±1, ±1) faces along +x: its x across (world +y), its y up.
             const float half = 10.0f * kLevelScale * 24.0f;
             const EffectPoint c{420 - 2 * 240 * kLevelScale, 60, 30};
             quad("tracer", 0, BlendMode::Blend,
                  {{{c.x, c.y - half, c.z - half}, {c.x, c.y + half, c.z - half}, {c.x, c.y + half, c.z + half},
                    {c.x, c.y - half, c.z + half}}},
                  white, scroll);
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        EffectLists& lists = rig.world.effects;
        // The world is shared by the cases, so the lists and the tick that a case may have set are
        // put back first.
        lists.beams.clear();
        lists.projectiles.clear();
        lists.effectTick = 0;
        one.fill(lists);
        effects::EffectsPass pass;
        const auto drawn = draw([&] { EXPECT_TRUE(pass.draw(play, renderer(), scroll).ok()); });
        const auto expected = draw(one.reference);
        expectSame(drawn, expected);
        EXPECT_EQ(pass.refusals(), 0u);
        expectOwnModes();
        // Two empty pictures would also match each other, so the pass must differ from the bare
        // background as well.
        const auto background = draw([] {});
        EXPECT_NE(drawn, background) << "nothing was drawn";
    }
}

TEST_F(EffectsPassTest, ACloudPuffFadesInByItsAge)
{
    // Remaining 0, life 10, age 5: half the cycle's alpha, frame 2.
    CloudPuff puff;
    puff.sprite = effectName("spark");
    puff.point = {250, 180, 0};
    puff.size = 200.0f;
    puff.life = 10;
    puff.age = 5;
    CloudPuff fading = puff;  // a total of 0 counts as 1: remaining 1 of 1 is whole
    // A remaining value above zero decides the alpha by itself, and the age no longer counts.
    fading.point = {450, 180, 0};
    fading.remaining = 1;
    const std::array<CloudPuff, 2> puffs{puff, fading};
    const FPoint scroll{0, 0};
    // The view and the context keep plain pointers to these two, so both have to outlive the
    // drawing.
    effects::ScratchArena scratch;
    level::SdlRefusals refusals;
    const auto context = level::renderContextOf(play, renderer(), &refusals);
    ASSERT_TRUE(context.has_value());
    level::EffectView view;
    view.scratch = &scratch;
    const auto drawn = draw([&] { effects::drawCycleSprites(puffs, *context, view, kLevelScale); });
    const auto expected = draw([&] {
        // Age 5 gives alpha 5 / 10 and frame 5 / 2 = 2: a puff changes its frame every second
        // tick, while a projectile does so on each one.
        billboard("spark", 2, BlendMode::Blend, {250, 180, 0}, 200 * kLevelScale, {1, 1, 1, 0.5f}, scroll);
        billboard("spark", 2, BlendMode::Blend, {450, 180, 0}, 200 * kLevelScale, {1, 1, 1, 1}, scroll);
    });
    expectSame(drawn, expected);
    EXPECT_EQ(refusals.count, 0u);
    expectOwnModes();
}

TEST_F(EffectsPassTest, AClassicBattleLevelLeavesTheLevelKindsOut)
{
    // The class of the current level is what makes the pass leave out the projectile sprites and
    // attack balls below.
    rig.world.currentLevel = rig.harness.make("arena", HostKind::Level, rig.harness.makeClass("combatlevel"));
    EffectLists& lists = rig.world.effects;
    Projectile spark = flying("spark");  // step 11: left out
    spark.size = 90.0f;
    lists.projectiles.push_back(spark);
    Projectile ball = flying("kula");
    ball.ball = rows::BallLook{};
    lists.projectiles.push_back(ball);
    CloudPuff puff;  // step 5a: drawn
    puff.sprite = effectName("spark");
    puff.point = {250, 180, 0};
    puff.size = 200.0f;
    puff.life = 1;
    puff.age = 4;
    lists.clouds.push_back(puff);
    Beam beam;  // step 6: always
    beam.sprite = effectName("blaster");
    beam.start = beam.end = {100, 300, 0};
    beam.size = 80.0f;
    lists.beams.push_back(beam);
    effects::EffectsPass pass;
    const auto drawn = draw([&] { EXPECT_TRUE(pass.draw(play, renderer(), {}).ok()); });
    const auto expected = draw([&] {
        // Age 4 over a life of 1 is held at full alpha, and 4 / 2 picks frame 2. Neither
        // projectile appears in the expected picture.
        billboard("spark", 2, BlendMode::Blend, {250, 180, 0}, 200 * kLevelScale, {1, 1, 1, 1}, {});
        for (int j = 0; j < 2; ++j)
            billboard("blaster", 0, BlendMode::Additive, {100, 300, 0}, 80 * kLevelScale, {1, 1, 1, 1}, {});
    });
    expectSame(drawn, expected);
    expectOwnModes();
}

TEST_F(EffectsPassTest, AnAttackBallTimeBelowZeroTakesTheDefault)
{
    rig.publish(R"(Setting(name = "attack_ball_ms", float = -1))");
    Projectile ball = flying("kula");
    ball.ball = rows::BallLook{};
    // Without a time of its own the ball asks the setting, and the -1 there is refused in favour
    // of 0.8.
    ball.ballMs.reset();
    ball.k = 0.5f;
    rig.world.effects.projectiles.push_back(ball);
    effects::EffectsPass pass;
    const auto drawn = draw([&] { EXPECT_TRUE(pass.draw(play, renderer(), {}).ok()); });
    const auto expected = draw([&] {
        // Half the growth gives 0.5 / 0.8 = 0.625, so the balls measure 81.25 and 89.25 before the
        // level scale. With no tumble set, both are drawn at half alpha and the glow keeps its
        // plain colour.
        const float k = 0.5f / 0.8f;
        const EffectPoint at{420, 60, 30};
        billboard("kula", 0, BlendMode::Blend, at, 130 * k * kLevelScale, {1, 1, 1, 0.5f}, {});
        billboard("kula", 0, BlendMode::Blend, at, (130 * k + 8) * kLevelScale, {1, 1, 1, 0.5f}, {});
        billboard("poswiata", 0, BlendMode::Additive, at, 400 * k * kLevelScale, {0.2f, 0.2f, 0.4f, 1}, {});
    });
    expectSame(drawn, expected);
}

TEST_F(EffectsPassTest, AModelGlowsAdditivelyWithItsOwnImage)
{
    // The picture has to be in place before modelImage asks for the model's image further down.
    textures.pictures.emplace("kwadrat.3df", testing::solidPicture(4, 4, 0xff3080c0u));
    effects::ScratchArena scratch;
    level::SdlRefusals refusals;
    const auto context = level::renderContextOf(play, renderer(), &refusals);
    ASSERT_TRUE(context.has_value());
    level::EffectView view;
    view.scratch = &scratch;
    const CachedModel* model = models->get("chaingun");
    ASSERT_NE(model, nullptr);
    platform::Texture* image = effects::modelImage(*context, *model);
    ASSERT_NE(image, nullptr);
    // Kept to check that the glow puts the mode back, and used again to restore it after the
    // reference.
    const BlendMode own = image->blendMode();
    Status status = success();
    const auto drawn = draw([&] {
        status = effects::drawModelGlow(*context, view, "chaingun", {300, 50, 0}, {0, 1, 0}, 2.0f, 1.0f, 0.5f);
    });
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(image->blendMode(), own);
    const auto expected = draw([&] {
        // Facing +y the square's x runs toward -x and its y up; half-size 2 × 24.
        const float half = 48.0f;
        ASSERT_TRUE(image->setBlendMode(BlendMode::Additive).ok());
        const EffectPoint corners[4] = {{300 + half, 50, -half}, {300 - half, 50, -half}, {300 - half, 50, half},
                                        {300 + half, 50, half}};
        std::array<platform::Vertex, 4> vertices{};
        const FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Additive drawing takes its strength from the colour, so the glow of 0.5 appears as grey
        // with full alpha. The level scale plays no part in the size here.
        for (int k = 0; k < 4; ++k) vertices[k] = {project(corners[k], {}), {0.5f, 0.5f, 0.5f, 1}, uv[k]};
        const int indices[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(renderer().geometry(image, vertices, indices).ok());
        ASSERT_TRUE(image->setBlendMode(own).ok());
    });
    expectSame(drawn, expected);
    EXPECT_EQ(refusals.count, 0u);
}

// Every allocation fails, as when memory runs out.
class FailingResource final : public std::pmr::memory_resource {
    void* do_allocate(size_t, size_t) override { throw std::bad_alloc(); }
    // Nothing was ever handed out, so there is nothing to give back.
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

TEST_F(EffectsPassTest, AFailingScratchMemoryEndsThePassAtTheTracer)
{
    // The bullet needs scratch memory for its model, while the spark belongs to a later step and
    // could be drawn without the bullet.
    Projectile bullet = flying("tracer");
    bullet.bullet = true;
    bullet.meshScale = 10.0f;
    rig.world.effects.projectiles.push_back(bullet);
    Projectile spark = flying("spark");
    spark.size = 90.0f;
    rig.world.effects.projectiles.push_back(spark);

    FailingResource failing;
    effects::EffectsPass pass(failing);
    Status status = success();
    const auto drawn = draw([&] { status = pass.draw(play, renderer(), {}); });
    // The failed allocation must come back as a status, not as an exception out of the pass.
    EXPECT_EQ(status.error(), Error::OutOfMemory);
    EXPECT_EQ(drawn, draw([] {})) << "a later step drew";
    // Ending early is no excuse for a borrowed blend mode: the textures have to be back in their
    // own here too.
    expectOwnModes();

    // The same lists with working memory do draw, which shows that the empty picture above came
    // from the failure and not from the records.
    effects::EffectsPass working;
    const auto whole = draw([&] { EXPECT_TRUE(working.draw(play, renderer(), {}).ok()); });
    EXPECT_NE(whole, draw([] {}));
}

// One bad number in a record must cost only that record: the pass still reports success and the
// picture stays exactly the background.
TEST_F(EffectsPassTest, RecordsOutOfRangeDrawNothingOrTheDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EffectLists& lists = rig.world.effects;
    Beam chain;
    chain.sprite = effectName("blaster");
    chain.start = {nan, 0, 0};
    chain.end = {100, 0, 0};
    chain.size = 10.0f;
    lists.beams.push_back(chain);
    // The list holds copies, so one beam is reused and changed between the calls; the start is
    // made valid again so that only the size is wrong.
    chain.start = {0, 0, 0};
    chain.size = inf;
    lists.beams.push_back(chain);
    chain.size = nan;
    chain.style = BeamStyle::SkyColumn;
    lists.beams.push_back(chain);
    Beam streaks = chain;
    streaks.style = BeamStyle::MuzzleStreaks;
    streaks.size = 10.0f;
    // A distance that is not a number meets the largest possible count, so the run has to be
    // refused before its streaks are counted out.
    streaks.runs[0] = {0.0f, nan, 0xffffffffu};
    lists.beams.push_back(streaks);
    Projectile odd = flying("spark");
    odd.size = inf;
    lists.projectiles.push_back(odd);
    // The infinite size stays set from here on. The position is now bad as well, first for a
    // tracer model and then for an exhaust flame.
    odd.pos = {nan, 0, 0};
    odd.bullet = true;
    lists.projectiles.push_back(odd);
    odd.bullet = false;
    odd.flame = true;
    lists.projectiles.push_back(odd);
    effects::EffectsPass pass;
    const auto drawn = draw([&] { EXPECT_TRUE(pass.draw(play, renderer(), {}).ok()); });
    EXPECT_EQ(drawn, draw([] {}));
    expectOwnModes();
}

TEST_F(EffectsPassTest, WithoutSpriteTexturesNothingIsDrawn)
{
    Beam beam;
    beam.sprite = effectName("blaster");
    beam.end = {100, 0, 0};
    beam.size = 50.0f;
    rig.world.effects.beams.push_back(beam);
    // The beam would be visible otherwise. Without sprite textures the pass has no pictures to
    // draw with, and that counts as success, not as an error.
    play.spriteTextures = nullptr;
    effects::EffectsPass pass;
    const auto drawn = draw([&] { EXPECT_TRUE(pass.draw(play, renderer(), {}).ok()); });
    EXPECT_EQ(drawn, draw([] {}));
}

} // namespace
} // namespace qm
