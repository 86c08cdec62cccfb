#include "loaders/graphics/model.h"

#include "loaders/store/read_le.h"
#include "platform/checked.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm::model {
namespace {

// Packed records of little-endian words are copied into their lists whole.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(ModelInfluence) == 8 && sizeof(std::array<uint32_t, 3>) == 12);
static_assert(sizeof(std::array<uint32_t, 12>) == 48 && sizeof(std::array<uint32_t, 6>) == 24);

constexpr size_t kPathCapacity = 256;

enum ChunkKind : uint32_t {
    kName = 0,
    kJoints = 1,
    kPart = 2,
    kPartName = 3,
    kVertices = 4,
    kInfluences = 5,
    kTriangles16 = 6,
    kWeights = 7,
    kIgnored = 8,
    kTexture = 9,
    kSecondName = 10,
    kValues = 11,
    kValue = 12,
    kMarkers = 13,
    kAngles = 14,
    kTriangles32 = 15,
};

float readF32(const uint8_t* at) { return std::bit_cast<float>(readU32(at)); }

std::string untilZero(std::span<const uint8_t> bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

std::string whole(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A list of packed records copied whole from the file's bytes.
template <class Record>
void copyRecords(std::vector<Record>& list, const uint8_t* from, size_t count)
{
    list.resize(count);
    if (count != 0) std::memcpy(list.data(), from, count * sizeof(Record));
}

// A chunk's data (behind its 8-byte head) and where it may be read.
struct Chunk {
    uint32_t kind;
    std::span<const uint8_t> data;

    // A chunk needs `minimum` bytes in all, head included.
    bool atLeast(size_t minimum) const { return data.size() + 8 >= minimum; }
};

// The n bytes of a string chunk.
Result<std::span<const uint8_t>> stringOf(const Chunk& chunk)
{
    if (!chunk.atLeast(12)) return Error::Truncated;
    const uint64_t length = readU32(chunk.data.data());
    if (length > chunk.data.size() - 4) return Error::Truncated;
    return chunk.data.subspan(4, static_cast<size_t>(length));
}

// The records of a counted chunk: count × record bytes after the count.
Result<std::span<const uint8_t>> recordsOf(const Chunk& chunk, size_t recordSize, uint32_t& count)
{
    if (!chunk.atLeast(12)) return Error::Truncated;
    count = readU32(chunk.data.data());
    if (uint64_t{count} * recordSize > chunk.data.size() - 4) return Error::Truncated;
    return chunk.data.subspan(4);
}

template <size_t N>
std::array<uint32_t, N> words(const uint8_t* at)
{
    std::array<uint32_t, N> out;
    for (size_t k = 0; k < N; ++k) out[k] = readU32(at + 4 * k);
    return out;
}

Result<std::vector<ModelMarker>> readMarkers(const Chunk& chunk)
{
    uint32_t count = 0;
    QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 32, count));
    std::vector<ModelMarker> markers;
    markers.reserve(count);
    size_t at = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (records.size() - at < 4) return Error::Truncated;
        const uint64_t length = readU32(records.data() + at);
        at += 4;
        if (length > records.size() - at || records.size() - at - length < 28) return Error::Truncated;
        ModelMarker marker;
        marker.name = untilZero(records.subspan(at, static_cast<size_t>(length)));
        at += static_cast<size_t>(length);
        marker.values = words<7>(records.data() + at);
        at += 28;
        markers.push_back(std::move(marker));
    }
    return markers;
}

Status readChunk(const Chunk& chunk, Model& model)
{
    ModelPart* part = model.parts.empty() ? nullptr : &model.parts.back();
    const auto needPart = [&]() -> Status { return part ? success() : Status(Error::BadChunk); };
    const uint8_t* data = chunk.data.data();
    uint32_t count = 0;
    switch (chunk.kind) {
    case kName: {
        QM_TRY_ASSIGN(const auto text, stringOf(chunk));
        model.name = untilZero(text);
        break;
    }
    case kJoints: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 12, count));
        model.joints.resize(count);
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* at = records.data() + 12 * size_t{k};
            model.joints[k] = {readF32(at), readF32(at + 4), readF32(at + 8)};
        }
        break;
    }
    case kPart: model.parts.emplace_back(); break;
    case kPartName: {
        QM_TRY_ASSIGN(const auto text, stringOf(chunk));
        QM_TRY(needPart());
        part->name = untilZero(text);
        break;
    }
    case kVertices: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 22, count));
        QM_TRY(needPart());
        part->vertices.resize(count);
        for (uint32_t k = 0; k < count; ++k) part->vertices[k] = words<5>(records.data() + 22 * size_t{k});
        break;
    }
    case kInfluences: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 8, count));
        QM_TRY(needPart());
        copyRecords(part->influences, records.data(), count);
        break;
    }
    case kTriangles16: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 6, count));
        QM_TRY(needPart());
        part->triangles.resize(count);
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* at = records.data() + 6 * size_t{k};
            part->triangles[k] = {readU16(at), readU16(at + 2), readU16(at + 4)};
        }
        break;
    }
    case kTriangles32: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 12, count));
        QM_TRY(needPart());
        copyRecords(part->triangles, records.data(), count);
        break;
    }
    case kWeights: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 8, count));
        QM_TRY(needPart());
        part->weights.resize(count);
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* at = records.data() + 8 * size_t{k};
            part->weights[k] = {readU32(at), readF32(at + 4) * 0.01f};
        }
        break;
    }
    case kIgnored:
        if (!chunk.atLeast(12)) return Error::Truncated;
        break;
    case kTexture: {
        QM_TRY_ASSIGN(const auto text, stringOf(chunk));
        model.textureName = whole(text);
        if (part) part->textureName = model.textureName;
        break;
    }
    case kSecondName: {
        QM_TRY_ASSIGN(const auto text, stringOf(chunk));
        model.secondName = whole(text);
        break;
    }
    case kValues:
        if (!chunk.atLeast(20)) return Error::Truncated;
        model.values = words<3>(data);
        break;
    case kValue:
        if (!chunk.atLeast(12)) return Error::Truncated;
        model.value = readU32(data);
        break;
    case kMarkers: {
        QM_TRY_ASSIGN(model.markers, readMarkers(chunk));
        break;
    }
    case kAngles:
        if (!chunk.atLeast(20)) return Error::Truncated;
        model.angles = {readF32(data), readF32(data + 4), readF32(data + 8)};
        break;
    default: break;
    }
    return success();
}

Status checkPart(const ModelPart& part, uint64_t jointCount)
{
    if (part.influences.size() != part.vertices.size()) return Error::BadChunk;
    for (const ModelInfluence& range : part.influences)
        if (range.first > range.end || range.end > part.weights.size()) return Error::BadChunk;
    for (const ModelWeight& weight : part.weights)
        if (weight.joint >= jointCount) return Error::BadChunk;
    for (const auto& triangle : part.triangles)
        for (const uint32_t index : triangle)
            if (index >= part.vertices.size()) return Error::BadChunk;
    return success();
}

// Reads little-endian fields in order, failing once anything runs past the end.
class FieldReader {
public:
    explicit FieldReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    Result<uint32_t> u32()
    {
        if (remaining() < 4) return Error::Truncated;
        const uint32_t v = readU32(bytes_.data() + at_);
        at_ += 4;
        return v;
    }
    Result<uint8_t> u8()
    {
        if (remaining() < 1) return Error::Truncated;
        return bytes_[at_++];
    }
    Result<std::string> text(uint32_t length)
    {
        if (remaining() < length) return Error::Truncated;
        std::string out(bytes_.begin() + static_cast<ptrdiff_t>(at_),
                        bytes_.begin() + static_cast<ptrdiff_t>(at_ + length));
        at_ += length;
        return out;
    }
    size_t remaining() const { return bytes_.size() - at_; }
    size_t size() const { return bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// The fewest bytes one animation and one event take: a reservation never
// goes past what the rest of the file can hold.
constexpr size_t kSmallestAnimation = 20;
constexpr size_t kSmallestEvent = 9;

Result<ModelAnimation> readAnimation(FieldReader& in)
{
    ModelAnimation animation;
    QM_TRY_ASSIGN(const uint32_t nameLength, in.u32());
    QM_TRY_ASSIGN(animation.name, in.text(nameLength));
    QM_TRY_ASSIGN(animation.firstFrame, in.u32());
    QM_TRY_ASSIGN(animation.lastFrame, in.u32());
    QM_TRY_ASSIGN(animation.thirdValue, in.u32());
    QM_TRY_ASSIGN(const uint32_t eventCount, in.u32());
    if (eventCount > in.size()) return Error::Truncated;
    animation.events.reserve(std::min<size_t>(eventCount, in.remaining() / kSmallestEvent));
    for (uint32_t k = 0; k < eventCount; ++k) {
        AnimationEvent event;
        QM_TRY_ASSIGN(const uint32_t length, in.u32());
        QM_TRY_ASSIGN(event.name, in.text(length));
        QM_TRY_ASSIGN(event.value, in.u32());
        QM_TRY_ASSIGN(event.flag, in.u8());
        animation.events.push_back(std::move(event));
    }
    return animation;
}

Result<std::string> joinFitting(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (const std::string_view part : parts) out.append(part);
    if (out.size() > kPathCapacity) return Error::NoSpaceLeft;
    return out;
}

bool contains(std::string_view line, std::string_view marker) { return line.find(marker) != std::string_view::npos; }

} // namespace

Result<Model> parseMesh(std::span<const uint8_t> bytes)
{
    Model model;
    size_t at = 0;
    while (bytes.size() - at >= 8) {
        const uint32_t size = readU32(bytes.data() + at);
        const uint32_t kind = readU32(bytes.data() + at + 4);
        if (size < 8 || size > bytes.size() - at) return Error::BadChunk;
        QM_TRY(readChunk({kind, bytes.subspan(at + 8, size - 8)}, model));
        at += size;
    }
    model.jointCount = static_cast<uint32_t>(model.joints.size());
    for (const ModelPart& part : model.parts) QM_TRY(checkPart(part, model.joints.size()));
    return model;
}

Result<std::vector<ModelAnimation>> parseAnimations(std::span<const uint8_t> bytes)
{
    FieldReader in(bytes);
    QM_TRY_ASSIGN(const uint32_t count, in.u32());
    if (count > bytes.size()) return Error::Truncated;
    std::vector<ModelAnimation> animations;
    animations.reserve(std::min<size_t>(count, in.remaining() / kSmallestAnimation));
    for (uint32_t k = 0; k < count; ++k) {
        QM_TRY_ASSIGN(ModelAnimation animation, readAnimation(in));
        animations.push_back(std::move(animation));
    }
    return animations;
}

Status attachBoneFrames(Model& model, std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4) return Error::Truncated;
    const uint64_t frames = readU32(bytes.data());
    const uint64_t joints = model.joints.size();
    // 4 + F × J × 48 + F × 24, each step checked: the product can pass 64 bits.
    const auto blocks = checked::mul<uint64_t>(frames, joints);
    const auto transforms = blocks ? checked::mul<uint64_t>(*blocks, 48) : std::nullopt;
    const auto expected = transforms ? checked::add<uint64_t>(*transforms, 4 + frames * 24) : std::nullopt;
    if (!expected || joints > UINT32_MAX || *expected != bytes.size()) return Error::Truncated;
    if (frames == 0) return Error::AnimOutOfRange;
    for (const ModelAnimation& animation : model.animations)
        if (animation.firstFrame > animation.lastFrame || animation.lastFrame >= frames) return Error::AnimOutOfRange;

    // Both lists are packed little-endian words in file order: copied whole.
    const size_t blockCount = static_cast<size_t>(*blocks);
    copyRecords(model.jointTransforms, bytes.data() + 4, blockCount);
    copyRecords(model.frameRecords, bytes.data() + 4 + blockCount * 48, static_cast<size_t>(frames));
    model.frameCount = frames;
    model.frameCount32 = static_cast<uint32_t>(frames);
    model.jointCount = static_cast<uint32_t>(joints);
    return success();
}

Result<Model> decode(std::span<const uint8_t> mesh, std::span<const uint8_t> animations,
                     std::span<const uint8_t> boneFrames)
{
    QM_TRY_ASSIGN(Model model, parseMesh(mesh));
    QM_TRY_ASSIGN(model.animations, parseAnimations(animations));
    QM_TRY(attachBoneFrames(model, boneFrames));
    return model;
}

Result<std::string> filePath(std::string_view name, std::string_view extension)
{
    return joinFitting({"models/", name, extension});
}

Result<std::string> dscPath(std::string_view name) { return joinFitting({"effects/", name, "/", name, ".dsc"}); }

DscList parseDsc(std::string_view text)
{
    DscList list;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t feed = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, feed - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        if ((line.size() >= 7 && contains(line, "[alpha]")) || (line.size() >= 5 && contains(line, "[ala]"))) {
            list.blend = DscBlend::Alpha;
        } else if (line.size() >= 5 && contains(line, "[add]")) {
            list.blend = DscBlend::Additive;
        } else {
            list.names.push_back(line);
        }
        start = feed + 1;
    }
    return list;
}

} // namespace qm::model
