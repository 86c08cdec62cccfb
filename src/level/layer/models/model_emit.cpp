/*
 * Turns a posed model into screen triangles for the layer target. drawModel opens the draw's
 * rectangle, has skinModel pose the vertices unless the caller brings them, resets the bounds and
 * calls emitModel, which smooths normals, then places, projects, lights and submits each mesh. The
 * held model and the parts follow through emitPart: placeAttachment moves their vertices into the
 * parent's model space, so emitModel can apply the parent's rotation, offset and scale to them.
 * Working lists come from the frame arena, and a failed allocation ends the draw with an error.
 */
#include "level/layer/models/model_emit.h"

#include "level/layer/models/model_lighting.h"
#include "level/layer/models/model_step_eight.h"
#include "level/layer/raster/eight_lanes.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/models/model_cache.h"
#include "level/textures/texture_cache.h"
#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace qm::layer {
namespace {

using Matrix3 = std::array<float, 9>;  // row-major

// Model vertices keep their floats as raw 32-bit words; this reinterprets the bits and does no
// numeric conversion.
float bitsToFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

using lanes::Float4;

// One value or four lanes of them: the same operations either way.
template <class T>
std::array<T, 3> multiply(const Matrix3& m, const std::array<T, 3>& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// The vector over its length, unless that is not above zero.
std::array<float, 3> unitOrSame(const std::array<float, 3>& n)
{
    const float lengthSquared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    // Written as a negated comparison so that a NaN length also takes this branch and no division
    // happens.
    if (!(lengthSquared > 0.0f)) return n;
    const float length = std::sqrt(lengthSquared);
    return {n[0] / length, n[1] / length, n[2] / length};
}

std::array<Float4, 3> unitOrSame(const std::array<Float4, 3>& n)
{
    const Float4 lengthSquared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    // A lane cannot branch on its own, so the division runs in all four lanes and select then
    // keeps the undivided value where the length is not above zero. The infinities or NaNs of such
    // a lane are thereby dropped.
    const lanes::Int4 sized = lengthSquared > lanes::splat(0.0f);
    const Float4 length = lanes::sqrtOf(lengthSquared);
    return {lanes::select(sized, n[0] / length, n[0]), lanes::select(sized, n[1] / length, n[1]),
            lanes::select(sized, n[2] / length, n[2])};
}

// The unit normal of the triangle p0, p1, p2 (zero when it has no area).
template <class T>
std::array<T, 3> faceNormal(const std::array<T, 3>& p0, const std::array<T, 3>& p1, const std::array<T, 3>& p2)
{
    // The normal is e1 × e2, so the winding decides its side: (0,0,0), (1,0,0), (0,1,0) gives e1 =
    // (1,0,0), e2 = (0,1,0) and the normal (0,0,1). Being unit length, it weighs a small triangle
    // as much as a large one in the sums.
    const std::array<T, 3> e1{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const std::array<T, 3> e2{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    return unitOrSame(std::array<T, 3>{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                       e1[0] * e2[1] - e1[1] * e2[0]});
}

// Each triangle's face normal added to the sums of its corners' groups, in
// triangle order (the normals four triangles at a time).
template <class GroupOf>
void sumFaceNormals(std::span<const Position> positions, std::span<const std::array<uint32_t, 3>> triangles,
                    const GroupOf& groupOf, std::span<Vector3> sums)
{
    const size_t count = positions.size();
    // A triangle naming a vertex outside the list is left out altogether, before its positions are
    // read.
    const auto valid = [&](const std::array<uint32_t, 3>& tri) { return tri[0] < count && tri[1] < count && tri[2] < count; };
    const auto add = [&](const std::array<uint32_t, 3>& tri, const Vector3& n) {
        for (uint32_t corner : tri) {
            Vector3& sum = sums[groupOf(corner)];
            for (size_t i = 0; i < 3; ++i) sum[i] += n[i];
        }
    };
    size_t t = 0;
    for (; t + 4 <= triangles.size(); t += 4) {
        const std::array<uint32_t, 3>* four = &triangles[t];
        // One bad triangle sends its block of four down the one-at-a-time path. The good ones are
        // still added in triangle order, which matters because float sums depend on the order of
        // addition.
        if (!valid(four[0]) || !valid(four[1]) || !valid(four[2]) || !valid(four[3])) {
            for (size_t j = 0; j < 4; ++j)
                if (valid(four[j]))
                    add(four[j], faceNormal(positions[four[j][0]], positions[four[j][1]], positions[four[j][2]]));
            continue;
        }
        std::array<std::array<Float4, 3>, 3> corners;
        for (size_t c = 0; c < 3; ++c)
            for (size_t i = 0; i < 3; ++i)
                corners[c][i] = Float4{positions[four[0][c]][i], positions[four[1][c]][i], positions[four[2][c]][i],
                                       positions[four[3][c]][i]};
        const std::array<Float4, 3> n = faceNormal(corners[0], corners[1], corners[2]);
        for (size_t j = 0; j < 4; ++j) add(four[j], {n[0][j], n[1][j], n[2][j]});
    }
    for (; t < triangles.size(); ++t)
        if (valid(triangles[t]))
            add(triangles[t], faceNormal(positions[triangles[t][0]], positions[triangles[t][1]], positions[triangles[t][2]]));
}

// The face normals of the triangles from `first` on, four at a time, as x, y,
// z and a fourth lane of no meaning (the corners of a triangle not below the
// vertex count read as vertex 0: its normal is not summed).
QM_LAYER_CLONES void faceNormals(std::span<const Position> positions,
                                 std::span<const std::array<uint32_t, 3>> triangles, std::span<Float4> normals,
                                 size_t first)
{
    const size_t count = positions.size();
    // The substitute index 0 must itself exist, so the position list may not be empty when there
    // are triangles; emitModel calls this only with a nonzero vertex count.
    const auto corner = [&](const std::array<uint32_t, 3>& tri, size_t c) { return tri[c] < count ? tri[c] : 0u; };
    size_t t = first;
    for (; t + 4 <= triangles.size(); t += 4) {
        const std::array<uint32_t, 3>* four = &triangles[t];
        std::array<std::array<Float4, 3>, 3> corners;
        for (size_t c = 0; c < 3; ++c) {
            const Position& p0 = positions[corner(four[0], c)];
            const Position& p1 = positions[corner(four[1], c)];
            const Position& p2 = positions[corner(four[2], c)];
            const Position& p3 = positions[corner(four[3], c)];
            for (size_t i = 0; i < 3; ++i) corners[c][i] = Float4{p0[i], p1[i], p2[i], p3[i]};
        }
        const std::array<Float4, 3> n = faceNormal(corners[0], corners[1], corners[2]);
        // The lanes hold all x, all y and all z; these shuffles transpose them into one x, y, z
        // record per triangle. Indices 0 to 3 pick from the first operand and 4 to 7 from the
        // second.
        const Float4 first = __builtin_shufflevector(n[0], n[1], 0, 4, 1, 5);  // x0 y0 x1 y1
        const Float4 last = __builtin_shufflevector(n[0], n[1], 2, 6, 3, 7);   // x2 y2 x3 y3
        normals[t] = __builtin_shufflevector(first, n[2], 0, 1, 4, 4);
        normals[t + 1] = __builtin_shufflevector(first, n[2], 2, 3, 5, 5);
        normals[t + 2] = __builtin_shufflevector(last, n[2], 0, 1, 6, 6);
        normals[t + 3] = __builtin_shufflevector(last, n[2], 2, 3, 7, 7);
    }
    // Takes the up to three triangles left after the blocks of four: from 0 with 10 triangles, the
    // blocks cover 0 to 7 and this loop 8 and 9.
    for (; t < triangles.size(); ++t) {
        const std::array<uint32_t, 3>& tri = triangles[t];
        const Vector3 n = faceNormal(positions[corner(tri, 0)], positions[corner(tri, 1)], positions[corner(tri, 2)]);
        normals[t] = Float4{n[0], n[1], n[2], 0.0f};
    }
}

// Each vertex's group's sum of sumFaceNormals, through the groups' face
// lists: each group's face normals added in the same order, read rather than
// scattered. A group's sum is worked out at its first vertex when that is
// its own group, and copied by the group's later vertices.
QM_LAYER_CLONES void sumListedNormals(const smoothing::FaceLists& faces, std::span<const Float4> normals,
                                      std::span<const uint32_t> groups, std::span<Vector3> sums)
{
    const size_t count = sums.size();
    // A vertex without a group entry, or with one outside the list, forms its own group.
    const auto groupOf = [&](size_t v) -> size_t { return v < groups.size() && groups[v] < count ? groups[v] : v; };
    const uint32_t* starts = faces.starts.data();
    const uint32_t* listed = faces.triangles.data();
    for (size_t v = 0; v < count; ++v) {
        const size_t g = groupOf(v);
        // The copy needs sums[g] to be finished already, hence g < v, and to hold group g's own
        // sum, hence the second test. With groups 0, 1, 0, vertex 2 copies the sum made at vertex
        // 0.
        if (g < v && groupOf(g) == g) {
            sums[v] = sums[g];
            continue;
        }
        Float4 sum{};
        // starts[g] and starts[g + 1] bound group g's slice of the triangle list, so starts needs
        // one entry more than there are vertices. emitModel checks this before choosing this path.
        uint32_t i = starts[g];
        const uint32_t end = starts[g + 1];
        // The brackets keep the additions strictly left to right, so two per round gives the same
        // rounding as one per round.
        for (; i + 2 <= end; i += 2) sum = (sum + normals[listed[i]]) + normals[listed[i + 1]];
        if (i < end) sum = sum + normals[listed[i]];
        sums[v] = {sum[0], sum[1], sum[2]};
    }
}

// Four vertices' three values (one vertex a lane) into four records of three
// floats from `to`, each written as four floats in vertex order, so the
// fourth of one is the first of the next until that is written: the fourth
// of the last lies past the four records, where the caller leaves room.
template <class Record>
void storeFour(Record* to, const std::array<Float4, 3>& lanes)
{
    // The stores step by three floats, so padding or another member in the record would put values
    // in the wrong fields.
    static_assert(sizeof(Record) == 3 * sizeof(float) && std::is_trivially_copyable_v<Record>);
    const Float4 first = __builtin_shufflevector(lanes[0], lanes[1], 0, 4, 1, 5);  // a0 b0 a1 b1
    const Float4 last = __builtin_shufflevector(lanes[0], lanes[1], 2, 6, 3, 7);   // a2 b2 a3 b3
    const std::array<Float4, 4> records{
        __builtin_shufflevector(first, lanes[2], 0, 1, 4, 4), __builtin_shufflevector(first, lanes[2], 2, 3, 5, 5),
        __builtin_shufflevector(last, lanes[2], 0, 1, 6, 6), __builtin_shufflevector(last, lanes[2], 2, 3, 7, 7)};
    auto* bytes = reinterpret_cast<unsigned char*>(to);
    for (size_t j = 0; j < 4; ++j) std::memcpy(bytes + j * sizeof(Record), &records[j], sizeof(Float4));
}

// How a model's vertices and their smooth normals are turned into the world:
// its rotation and offset, the draw's scale, yaw and place.
struct WorldPlacement {
    // Held by reference: the matrix must outlive the placement.
    const Matrix3& rotation;
    // Added after the rotation and before the scale, so it is in model units.
    Vector3 offset;
    float k;
    float cosYaw;
    float sinYaw;
    // Stretches heights only; emitModel takes it from the camera's heightFactor.
    float lift;
    float x;
    float y;
    float baseZ;

    template <class T>
    void place(const std::array<T, 3>& position, const std::array<T, 3>& sum, std::array<T, 3>& world,
               std::array<T, 3>& normal) const
    {
        // The model's second axis is its height: q[1] goes to world z, while q[0] and q[2] span
        // the ground and are turned by the yaw. With yaw 0, k 2, lift 1, place (10, 20), baseZ 0
        // and q = (1, 3, 4), the vertex lands at (12, 28, 6).
        const std::array<T, 3> turned = multiply(rotation, position);
        const std::array<T, 3> q{turned[0] + offset[0], turned[1] + offset[1], turned[2] + offset[2]};
        world = {x + k * q[0] * cosYaw - k * q[2] * sinYaw, y + k * q[0] * sinYaw + k * q[2] * cosYaw,
                 baseZ + k * q[1] * lift};
        // The sum is brought to unit length here, not while summing. Only the rotation and yaw act
        // on it; offset, scale and lift are left out, and a zero sum stays zero and gives a zero
        // normal.
        const std::array<T, 3> a = multiply(rotation, unitOrSame(sum));
        normal = {a[0] * cosYaw - a[2] * sinYaw, a[0] * sinYaw + a[2] * cosYaw, a[1]};
    }
};

// Row-major product a·b: applied to a vector, b acts first and a second.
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

// Whether an arena list starts zero-filled or is left for its caller to write whole.
enum class Fill : uint8_t { Zeroed, Unfilled };

// Wraps the arena's success flag in a Result so callers can use QM_TRY_ASSIGN. With Fill::Unfilled
// the caller must write an element before reading it.
template <class T>
Result<std::span<T>> arenaList(FrameArena& arena, size_t count, Fill fill = Fill::Zeroed)
{
    bool ok = false;
    std::span<T> list = fill == Fill::Zeroed ? arena.make<T>(count, ok) : arena.makeUnfilled<T>(count, ok);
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
    // A missing source, an empty name or a texture that does not load yields an empty MeshTexture
    // and success, so the model is still submitted, without a picture. Only a full arena is an
    // error.
    if (target.textureSource == nullptr || name.empty()) return MeshTexture{};
    // The pass keeps the play state's texture cache there, which loads on first use.
    auto* cache = static_cast<TextureCache*>(const_cast<void*>(target.textureSource));
    const std::span<const RgbaImage> levels = cache->get(name);
    if (levels.empty()) return MeshTexture{};
    QM_TRY_ASSIGN(std::span<Texels> mips, arenaList<Texels>(arena, levels.size()));
    for (size_t i = 0; i < levels.size(); ++i) mips[i] = Texels::of(levels[i]);
    // Level 0 is the base picture; without it the smaller levels are not used either.
    if (!mips[0].present()) return MeshTexture{};
    return MeshTexture{mips[0], mips};
}

// Opacity and depth bias stay at the style's defaults, so an overlay does not take over the draw's
// alpha.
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
    // rects[rectCount] belongs to the current draw, and counting starts at 1. A rectangle that is
    // still empty is reused rather than followed by another, and once rectCount reaches
    // kBatchRects further draws share the last one, which keeps the index in range.
    if (target.rectCount == 0 || (target.rectCount < kBatchRects && !target.rects[target.rectCount].empty())) {
        ++target.rectCount;
        target.rects[target.rectCount] = PixelRect{};
    }
}

// The record that attached models are drawn with: the parent's place, yaw, scale, alpha and flags.
// Overlays, glow, depth bias and the parent's own attachments keep their defaults. Since
// overlaysOnly is copied and parts get no overlays, parts add no triangles in such a draw.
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
    // An unused attachment slot is not an error; the draw goes on with the next one.
    if (!part.valid || part.model == nullptr) return success();
    QM_TRY_ASSIGN(const FrameVertices placed, placeAttachment(arena, parent, parentNodes, part));
    if (placed.empty()) return success();
    // The vertices are now in the parent's model space, so the parent is passed for its rotation
    // and offset, together with the parent's scale.
    return emitModel(target, arena, camera, *part.model, placed, record, scale, &parent);
}

} // namespace

// Works out the matrix of each joint for one frame. The list may stay unfilled at first because
// the loop writes every element; a model without joints gives an empty list. Callers here clamp
// the frame beforehand.
Result<std::span<NodeMatrix>> frameNodes(FrameArena& arena, const CachedModel& cached, uint32_t frame)
{
    const Model& model = cached.model;
    QM_TRY_ASSIGN(std::span<NodeMatrix> nodes, arenaList<NodeMatrix>(arena, model.jointCount, Fill::Unfilled));
    for (uint32_t node = 0; node < model.jointCount; ++node) nodes[node] = modelFrames::nodeMatrix(model, frame, node);
    return nodes;
}

QM_LAYER_CLONES
Result<FrameVertices> skinVertices(FrameArena& arena, const CachedModel& cached, std::span<const NodeMatrix> nodes)
{
    const Model& model = cached.model;
    QM_TRY_ASSIGN(FrameVertices meshes, arenaList<std::span<Position>>(arena, model.parts.size()));
    // Each node's matrix as four columns of lanes (the fourth lane unused),
    // and the identity after them for a weight naming no node.
    using Columns = std::array<Float4, 4>;
    QM_TRY_ASSIGN(std::span<Columns> columns, arenaList<Columns>(arena, nodes.size() + 1, Fill::Unfilled));
    for (size_t node = 0; node <= nodes.size(); ++node) {
        static const NodeMatrix kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        const NodeMatrix& m = node < nodes.size() ? nodes[node] : kIdentity;
        // A NodeMatrix is stored column by column: three axes, then the translation in elements 9
        // to 11.
        for (size_t c = 0; c < 4; ++c) columns[node][c] = Float4{m[3 * c], m[3 * c + 1], m[3 * c + 2], 0.0f};
    }
    const auto jointColumns = [&](uint32_t joint) -> const Columns& {
        // The extra last column set is the identity, so a weight for an unknown joint pulls the
        // vertex towards its unskinned position instead of reading past the list.
        return columns[joint < nodes.size() ? joint : nodes.size()];
    };
    for (size_t m = 0; m < model.parts.size(); ++m) {
        const ModelPart& mesh = model.parts[m];
        QM_TRY_ASSIGN(meshes[m], arenaList<Position>(arena, mesh.vertices.size(), Fill::Unfilled));
        for (size_t v = 0; v < mesh.vertices.size(); ++v) {
            const auto& bits = mesh.vertices[v];
            const Position p{bitsToFloat(bits[0]), bitsToFloat(bits[1]), bitsToFloat(bits[2])};
            const ModelInfluence range = v < mesh.influences.size() ? mesh.influences[v] : ModelInfluence{};
            // Vertices without joints, with an empty influence range or with a range past the
            // weight list keep the position stored in the mesh. Checking the range once here is
            // what lets the inner loop index the weights directly.
            if (nodes.empty() || range.first >= range.end || range.end > mesh.weights.size()) {
                meshes[m][v] = p;
                continue;
            }
            // modelFrames::transform and the weighted sum, the three axes a lane each.
            const Float4 x = lanes::splat(p[0]), y = lanes::splat(p[1]), z = lanes::splat(p[2]);
            // The share of weight not given to any joint. Weights of 0.5 and 0.25 leave 0.25, so a
            // quarter of the result comes from the unskinned position; weights adding up to 1
            // leave nothing.
            float rest = 1.0f;
            Float4 sum{};
            for (uint32_t w = range.first; w < range.end; ++w) {
                const ModelWeight& weight = mesh.weights[w];
                rest -= weight.weight;
                const Columns& c = jointColumns(weight.joint);
                // The matrix times the point, written as a sum of scaled columns; the translation
                // column is added once, unscaled.
                const Float4 q = c[0] * x + c[1] * y + c[2] * z + c[3];
                sum += lanes::splat(weight.weight) * q;
            }
            const Float4 skinned = lanes::splat(rest) * Float4{p[0], p[1], p[2], 0.0f} + sum;
            meshes[m][v] = {skinned[0], skinned[1], skinned[2]};
        }
    }
    return meshes;
}

// Skins the attached model in its own frame, then moves its vertices to the parent's link point,
// in the parent's model space. An attachment with no model or with a node the parent lacks gives
// an empty list, which emitPart takes as nothing to draw.
Result<FrameVertices> placeAttachment(FrameArena& arena, const CachedModel& parent,
                                      std::span<const NodeMatrix> parentNodes, const ModelAttachment& part)
{
    const Model& p = parent.model;
    if (part.model == nullptr || p.jointCount == 0 || part.pointNode >= p.jointCount ||
        part.pointNode >= parentNodes.size())
        return FrameVertices{};
    const CachedModel& attached = *part.model;
    const float parentScale = parent.scaleOr24();
    // emitModel later multiplies by the parent's scale, so it is divided out here. With part.scale
    // 1, an attached scale of 48 and a parent scale of 24, k is 2, and 2 · 24 gives back 48.
    const float k = part.scale * attached.scaleOr24() / parentScale;
    const NodeMatrix& node = parentNodes[part.pointNode];
    const Matrix3 l = linearPart(node);
    const Vector3 t{node[9], node[10], node[11]};
    const Matrix3 g = modelCache::rotation(part.pointAngles);
    // The joint's rest position, or zero when the joint list is shorter than the node index.
    const Vector3 rest = part.pointNode < p.joints.size()
                             ? Vector3{p.joints[part.pointNode].x, p.joints[part.pointNode].y, p.joints[part.pointNode].z}
                             : Vector3{};
    const Vector3 turnedExtra = multiply(g, part.extraOffset);
    Vector3 local{};
    // The extra offset is divided by the parent's scale because emitModel multiplies it back in;
    // the point offset and rest position are used undivided, in the parent's model units.
    for (size_t i = 0; i < 3; ++i) local[i] = part.pointOffset[i] + rest[i] + turnedExtra[i] / parentScale;
    const Vector3 lifted = multiply(l, local);
    const Vector3 base{lifted[0] + t[0], lifted[1] + t[1], lifted[2] + t[2]};
    // Read from the right: the part's own rotation acts first, then the point's angles, then the
    // node's axes. Matrix products do not commute, so the order matters.
    const Matrix3 placement = multiply(l, multiply(g, part.rotation));
    const Vector3 offset = attached.offset();

    QM_TRY_ASSIGN(std::span<NodeMatrix> nodes,
                  frameNodes(arena, attached, modelFrames::clampFrame(attached.model, part.frame)));
    QM_TRY_ASSIGN(const FrameVertices meshes, skinVertices(arena, attached, nodes));
    for (std::span<Position> mesh : meshes) {
        // The spans refer to arena memory, so writing v changes the list that is returned.
        for (Position& v : mesh) {
            // The attached model's own rotation and offset must be applied here, because emitModel
            // applies the parent's instead.
            const Vector3 own = multiply(attached.rotation, v);
            const Vector3 q{own[0] + offset[0], own[1] + offset[1], own[2] + offset[2]};
            const Vector3 turned = multiply(placement, q);
            v = {k * turned[0] + base[0], k * turned[1] + base[1], k * turned[2] + base[2]};
        }
    }
    return meshes;
}

// Draws one model's meshes from skinned vertices. With a parent given, the vertices are taken to
// be in the parent's space, and bounds, overlays and glow are left out.
QM_LAYER_CLONES
Status emitModel(LayerTarget& target, FrameArena& arena, const Camera& camera, const CachedModel& cached,
                 FrameVertices vertices, const ModelDraw& draw, float k, const CachedModel* parent,
                 const Position& shift)
{
    const Model& model = cached.model;
    const CachedModel& space = parent != nullptr ? *parent : cached;
    const Matrix3& rotation = space.rotation;
    const Vector3 ownOffset = space.offset();
    // The shift joins the offset before scale and yaw, so it is in model units and turns with the
    // model.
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
        // The smaller of the two lengths limits the work, since positions and mesh vertices are
        // indexed side by side below.
        const size_t count = std::min(positions.size(), mesh.vertices.size());

        MeshTexture texture = modelTexture;
        // A mesh's own texture replaces the model's only if it differs in name and actually loads;
        // otherwise the model's texture stays.
        if (!mesh.textureName.empty() && !text::equalsIgnoreCase(mesh.textureName, model.textureName)) {
            QM_TRY_ASSIGN(const MeshTexture own, lookUpTexture(target, arena, mesh.textureName));
            if (own.texels.present()) texture = own;
        }

        // Smooth normals: face normals summed per group of vertices at one position.
        const std::span<const uint32_t> groups =
            m < cached.smoothingGroups.size() ? std::span<const uint32_t>(cached.smoothingGroups[m]) : std::span<const uint32_t>{};
        auto groupOf = [&](uint32_t v) { return v < groups.size() && groups[v] < count ? groups[v] : v; };
        // The prepared face lists can be used only when they cover exactly these vertices: no
        // vertex cut off and count + 1 starts. Otherwise the sums are gathered by scattering.
        const bool listed = count == mesh.vertices.size() && m < cached.smoothFaces.size() &&
                            cached.smoothFaces[m].starts.size() == count + 1;
        // Each vertex's group's sum, in vertex order.
        QM_TRY_ASSIGN(std::span<Vector3> sums, arenaList<Vector3>(arena, count, Fill::Unfilled));
        if (listed && count != 0) {
            QM_TRY_ASSIGN(std::span<Float4> normals, arenaList<Float4>(arena, mesh.triangles.size(), Fill::Unfilled));
            // Returns how far the eight-lane version got; the four-lane version goes on from that
            // index.
            const size_t done = eight::faceNormals(positions.first(count), mesh.triangles, normals);
            faceNormals(positions.first(count), mesh.triangles, normals, done);
            sumListedNormals(cached.smoothFaces[m], normals, groups, sums);
        } else {
            // This list is zeroed because normals are added into it, unlike sums, which is written
            // whole in either branch.
            QM_TRY_ASSIGN(std::span<Vector3> groupSums, arenaList<Vector3>(arena, count));
            sumFaceNormals(positions.first(count), mesh.triangles, groupOf, groupSums);
            for (size_t v = 0; v < count; ++v) sums[v] = groupSums[groupOf(static_cast<uint32_t>(v))];
        }

        // One more of each than the vertices: the four-vertex stores below
        // write whole lanes, the last one's fourth past the last vertex.
        QM_TRY_ASSIGN(std::span<ScreenVertex> screen, arenaList<ScreenVertex>(arena, count + 1, Fill::Unfilled));
        QM_TRY_ASSIGN(std::span<VertexColour> colours, arenaList<VertexColour>(arena, count + 1, Fill::Unfilled));
        const WorldPlacement placement{rotation, offset, k, cosYaw, sinYaw, lift, draw.x, draw.y, draw.baseZ};
        // The bounds in registers while the loop runs, stored once after it.
        float bounds[4] = {target.boundsMin[0], target.boundsMin[1], target.boundsMax[0], target.boundsMax[1]};
        // Takes positions after the scroll but before the target's scale: a projected x of 110
        // with scroll 100 and scale 2 widens the bounds with 10, while the screen vertex gets 20.
        const auto widenBounds = [&](float x, float y) {
            bounds[0] = std::min(bounds[0], x);
            bounds[1] = std::min(bounds[1], y);
            bounds[2] = std::max(bounds[2], x);
            bounds[3] = std::max(bounds[3], y);
        };
        // Placed, projected and lit sixteen, eight or four at a time, with
        // the one-vertex operations per lane; the world places and normals
        // stay in registers.
        size_t v = 0;
        if (count >= 8 && eightLanes()) {
            eight::VertexPass pass;
            pass.rotation = &rotation;
            pass.offset = offset;
            pass.k = k;
            pass.cosYaw = cosYaw;
            pass.sinYaw = sinYaw;
            pass.lift = lift;
            pass.x = draw.x;
            pass.y = draw.y;
            pass.baseZ = draw.baseZ;
            pass.camera = &camera;
            pass.scrollX = target.scrollX;
            pass.scrollY = target.scrollY;
            pass.scale = scale;
            pass.lights = lights;
            // The result is the first vertex not yet handled, where the four-lane loop takes over.
            v = eight::placeVertices(pass, positions.data(), sums.data(), count, screen.data(), colours.data(), bounds);
        }
        for (; v + 4 <= count; v += 4) {
            Lanes3 p, n;
            for (size_t i = 0; i < 3; ++i) {
                p[i] = Float4{positions[v][i], positions[v + 1][i], positions[v + 2][i], positions[v + 3][i]};
                n[i] = Float4{sums[v][i], sums[v + 1][i], sums[v + 2][i], sums[v + 3][i]};
            }
            Lanes3 world, normal;
            placement.place(p, n, world, normal);
            const Lanes3 at = projectFour(camera, world);
            const Float4 x = at[0] - lanes::splat(target.scrollX), y = at[1] - lanes::splat(target.scrollY);
            const Float4 screenX = x * lanes::splat(scale), screenY = y * lanes::splat(scale);
            const Lanes3 colour = lightFour(lights, world, normal);
            for (size_t lane = 0; lane < 4; ++lane) widenBounds(x[lane], y[lane]);
            storeFour(screen.data() + v, {screenX, screenY, at[2]});
            storeFour(colours.data() + v, colour);
        }
        // Must run after the lane loop: the last four-vertex store also overwrote the first float
        // of screen[v] and colours[v], which are written properly here.
        for (; v < count; ++v) {
            Vector3 world, normal;
            placement.place(positions[v], sums[v], world, normal);
            const PicturePosition at = projectWorld(camera, world);
            const float x = at.x - target.scrollX, y = at.y - target.scrollY;
            screen[v] = {x * scale, y * scale, at.key};
            widenBounds(x, y);
            colours[v] = lightVertex(lights, world, normal);
        }
        // For a part the widened copy is dropped, so the target's bounds describe the main model
        // alone.
        if (main) {
            target.boundsMin[0] = bounds[0];
            target.boundsMin[1] = bounds[1];
            target.boundsMax[0] = bounds[2];
            target.boundsMax[1] = bounds[3];
        }

        TriangleStyle mainStyle;
        mainStyle.opacity = draw.alpha;
        mainStyle.depthBias = draw.depthBias;
        mainStyle.writeDepth = draw.writeDepth;
        mainStyle.mips = texture.mips;
        // Overlays and glow belong to the main model, and an overlay that is on but has no texture
        // is treated as off.
        const bool overlay1 = main && draw.overlay1.on && draw.overlay1.texture != nullptr;
        const bool overlay2 = main && draw.overlay2.on && draw.overlay2.texture != nullptr;
        const bool glow = main && draw.glow.on;
        const VertexColour glowColour{draw.glow.first[0], draw.glow.first[1], draw.glow.second};
        constexpr std::array<VertexColour, 3> kWhite{};
        QM_TRY_ASSIGN(std::span<TexCoord> uv, arenaList<TexCoord>(arena, count, Fill::Unfilled));
        // Words 3 and 4 of a mesh vertex are the texture coordinates, after the three position
        // words.
        for (size_t i = 0; i < count; ++i) uv[i] = {bitsToFloat(mesh.vertices[i][3]), bitsToFloat(mesh.vertices[i][4])};
        const CornerLists lists{screen.data(), uv.data(), colours.data()};
        // Without extra layers the whole triangle list goes to the target in one call, which is
        // given the vertex count and whether to drop triangles facing away. With overlaysOnly
        // there is then nothing to add for this mesh.
        if (!overlay1 && !overlay2 && !glow) {
            if (!draw.overlaysOnly) QM_TRY(target.addTriangles(texture.texels, mainStyle, lists, mesh.triangles, count, !twoSided));
            continue;
        }
        for (const auto& tri : mesh.triangles) {
            // The corners index the screen, uv and colour lists directly below, so a triangle with
            // an index out of range has to be skipped before the facing test reads them.
            if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;
            // One facing test covers the main triangle and its extra layers, so a culled triangle
            // gets no overlay or glow either.
            if (!twoSided && !facesViewer(screen[tri[0]], screen[tri[1]], screen[tri[2]])) continue;
            if (!draw.overlaysOnly) QM_TRY(target.addTriangle(texture.texels, mainStyle, lists, tri));
            if (!overlay1 && !overlay2 && !glow) continue;
            const std::array<ScreenVertex, 3> points{screen[tri[0]], screen[tri[1]], screen[tri[2]]};
            const std::array<TexCoord, 3> corners{uv[tri[0]], uv[tri[1]], uv[tri[2]]};
            // For each triangle the order is main, first overlay, second overlay, glow.
            for (const ModelOverlay* overlay : {overlay1 ? &draw.overlay1 : nullptr, overlay2 ? &draw.overlay2 : nullptr}) {
                if (overlay == nullptr) continue;
                QM_TRY(target.addTriangle(Texels::of(*overlay->texture), overlayStyle(*overlay), points, corners, kWhite));
                target.additiveUsed = true;
            }
            if (glow) {
                TriangleStyle style;
                style.layer = LayerBuffer::Additive;
                // The glow has no texture; its three corners share one colour, so it is flat
                // across the triangle.
                QM_TRY(target.addTriangle(Texels{}, style, points, corners, {glowColour, glowColour, glowColour}));
                // Set only after a triangle was accepted into the additive layer, so a draw whose
                // triangles are all skipped leaves the flag as it was.
                target.additiveUsed = true;
            }
        }
    }
    return success();
}

// A blended pose brings its own node matrices and draw.frame is ignored; otherwise they are built
// from draw.frame, clamped to the model. The nodes are returned beside the vertices because
// attachments need them to find their link points.
Result<SkinnedModel> skinModel(FrameArena& arena, const PosedModel& posed, const ModelDraw& draw)
{
    const CachedModel& model = *posed.model;
    SkinnedModel out{posed.nodes, {}};
    if (!posed.blended) {
        QM_TRY_ASSIGN(const std::span<NodeMatrix> own,
                      frameNodes(arena, model, modelFrames::clampFrame(model.model, draw.frame)));
        out.nodes = own;
    }
    QM_TRY_ASSIGN(out.vertices, skinVertices(arena, model, out.nodes));
    return out;
}

// Draws the main model first and its attachments after it. The caller may pass a skinned model to
// reuse; it must come from the same pose and frame, as nothing here compares them.
Status drawModel(LayerTarget& target, FrameArena& arena, const Camera& camera, const PosedModel& posed,
                 const ModelDraw& draw, const SkinnedModel* skinned)
{
    if (posed.model == nullptr) return success();
    const CachedModel& model = *posed.model;
    startDrawRect(target);
    // Declared outside the branch because skinned may point to it until the end of the function.
    SkinnedModel own;
    if (skinned == nullptr) {
        QM_TRY_ASSIGN(own, skinModel(arena, posed, draw));
        skinned = &own;
    }
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Inverted infinite bounds let the first vertex set all four sides. If the model has no
    // vertices they stay infinite, with the minimum above the maximum.
    target.boundsMin[0] = target.boundsMin[1] = kInfinity;
    target.boundsMax[0] = target.boundsMax[1] = -kInfinity;
    // The draw's scale times the model's own; the attachments below receive the same k, which
    // placeAttachment has allowed for.
    const float k = draw.scale * model.scaleOr24();
    QM_TRY(emitModel(target, arena, camera, model, skinned->vertices, draw, k, nullptr, posed.shift));

    const ModelDraw record = partRecord(draw);
    // The nodes passed here are those the main model was skinned with, so the attachments follow
    // the same pose.
    QM_TRY(emitPart(target, arena, camera, model, skinned->nodes, draw.held, record, k));
    for (const ModelAttachment& part : draw.parts)
        QM_TRY(emitPart(target, arena, camera, model, skinned->nodes, part, record, k));
    return success();
}

} // namespace qm::layer
