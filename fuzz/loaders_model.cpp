// The model reader on arbitrary bytes, split into its three files (u32 mesh
// length, u32 animation length, mesh, animations, bone frames); the whole
// input also goes through the effect-description reader.
#include "loaders/graphics/model.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

namespace {

// Cuts one input into three slices, decodes them as a model and checks that the indices and ranges
// in an accepted model point at something that exists. Both lengths are clamped rather than
// refused, so an input of any size reaches the decoder. A refused model ends the run quietly.
uint32_t readLength(std::span<const uint8_t> bytes, size_t at)
{
    uint32_t v = 0;
    // A length that is not wholly there counts as 0; the copy is needed because the bytes may not
    // be aligned.
    if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void checkModel(const qm::Model& model)
{
    for (const qm::ModelPart& part : model.parts) {
        if (part.influences.size() != part.vertices.size()) std::abort();
        // The range is half open: end may equal the weight count, and first == end is a vertex
        // without weights.
        for (const qm::ModelInfluence& range : part.influences)
            if (range.first > range.end || range.end > part.weights.size()) std::abort();
        for (const qm::ModelWeight& weight : part.weights)
            if (weight.joint >= model.joints.size()) std::abort();
        for (const auto& triangle : part.triangles)
            for (const uint32_t index : triangle)
                if (index >= part.vertices.size()) std::abort();
    }
    if (model.frameCount == 0) std::abort();
    if (model.jointTransforms.size() != model.frameCount * model.joints.size()) std::abort();
    if (model.frameRecords.size() != model.frameCount) std::abort();
    // lastFrame is itself part of the animation, so it has to be below frameCount.
    for (const qm::ModelAnimation& animation : model.animations)
        if (animation.firstFrame > animation.lastFrame || animation.lastFrame >= model.frameCount) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const qm::DscList dsc = qm::model::parseDsc(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string_view name : dsc.names)
        if (name.empty() || name.data() < reinterpret_cast<const char*>(data)) std::abort();

    const std::span<const uint8_t> rest = bytes.subspan(std::min<size_t>(size, 8));
    // With 20 input bytes, 12 remain after the lengths; lengths of 10 and 100 give a mesh of 10,
    // animations of 2 and no bone frames.
    const size_t meshLength = std::min<size_t>(readLength(bytes, 0), rest.size());
    const size_t animationLength = std::min<size_t>(readLength(bytes, 4), rest.size() - meshLength);
    const auto model = qm::model::decode(rest.first(meshLength), rest.subspan(meshLength, animationLength),
                                         rest.subspan(meshLength + animationLength));
    if (model) checkModel(*model);
    return 0;
}
