// Depth pictures, depth sprites, keys, cameras, walk maps and scrolls from
// arbitrary bytes through the calibration, the background keys and the depth
// sprites: nothing may read or write outside its buffers, and the keys of
// pixels on no picture follow their mode.
#include "byte_reader.h"
#include "level/layer/raster/depth_fit.h"
#include "level/layer/raster/depth_keys.h"
#include "level/layer/raster/depth_sprites.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

// Reads a camera, a depth picture, a walk map, a level grid and scrolls from one byte stream, so
// the order of the reads is the input format. chooseDepthMode turns the selected inputs into a
// mode and a calibration, backgroundKeys fills a key buffer under that mode, and the bytes left
// over become a sprite placed into the same buffer. The checks cover the calibration, the mode,
// the repeated call with a warm cache and the keys of mode None.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qm;
    ByteReader in{std::span(data, size)};
    Camera camera;
    for (float& f : camera.eye) f = in.take<float>();
    for (float& f : camera.forward) f = in.take<float>();
    for (float& f : camera.right) f = in.take<float>();
    for (float& f : camera.up) f = in.take<float>();
    camera.focalX = in.take<float>();
    camera.focalY = in.take<float>();
    camera.centre = {in.take<float>(), in.take<float>()};
    camera.scale = in.take<float>();
    camera.on = 1;

    DepthPicture picture;
    // A side may be 0, which leaves the picture empty; depths is still sized to exactly width
    // times height.
    picture.width = in.take<uint8_t>() % 64;
    picture.height = in.take<uint8_t>() % 64;
    picture.depths.resize(size_t{picture.width} * picture.height);
    for (uint16_t& v : picture.depths) v = in.take<uint16_t>();

    WalkMap map;
    map.width = in.take<uint8_t>() % 32;
    map.height = in.take<uint8_t>() % 32;
    map.cells.resize(size_t{map.width} * map.height);
    for (WalkCell& cell : map.cells) cell = {in.take<int16_t>(), in.take<uint8_t>()};

    LevelGrid grid;
    grid.width = in.take<uint8_t>() % 16;
    grid.height = in.take<uint8_t>() % 16;
    grid.cells.resize(size_t{grid.width} * grid.height);
    for (uint8_t& cell : grid.cells) cell = in.take<uint8_t>() & 1;
    grid.centerX = in.take<float>();
    grid.centerY = in.take<float>();
    grid.rotation = in.take<float>();
    grid.xSize = in.take<float>();
    grid.ySize = in.take<float>();

    const float scrollX = in.take<float>();
    const float scrollY = in.take<float>();
    const uint8_t choice = in.take<uint8_t>();
    const float g[3] = {in.take<float>(), in.take<float>(), in.take<float>()};

    layer::DepthInputs inputs;
    inputs.picture = &picture;
    if (choice & 1) inputs.camera = &camera;
    if (choice & 2) inputs.walkMap = &map;
    // The bits are independent, so several sources can compete in one call. The fixed keys and the
    // background camera share the same three floats.
    if (choice & 4) inputs.fixedKeys = DepthFit{g[0], g[1], g[2]};
    if (choice & 16) inputs.battleGrid = &grid;
    if (choice & 8) inputs.backgroundCamera = BackgroundCamera{g[0], g[1], g[2], 0, 0, 0, g[0]};
    layer::DepthCalibration calibration;
    const layer::DepthMode mode = layer::chooseDepthMode(inputs, calibration);
    // A valid fit needs a span above zero; NaN is let through explicitly, since it would fail the
    // comparison.
    if (calibration.levelFit.valid && !(calibration.levelFit.span > 0.0f || std::isnan(calibration.levelFit.span)))
        std::abort();
    if (mode.kind == layer::DepthModeKind::FixedView && mode.p1 == mode.p2) std::abort();

    const uint32_t w = 1 + in.take<uint8_t>() % 48;
    const uint32_t h = 1 + in.take<uint8_t>() % 48;
    // Up to seven padding columns make rows longer than the visible width, so code that mixes up
    // stride and width shows.
    const uint32_t stride = w + in.take<uint8_t>() % 8;
    std::vector<float> keys(size_t{stride} * h);
    layer::BackgroundKeysCache cache;
    layer::backgroundKeys({keys, stride, w, h}, scrollX, scrollY, mode, &picture, cache);
    std::vector<float> again(keys.size());
    // With unchanged arguments and the same cache the second call must return true. The
    // self-comparisons exempt NaN, which never equals itself; the call stands first, so it runs in
    // either case.
    if (!layer::backgroundKeys({again, stride, w, h}, scrollX, scrollY, mode, &picture, cache) &&
        scrollX == scrollX && scrollY == scrollY && mode == mode)
        std::abort();
    // Only the w visible columns are checked, as the padding keeps the zeros the vector began
    // with. This must come before the sprite is placed into the same keys.
    if (mode.kind == layer::DepthModeKind::None)
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (keys[size_t{y} * stride + x] != INFINITY) std::abort();

    const int32_t posX = in.take<int32_t>();
    const int32_t posY = in.take<int32_t>();
    layer::DepthSprite sprite;
    sprite.bytes.assign(in.bytes.begin(), in.bytes.end());
    Result<std::vector<SpriteFrame>> frames = spr1::parseFrames(sprite.bytes);
    if (frames && !frames->empty()) {
        sprite.frames = std::move(frames).value();
        sprite.loaded = true;
        // Gives -128 to 127, so negative frame numbers and ones past the end are tried too: choice
        // 5 becomes -123.
        const int32_t frame = static_cast<int32_t>(choice) - 128;
        layer::placeDepthSprite({keys, stride, w, h}, mode, sprite, frame, posX, posY, scrollX, scrollY);
    }
    return 0;
}
