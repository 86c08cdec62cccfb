// Small models and textures made in memory for the layer's model tests: a
// closed box, a skinned two-node figure with hold points, and one-colour
// textures with their mip levels served through a texture cache.
#pragma once

#include "level/models/model_cache.h"
#include "level/textures/texture_cache.h"

#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace qm::layer::shapes {

inline uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

inline std::array<uint32_t, 5> vertex(float x, float y, float z, float u = 0.5f, float v = 0.5f)
{
    return {bits(x), bits(y), bits(z), bits(u), bits(v)};
}

// Triangles of the mesh turned so that each runs counter-clockwise seen from
// outside, taking `centre` as the inside.
inline void orientOutward(ModelPart& mesh, const std::array<float, 3>& centre)
{
    auto at = [&](uint32_t i, int c) { return std::bit_cast<float>(mesh.vertices[i][c]); };
    for (auto& tri : mesh.triangles) {
        std::array<float, 3> e1{}, e2{}, mid{};
        for (int c = 0; c < 3; ++c) {
            e1[c] = at(tri[1], c) - at(tri[0], c);
            e2[c] = at(tri[2], c) - at(tri[0], c);
            mid[c] = (at(tri[0], c) + at(tri[1], c) + at(tri[2], c)) / 3.0f - centre[c];
        }
        const std::array<float, 3> n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                     e1[0] * e2[1] - e1[1] * e2[0]};
        if (n[0] * mid[0] + n[1] * mid[1] + n[2] * mid[2] < 0.0f) std::swap(tri[1], tri[2]);
    }
}

// A closed box standing on y = 0 (y up), x over ±width/2 and z over ±depth/2.
inline ModelPart boxMesh(float width, float height, float depth, float lift = 0.0f)
{
    ModelPart mesh;
    mesh.name = "box";
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back(vertex((i & 1) ? width / 2 : -width / 2, lift + ((i & 2) ? height : 0.0f),
                                       (i & 4) ? depth / 2 : -depth / 2, (i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f));
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.triangles.push_back({uint32_t(f[0]), uint32_t(f[1]), uint32_t(f[2])});
        mesh.triangles.push_back({uint32_t(f[0]), uint32_t(f[2]), uint32_t(f[3])});
    }
    mesh.influences.resize(8);
    orientOutward(mesh, {0.0f, lift + height / 2, 0.0f});
    return mesh;
}

inline CachedModel prepared(Model model)
{
    Result<CachedModel> made = modelCache::prepare(std::move(model));
    return made ? std::move(made).value() : CachedModel{};
}

inline Model boxModel(float width, float height, float depth, std::string texture, float scale = 1.0f)
{
    Model model;
    model.name = "box";
    model.textureName = std::move(texture);
    model.parts.push_back(boxMesh(width, height, depth));
    model.value = bits(scale);
    return model;
}

using Matrix = std::array<float, 12>;

inline Matrix translation(float x, float y, float z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}; }

// Turned about the vertical axis by `angle`, then moved.
inline Matrix turn(float angle, float x, float y, float z)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {c, 0, -s, 0, 1, 0, s, 0, c, x, y, z};
}

// Two boxes on two nodes: the body (node 0) and an arm (node 1) that swings
// from frame to frame; a hold point "one_hand" on node 1 and one on a node the
// model lacks; animations "stand" (frame 0) and "swing" (frames 1 to 3).
inline Model twoNodeFigure(std::string texture)
{
    Model model;
    model.name = "figure";
    model.textureName = std::move(texture);
    model.joints = {{0, 0, 0}, {0, 10, 0}};
    model.jointCount = 2;
    ModelPart body = boxMesh(6, 10, 4);
    ModelPart arm = boxMesh(2, 6, 2, 10);
    for (size_t v = 0; v < body.vertices.size(); ++v) body.influences[v] = {uint32_t(v), uint32_t(v + 1)};
    for (size_t v = 0; v < 8; ++v) body.weights.push_back({0, 1.0f});
    for (size_t v = 0; v < arm.vertices.size(); ++v) arm.influences[v] = {uint32_t(v), uint32_t(v + 1)};
    for (size_t v = 0; v < 8; ++v) arm.weights.push_back({1, 1.0f});
    model.parts = {body, arm};
    ModelMarker hand;
    hand.name = "one_hand";
    hand.values = {bits(0), bits(6), bits(0), bits(0.3f), bits(0), bits(0), 1};
    ModelMarker lost;
    lost.name = "lost";
    lost.values = {bits(0), bits(0), bits(0), bits(0), bits(0), bits(0), 7};
    model.markers = {hand, lost};
    const std::array<Matrix, 8> frames{translation(0, 0, 0), turn(0.0f, 0, 0, 0),
                                       translation(0, 0, 0), turn(0.5f, 0, -1, 0),
                                       translation(1, 0, 0), turn(1.0f, 1, -2, 0),
                                       translation(2, 0, 0), turn(1.5f, 2, -3, 0)};
    for (const Matrix& m : frames) {
        std::array<uint32_t, 12> word{};
        for (size_t i = 0; i < 12; ++i) word[i] = bits(m[i]);
        model.jointTransforms.push_back(word);
    }
    model.frameRecords.resize(4);
    model.frameCount = 4;
    model.frameCount32 = 4;
    model.animations = {{"stand", {}, 0, 0, 0}, {"swing", {}, 1, 3, 0}};
    model.value = bits(2.0f);
    return model;
}

// Textures of one colour each, 8 × 8 with their mip levels down to 1 × 1.
struct PlainTextures {
    std::map<std::string, std::array<uint8_t, 4>> colours;

    TextureAssetSource source()
    {
        TextureAssetSource out;
        out.context = this;
        out.loadMips = [](void* context, std::string_view name) -> std::optional<std::vector<RgbaImage>> {
            auto& self = *static_cast<PlainTextures*>(context);
            const auto found = self.colours.find(std::string(name));
            if (found == self.colours.end()) return std::nullopt;
            std::vector<RgbaImage> levels;
            for (uint32_t side = 8; side >= 1; side /= 2) {
                RgbaImage image = RgbaImage::blank(side, side).value();
                for (uint32_t i = 0; i < side * side; ++i)
                    for (int c = 0; c < 4; ++c) image.pixels.data()[i * 4 + c] = found->second[c];
                levels.push_back(std::move(image));
            }
            return levels;
        };
        return out;
    }
};

} // namespace qm::layer::shapes
