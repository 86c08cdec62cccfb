#include "level/layer/models/model_emit.h"

#include "level/layer/models/model_lighting.h"
#include "level/models/model_cache.h"
#include "level/textures/texture_cache.h"
#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace qm::layer {
namespace {

using Matrix3 = std::array<float, 9>;  // row-major

float bitsToFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

Vector3 multiply(const Matrix3& m, const Vector3& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Matrix3 multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out{};
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
            out[row * 3 + column] =
                a[row * 3] * b[column] + a[row * 3 + 1] * b[3 + column] + a[row * 3 + 2] * b[6 + column];
    return out;
}

// The 3 × 3 part of a node matrix, whose columns are the axes.
Matrix3 linearPart(const NodeMatrix& m) { return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}; }

template <class T>
Result<std::span<T>> arenaList(FrameArena& arena, size_t count)
{
    bool ok = false;
    std::span<T> list = arena.make<T>(count, ok);
    if (!ok) return Error::OutOfMemory;
    return list;
}

// A texture and its levels as the rasteriser takes them.
struct MeshTexture {
    Texels texels;
    std::span<const Texels> mips;
};

Result<MeshTexture> lookUpTexture(const LayerTarget& target, FrameArena& arena, std::string_view name)
{
    if (target.textureSource == nullptr || name.empty()) return MeshTexture{};
    // The pass keeps the play state's texture cache there, which loads on first use.
    auto* cache = static_cast<TextureCache*>(const_cast<void*>(target.textureSource));
    const std::span<const RgbaImage> levels = cache->get(name);
    if (levels.empty()) return MeshTexture{};
    QM_TRY_ASSIGN(std::span<Texels> mips, arenaList<Texels>(arena, levels.size()));
    for (size_t i = 0; i < levels.size(); ++i) mips[i] = Texels::of(levels[i]);
    if (!mips[0].present()) return MeshTexture{};
    return MeshTexture{mips[0], mips};
}

TriangleStyle overlayStyle(const ModelOverlay& overlay)
{
    TriangleStyle style;
    style.layer = LayerBuffer::Additive;
    style.uvScale = overlay.coordinateScale;
    style.uOffset = overlay.uOffset;
    style.vOffset = overlay.vOffset;
    style.wrap = overlay.wrap;
    style.writeDepth = true;
    return style;
}

void startDrawRect(LayerTarget& target)
{
    if (target.rectCount == 0 || (target.rectCount < kBatchRects && !target.rects[target.rectCount].empty())) {
        ++target.rectCount;
        target.rects[target.rectCount] = PixelRect{};
    }
}

ModelDraw partRecord(const ModelDraw& draw)
{
    ModelDraw out;
    out.x = draw.x;
    out.y = draw.y;
    out.baseZ = draw.baseZ;
    out.yaw = draw.yaw;
    out.scale = draw.scale;
    out.alpha = draw.alpha;
    out.writeDepth = draw.writeDepth;
    out.overlaysOnly = draw.overlaysOnly;
    out.valid = true;
    return out;
}

Status emitPart(LayerTarget& target, FrameArena& arena, const Camera& camera, const CachedModel& parent,
                std::span<const NodeMatrix> parentNodes, const ModelAttachment& part, const ModelDraw& record,
                float scale)
{
    if (!part.valid || part.model == nullptr) return success();
    QM_TRY_ASSIGN(const FrameVertices placed, placeAttachment(arena, parent, parentNodes, part));
    if (placed.empty()) return success();
    return emitModel(target, arena, camera, *part.model, placed, record, scale, &parent);
}

} // namespace

Result<std::span<NodeMatrix>> frameNodes(FrameArena& arena, const CachedModel& cached, uint32_t frame)
{
    const Model& model = cached.model;
    QM_TRY_ASSIGN(std::span<NodeMatrix> nodes, arenaList<NodeMatrix>(arena, model.jointCount));
    for (uint32_t node = 0; node < model.jointCount; ++node) nodes[node] = modelFrames::nodeMatrix(model, frame, node);
    return nodes;
}

Result<FrameVertices> skinVertices(FrameArena& arena, const CachedModel& cached, std::span<const NodeMatrix> nodes)
{
    const Model& model = cached.model;
    QM_TRY_ASSIGN(FrameVertices meshes, arenaList<std::span<Position>>(arena, model.parts.size()));
    for (size_t m = 0; m < model.parts.size(); ++m) {
        const ModelPart& mesh = model.parts[m];
        QM_TRY_ASSIGN(meshes[m], arenaList<Position>(arena, mesh.vertices.size()));
        for (size_t v = 0; v < mesh.vertices.size(); ++v) {
            const auto& bits = mesh.vertices[v];
            const Position p{bitsToFloat(bits[0]), bitsToFloat(bits[1]), bitsToFloat(bits[2])};
            const ModelInfluence range = v < mesh.influences.size() ? mesh.influences[v] : ModelInfluence{};
            if (nodes.empty() || range.first >= range.end || range.end > mesh.weights.size()) {
                meshes[m][v] = p;
                continue;
            }
            float rest = 1.0f;
            Position sum{};
            for (uint32_t w = range.first; w < range.end; ++w) {
                const ModelWeight& weight = mesh.weights[w];
                rest -= weight.weight;
                static const NodeMatrix kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
                const NodeMatrix& matrix = weight.joint < nodes.size() ? nodes[weight.joint] : kIdentity;
                const Position q = modelFrames::transform(matrix, p);
                for (size_t i = 0; i < 3; ++i) sum[i] += weight.weight * q[i];
            }
            meshes[m][v] = {rest * p[0] + sum[0], rest * p[1] + sum[1], rest * p[2] + sum[2]};
        }
    }
    return meshes;
}

Result<FrameVertices> placeAttachment(FrameArena& arena, const CachedModel& parent,
                                      std::span<const NodeMatrix> parentNodes, const ModelAttachment& part)
{
    const Model& p = parent.model;
    if (part.model == nullptr || p.jointCount == 0 || part.pointNode >= p.jointCount ||
        part.pointNode >= parentNodes.size())
        return FrameVertices{};
    const CachedModel& attached = *part.model;
    const float parentScale = parent.scaleOr24();
    const float k = part.scale * attached.scaleOr24() / parentScale;
    const NodeMatrix& node = parentNodes[part.pointNode];
    const Matrix3 l = linearPart(node);
    const Vector3 t{node[9], node[10], node[11]};
    const Matrix3 g = modelCache::rotation(part.pointAngles);
    const Vector3 rest = part.pointNode < p.joints.size()
                             ? Vector3{p.joints[part.pointNode].x, p.joints[part.pointNode].y, p.joints[part.pointNode].z}
                             : Vector3{};
    const Vector3 turnedExtra = multiply(g, part.extraOffset);
    Vector3 local{};
    for (size_t i = 0; i < 3; ++i) local[i] = part.pointOffset[i] + rest[i] + turnedExtra[i] / parentScale;
    const Vector3 lifted = multiply(l, local);
    const Vector3 base{lifted[0] + t[0], lifted[1] + t[1], lifted[2] + t[2]};
    const Matrix3 placement = multiply(l, multiply(g, part.rotation));
    const Vector3 offset = attached.offset();

    QM_TRY_ASSIGN(std::span<NodeMatrix> nodes,
                  frameNodes(arena, attached, modelFrames::clampFrame(attached.model, part.frame)));
    QM_TRY_ASSIGN(const FrameVertices meshes, skinVertices(arena, attached, nodes));
    for (std::span<Position> mesh : meshes) {
        for (Position& v : mesh) {
            const Vector3 own = multiply(attached.rotation, v);
            const Vector3 q{own[0] + offset[0], own[1] + offset[1], own[2] + offset[2]};
            const Vector3 turned = multiply(placement, q);
            v = {k * turned[0] + base[0], k * turned[1] + base[1], k * turned[2] + base[2]};
        }
    }
    return meshes;
}

Status emitModel(LayerTarget& target, FrameArena& arena, const Camera& camera, const CachedModel& cached,
                 FrameVertices vertices, const ModelDraw& draw, float k, const CachedModel* parent,
                 const Position& shift)
{
    const Model& model = cached.model;
    const CachedModel& space = parent != nullptr ? *parent : cached;
    const Matrix3& rotation = space.rotation;
    const Vector3 ownOffset = space.offset();
    const Vector3 offset{ownOffset[0] + shift[0], ownOffset[1] + shift[1], ownOffset[2] + shift[2]};
    const float cosYaw = std::cos(draw.yaw), sinYaw = std::sin(draw.yaw);
    const float lift = heightFactor(camera);
    const LightSet lights = LightSet::of(target);
    const float scale = static_cast<float>(target.scale);
    const bool main = parent == nullptr;
    const bool twoSided = model.has2sFile;

    QM_TRY_ASSIGN(const MeshTexture modelTexture, lookUpTexture(target, arena, model.textureName));
    const size_t meshCount = std::min(vertices.size(), model.parts.size());
    for (size_t m = 0; m < meshCount; ++m) {
        const ModelPart& mesh = model.parts[m];
        const std::span<const Position> positions = vertices[m];
        const size_t count = std::min(positions.size(), mesh.vertices.size());

        MeshTexture texture = modelTexture;
        if (!mesh.textureName.empty() && !text::equalsIgnoreCase(mesh.textureName, model.textureName)) {
            QM_TRY_ASSIGN(const MeshTexture own, lookUpTexture(target, arena, mesh.textureName));
            if (own.texels.present()) texture = own;
        }

        // Smooth normals: face normals summed per group of vertices at one position.
        const std::span<const uint32_t> groups =
            m < cached.smoothingGroups.size() ? std::span<const uint32_t>(cached.smoothingGroups[m]) : std::span<const uint32_t>{};
        auto groupOf = [&](uint32_t v) { return v < groups.size() && groups[v] < count ? groups[v] : v; };
        QM_TRY_ASSIGN(std::span<Vector3> sums, arenaList<Vector3>(arena, count));
        for (const auto& tri : mesh.triangles) {
            if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;
            const Position& p0 = positions[tri[0]];
            const Position& p1 = positions[tri[1]];
            const Position& p2 = positions[tri[2]];
            const Vector3 e1{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const Vector3 e2{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            Vector3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const float lengthSquared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
            if (lengthSquared > 0.0f) {
                const float length = std::sqrt(lengthSquared);
                for (float& c : n) c /= length;
            }
            for (uint32_t corner : tri) {
                Vector3& sum = sums[groupOf(corner)];
                for (size_t i = 0; i < 3; ++i) sum[i] += n[i];
            }
        }

        QM_TRY_ASSIGN(std::span<ScreenVertex> screen, arenaList<ScreenVertex>(arena, count));
        QM_TRY_ASSIGN(std::span<VertexColour> colours, arenaList<VertexColour>(arena, count));
        for (size_t v = 0; v < count; ++v) {
            const Vector3 turned = multiply(rotation, positions[v]);
            const Vector3 q{turned[0] + offset[0], turned[1] + offset[1], turned[2] + offset[2]};
            const Vector3 world{draw.x + k * q[0] * cosYaw - k * q[2] * sinYaw,
                                draw.y + k * q[0] * sinYaw + k * q[2] * cosYaw, draw.baseZ + k * q[1] * lift};

            Vector3 normal = sums[groupOf(static_cast<uint32_t>(v))];
            const float lengthSquared = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
            if (lengthSquared > 0.0f) {
                const float length = std::sqrt(lengthSquared);
                for (float& c : normal) c /= length;
            }
            const Vector3 a = multiply(rotation, normal);
            const Vector3 worldNormal{a[0] * cosYaw - a[2] * sinYaw, a[0] * sinYaw + a[2] * cosYaw, a[1]};
            colours[v] = lightVertex(lights, world, worldNormal);

            const PicturePosition at = projectWorld(camera, world);
            const float x = at.x - target.scrollX, y = at.y - target.scrollY;
            screen[v] = {x * scale, y * scale, at.key};
            if (main) {
                target.boundsMin[0] = std::min(target.boundsMin[0], x);
                target.boundsMin[1] = std::min(target.boundsMin[1], y);
                target.boundsMax[0] = std::max(target.boundsMax[0], x);
                target.boundsMax[1] = std::max(target.boundsMax[1], y);
            }
        }

        TriangleStyle mainStyle;
        mainStyle.opacity = draw.alpha;
        mainStyle.depthBias = draw.depthBias;
        mainStyle.writeDepth = draw.writeDepth;
        mainStyle.mips = texture.mips;
        const bool overlay1 = main && draw.overlay1.on && draw.overlay1.texture != nullptr;
        const bool overlay2 = main && draw.overlay2.on && draw.overlay2.texture != nullptr;
        const bool glow = main && draw.glow.on;
        const VertexColour glowColour{draw.glow.first[0], draw.glow.first[1], draw.glow.second};
        constexpr std::array<VertexColour, 3> kWhite{};
        for (const auto& tri : mesh.triangles) {
            if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;
            const std::array<ScreenVertex, 3> points{screen[tri[0]], screen[tri[1]], screen[tri[2]]};
            if (!twoSided && !facesViewer(points[0], points[1], points[2])) continue;
            std::array<TexCoord, 3> uv{};
            for (size_t i = 0; i < 3; ++i)
                uv[i] = {bitsToFloat(mesh.vertices[tri[i]][3]), bitsToFloat(mesh.vertices[tri[i]][4])};
            if (!draw.overlaysOnly)
                QM_TRY(target.addTriangle(texture.texels, mainStyle, points, uv,
                                          {colours[tri[0]], colours[tri[1]], colours[tri[2]]}));
            for (const ModelOverlay* overlay : {overlay1 ? &draw.overlay1 : nullptr, overlay2 ? &draw.overlay2 : nullptr}) {
                if (overlay == nullptr) continue;
                QM_TRY(target.addTriangle(Texels::of(*overlay->texture), overlayStyle(*overlay), points, uv, kWhite));
                target.additiveUsed = true;
            }
            if (glow) {
                TriangleStyle style;
                style.layer = LayerBuffer::Additive;
                QM_TRY(target.addTriangle(Texels{}, style, points, uv, {glowColour, glowColour, glowColour}));
                target.additiveUsed = true;
            }
        }
    }
    return success();
}

Status drawModel(LayerTarget& target, FrameArena& arena, const Camera& camera, const PosedModel& posed,
                 const ModelDraw& draw)
{
    if (posed.model == nullptr) return success();
    const CachedModel& model = *posed.model;
    startDrawRect(target);
    std::span<const NodeMatrix> nodes = posed.nodes;
    if (!posed.blended) {
        QM_TRY_ASSIGN(const std::span<NodeMatrix> own,
                      frameNodes(arena, model, modelFrames::clampFrame(model.model, draw.frame)));
        nodes = own;
    }
    QM_TRY_ASSIGN(const FrameVertices vertices, skinVertices(arena, model, nodes));
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    target.boundsMin[0] = target.boundsMin[1] = kInfinity;
    target.boundsMax[0] = target.boundsMax[1] = -kInfinity;
    const float k = draw.scale * model.scaleOr24();
    QM_TRY(emitModel(target, arena, camera, model, vertices, draw, k, nullptr, posed.shift));

    const ModelDraw record = partRecord(draw);
    QM_TRY(emitPart(target, arena, camera, model, nodes, draw.held, record, k));
    for (const ModelAttachment& part : draw.parts) QM_TRY(emitPart(target, arena, camera, model, nodes, part, record, k));
    return success();
}

} // namespace qm::layer
