/*
 * Turns the stored bit patterns of a model's node matrices, vertices and markers into floats and
 * poses them at one frame. Lookups go through nodeMatrix, which clamps the frame and falls back to
 * the identity, so skinning, marker placement and blending share one rule for out-of-range input.
 * blendPose builds a new model with a single set of matrices, which the same lookups can then read
 * at whatever frame number they are given. The source model is not changed.
 */
#include "level/models/model_frames.h"

#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qm::modelFrames {
namespace {

constexpr NodeMatrix kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Reinterprets the bits rather than converting the number: 0x3F800000 gives 1.0.
float asFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

Position vertexPosition(const std::array<uint32_t, 5>& vertex)
{
    return {asFloat(vertex[0]), asFloat(vertex[1]), asFloat(vertex[2])};
}

// The matrices of a frame stand one after another, node count per frame.
size_t matrixIndex(const Model& model, uint32_t frame, uint32_t node)
{
    // The frame is widened to size_t before the multiplication, so a large frame times the node
    // count does not wrap at 32 bits. With 4 nodes, frame 2 and node 1 give index 9.
    return size_t{clampFrame(model, frame)} * model.jointCount + node;
}

} // namespace

NodeMatrix movedPose(const NodeMatrix& source, const PoseOffset& offset)
{
    NodeMatrix out = source;
    // The offset is subtracted before the turn, while the translation is still in the source's
    // axes. After the rotation the same numbers would point in other directions.
    out[9] -= offset.x;
    out[10] -= offset.y;
    out[11] -= offset.z;
    const float s = std::sin(offset.angle), c = std::cos(offset.angle);
    // The turn covers the three axis columns and the translation alike; y components stay as they
    // are. At a quarter turn s is 1 and c about 0, so x takes the old z and z takes minus the old
    // x.
    for (size_t column = 0; column < 4; ++column) {
        // Both old values are read first because each result needs both of them.
        const float x = out[column * 3], z = out[column * 3 + 2];
        out[column * 3] = s * z + c * x;
        out[column * 3 + 2] = c * z - s * x;
    }
    return out;
}

uint32_t clampFrame(const Model& model, uint32_t frame)
{
    const uint64_t frames = model.frameCount32;
    // Zero frames is handled apart because frames - 1 would wrap. With 10 frames, frame 12 becomes
    // 9.
    return frames == 0 ? 0 : static_cast<uint32_t>(std::min<uint64_t>(frame, frames - 1));
}

NodeMatrix nodeMatrix(const Model& model, uint32_t frame, uint32_t node)
{
    // Without this test a node past the count would read a matrix of the next frame: with 4 nodes,
    // node 5 of frame 0 is node 1 of frame 1.
    if (node >= model.jointCount) return kIdentity;
    const size_t index = matrixIndex(model, frame, node);
    // The matrix list may be shorter than frames times nodes, so the index is checked against its
    // real size as well.
    if (index >= model.jointTransforms.size()) return kIdentity;
    NodeMatrix out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = asFloat(model.jointTransforms[index][i]);
    return out;
}

Result<std::pmr::vector<std::pmr::vector<Position>>> framePositions(std::pmr::memory_resource& memory,
                                                                   const CachedModel& cached, uint32_t frame)
{
    const Model& model = cached.model;
    return catchOutOfMemory([&]() -> Result<std::pmr::vector<std::pmr::vector<Position>>> {
        std::pmr::vector<std::pmr::vector<Position>> lists(&memory);
        lists.reserve(model.parts.size());
        const bool skinned = model.jointCount != 0;
        for (const ModelPart& mesh : model.parts) {
            // The new inner list takes the outer list's memory resource, so the positions are
            // allocated from memory too.
            std::pmr::vector<Position>& positions = lists.emplace_back();
            positions.reserve(mesh.vertices.size());
            for (size_t v = 0; v < mesh.vertices.size(); ++v) {
                const Position p = vertexPosition(mesh.vertices[v]);
                const ModelInfluence range = v < mesh.influences.size() ? mesh.influences[v] : ModelInfluence{};
                // The whole range is checked here, so the weight loop below can index without
                // further tests. A vertex that fails keeps its stored position, and the output
                // stays index for index with the mesh's vertices.
                if (!skinned || range.first >= range.end || range.end > mesh.weights.size()) {
                    positions.push_back(p);
                    continue;
                }
                // Starts as the full share and loses each weight. Weights of 0.5 and 0.3 leave
                // 0.2, which is given to the unposed position so that the shares still add up to
                // 1.
                float rest = 1.0f;
                Position sum{};
                for (uint32_t w = range.first; w < range.end; ++w) {
                    const ModelWeight& weight = mesh.weights[w];
                    rest -= weight.weight;
                    // A joint number out of range yields the identity, so its weight pulls towards
                    // the unposed position.
                    const Position q = transform(nodeMatrix(model, frame, weight.joint), p);
                    for (size_t i = 0; i < 3; ++i) sum[i] += weight.weight * q[i];
                }
                positions.push_back({rest * p[0] + sum[0], rest * p[1] + sum[1], rest * p[2] + sum[2]});
            }
        }
        return lists;
    });
}

const ModelMarker* findPoint(const Model& model, std::string_view name)
{
    // The first match in marker order wins. The result points into model.markers and is valid only
    // as long as that list is.
    for (const ModelMarker& point : model.markers)
        if (text::equalsIgnoreCase(point.name, name)) return &point;
    return nullptr;
}

Position pointOffset(const ModelMarker& point)
{
    return {asFloat(point.values[0]), asFloat(point.values[1]), asFloat(point.values[2])};
}

Position pointAngles(const ModelMarker& point)
{
    return {asFloat(point.values[3]), asFloat(point.values[4]), asFloat(point.values[5])};
}

// Unlike the six values before it, this one is a plain integer and is not reinterpreted as a
// float.
uint32_t pointNode(const ModelMarker& point) { return point.values[6]; }

std::optional<Position> namedPoint(const CachedModel& cached, uint32_t frame, std::string_view name,
                                   const Position& offset)
{
    const Model& model = cached.model;
    const ModelMarker* point = findPoint(model, name);
    if (!point || model.jointCount == 0) return std::nullopt;
    const uint32_t node = pointNode(*point);
    // The node indexes two lists: the count bounds the matrices, and the size of joints bounds the
    // rest position read below.
    if (node >= model.jointCount || node >= model.joints.size()) return std::nullopt;
    const Position own = pointOffset(*point);
    const ModelJoint& rest = model.joints[node];
    const Position p{offset[0] + own[0] + rest.x, offset[1] + own[1] + rest.y, offset[2] + own[2] + rest.z};
    return transform(nodeMatrix(model, frame, node), p);
}

Result<CachedModel> blendPose(const CachedModel& cached, uint32_t frame, std::span<const NodeMatrix> pose,
                              float weight, const PoseOffset& offset, uint32_t targetFrame)
{
    const Model& model = cached.model;
    return catchOutOfMemory([&]() -> Result<CachedModel> {
        const uint32_t nodes = model.jointCount;
        // A pose of another size belongs to a different node layout and is ignored in favour of
        // the model's own frame.
        const bool ownPose = pose.size() == nodes;
        RecordList<std::array<uint32_t, 12>> matrices(nodes);
        for (uint32_t node = 0; node < nodes; ++node) {
            const NodeMatrix source = movedPose(ownPose ? pose[node] : nodeMatrix(model, frame, node), offset);
            const NodeMatrix target = nodeMatrix(model, targetFrame, node);
            // Blends number by number: with weight 0.25, target 4 and source 8 give 1 + 6 = 7.
            // Weight 0 is the moved source and weight 1 the target.
            for (size_t i = 0; i < 12; ++i)
                matrices[node][i] = std::bit_cast<uint32_t>(weight * target[i] + (1.0f - weight) * source[i]);
        }
        CachedModel out = cached;
        out.model.jointTransforms = std::move(matrices);
        // One frame record is kept to match the single frame. The index is limited by the record
        // count as well, since that list may be shorter than the frame count.
        if (!out.model.frameRecords.empty())
            out.model.frameRecords = {model.frameRecords[std::min<size_t>(clampFrame(model, targetFrame),
                                                                           model.frameRecords.size() - 1)]};
        // With both counts at 1, clampFrame maps each frame number to 0, the one set of matrices
        // stored here.
        out.model.frameCount = 1;
        out.model.frameCount32 = 1;
        return out;
    });
}

} // namespace qm::modelFrames
