// The classic models: a chunked mesh file (msh), an animation list (ani) and
// per-frame joint transforms (bfr), read into one self-contained Model; and
// the effect descriptions (dsc) naming an effect's textures. Pure parsing over
// bytes: the model source reads the files and hands them here.
#pragma once

#include "platform/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qm {

// The allocator of the lists the model reader fills in bulk: a list is sized
// once and every element is then written from the file, so growing it leaves
// plain records unset instead of zeroing memory that is overwritten at once.
template <class T>
struct RecordAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = RecordAllocator<U>;
    };
    RecordAllocator() = default;
    template <class U>
    RecordAllocator(const RecordAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        if constexpr (!std::is_trivially_copyable_v<U>) ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

template <class T>
using RecordList = std::vector<T, RecordAllocator<T>>;

struct ModelJoint {
    float x = 0, y = 0, z = 0;
};

// The 32-bit values whose meaning the renderer decides are carried as their bits.
struct ModelMarker {
    std::string name;
    std::array<uint32_t, 7> values{};
};

struct ModelInfluence {
    uint32_t first = 0;  // the vertex's weights are entries first .. end - 1
    uint32_t end = 0;
};

struct ModelWeight {
    uint32_t joint = 0;
    float weight = 0;  // a fraction: the file's percent × 0.01
};

struct ModelPart {
    std::string name;
    RecordList<std::array<uint32_t, 5>> vertices;
    RecordList<ModelInfluence> influences;  // one per vertex
    RecordList<ModelWeight> weights;
    RecordList<std::array<uint32_t, 3>> triangles;
    std::string textureName;
};

struct AnimationEvent {
    std::string name;
    uint32_t value = 0;
    uint8_t flag = 0;
};

struct ModelAnimation {
    std::string name;
    std::vector<AnimationEvent> events;
    uint32_t firstFrame = 0;
    uint32_t lastFrame = 0;
    uint32_t thirdValue = 0;
};

struct Model {
    std::string name;
    std::vector<ModelJoint> joints;
    std::string textureName;  // the last texture chunk of the file
    std::string secondName;
    std::vector<ModelMarker> markers;
    std::vector<ModelPart> parts;
    std::array<uint32_t, 3> values{};  // zero when absent
    std::array<float, 3> angles{};     // zero when absent
    uint32_t value = 0;                // zero when absent
    std::vector<ModelAnimation> animations;
    RecordList<std::array<uint32_t, 12>> jointTransforms;  // frame count × joint count, file order
    RecordList<std::array<uint32_t, 6>> frameRecords;      // one per frame
    uint64_t frameCount = 0;
    uint32_t frameCount32 = 0;
    uint32_t jointCount = 0;
    bool has2sFile = false;  // set by the model source, which can ask its store
};

// How an effect's textures blend.
enum class DscBlend : uint8_t { Additive = 1, Alpha = 2, None = 4 };

struct DscList {
    std::vector<std::string_view> names;  // views into the file's text
    DscBlend blend = DscBlend::None;
};

namespace model {

// The mesh chunks into the mesh fields of a Model (name, joints, names,
// markers, parts, values, angles), every part checked against its lists.
// BadChunk for broken chunks and references, Truncated for short contents.
Result<Model> parseMesh(std::span<const uint8_t> bytes);

// The animation list. Truncated for anything that runs past the end.
Result<std::vector<ModelAnimation>> parseAnimations(std::span<const uint8_t> bytes);

// The joint transforms and frame records for the model's joints, and the
// check of its animations' frame ranges (AnimOutOfRange): the model's joints
// and animations are set first.
Status attachBoneFrames(Model& model, std::span<const uint8_t> bytes);

// The three files in the order the model source reads them.
Result<Model> decode(std::span<const uint8_t> mesh, std::span<const uint8_t> animations,
                     std::span<const uint8_t> boneFrames);

// "models/" + name + extension (".msh", ".ani", ".bfr", ".2s"); NoSpaceLeft past 256 bytes.
Result<std::string> filePath(std::string_view name, std::string_view extension);

// "effects/" + name + "/" + name + ".dsc"; NoSpaceLeft past 256 bytes.
Result<std::string> dscPath(std::string_view name);

// An effect description's texture names and blend kind.
DscList parseDsc(std::string_view text);

} // namespace model
} // namespace qm
