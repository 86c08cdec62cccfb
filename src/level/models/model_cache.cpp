/*
 * Loads models and sprites by lower-cased name and answers later requests from memory. A model
 * request goes through the recent-name slots, then the map, then the source, and what the source
 * decodes passes through prepare for its computed fields. The two vectors own the objects, while
 * the maps and slots hold plain pointers into them, so an object must stay as long as the cache
 * does. A null pointer in a map is an answer too: the name was tried and gave nothing.
 */
#include "level/models/model_cache.h"

#include "level/models/smoothing_groups.h"
#include "platform/log.h"
#include "platform/text.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm {
namespace {

// A name lowered into a buffer on the stack; the limit is checked first.
template <size_t N>
class LoweredName {
public:
    // The caller must have checked that the name fits in N bytes; the loop does not.
    explicit LoweredName(std::string_view name) : size_(name.size())
    {
        for (size_t i = 0; i < size_; ++i) buffer_[i] = text::asciiLower(name[i]);
    }
    // Points into this object's own buffer, so it must not outlive it; map keys are therefore
    // copied into a std::string.
    std::string_view view() const { return {buffer_.data(), size_}; }

private:
    std::array<char, N> buffer_{};
    size_t size_;
};

bool usableName(std::string_view name, size_t limit) { return !name.empty() && name.size() <= limit; }

using Matrix = std::array<float, 9>;

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix out{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int k = 0; k < 3; ++k) out[row * 3 + column] += a[row * 3 + k] * b[k * 3 + column];
    return out;
}

} // namespace

std::array<float, 3> CachedModel::offset() const
{
    return {std::bit_cast<float>(model.values[0]), std::bit_cast<float>(model.values[1]),
            std::bit_cast<float>(model.values[2])};
}

float CachedModel::ownScale() const { return std::bit_cast<float>(model.value); }

float CachedModel::scaleOr24() const
{
    const float scale = ownScale();
    // A NaN scale fails the comparison as well and gives 24.
    return scale > 0.0f ? scale : 24.0f;
}

ModelCache::ModelCache(ModelAssetSource source) : source_(source) {}

ModelCache::~ModelCache()
{
    // The maps, then the models and sprites, then the source they came from.
    modelMap_.clear();
    spriteMap_.clear();
    models_.clear();
    sprites_.clear();
    if (source_.destroy) source_.destroy(source_.context);
}

ModelCache::RecentName& ModelCache::recentSlot(std::string_view name)
{
    const auto at = reinterpret_cast<uintptr_t>(name.data());
    // Mixes the text's address with its length. Address 0x1000 with 5 bytes: 512 ^ 8 ^ 5 = 525,
    // and 525 % 64 is slot 13. Names that share a slot simply replace each other.
    return recent_[((at >> 3) ^ (at >> 9) ^ name.size()) % kRecentNames];
}

const CachedModel* ModelCache::get(std::string_view name)
{
    // Names longer than a slot's 32 bytes skip the slots and go to the map each time.
    const bool memo = name.size() <= RecentName{}.bytes.size();
    if (memo) {
        const RecentName& recent = recentSlot(name);
        // The non-zero size keeps an unused slot, null and 0, from matching an empty name.
        if (recent.data == name.data() && recent.size == name.size() && recent.size != 0 &&
            std::memcmp(recent.bytes.data(), name.data(), name.size()) == 0)
            return recent.model;
    }
    if (!usableName(name, modelCache::kModelNameLimit)) return nullptr;
    const LoweredName<modelCache::kModelNameLimit> lowered(name);
    const auto remember = [&](const CachedModel* model) {
        if (!memo) return model;
        RecentName& recent = recentSlot(name);
        recent.data = name.data();
        recent.size = static_cast<uint32_t>(name.size());
        std::memcpy(recent.bytes.data(), name.data(), name.size());
        recent.model = model;
        return model;
    };
    if (const auto hit = modelMap_.find(lowered.view()); hit != modelMap_.end()) return remember(hit->second);
    const Result<const CachedModel*> loaded = load(name);
    if (!loaded) {
        (void)catchOutOfMemory([&] {
            // Building the text can run out of memory; that loses only the warning, not the
            // lookup.
            std::string line = "model ";
            line.append(name).append(": ").append(errorName(loaded.error()));
            log::warn(line);
            return success();
        });
    }
    const CachedModel* model = loaded.valueOr(nullptr);
    // A failed load is entered as null, which is what stops the next request from reaching the
    // source. This has to come before remember, because put clears every slot.
    put(lowered.view(), model);
    // A name that could not be entered is asked again next time.
    return modelMap_.contains(lowered.view()) ? remember(model) : model;
}

Result<const CachedModel*> ModelCache::load(std::string_view name)
{
    if (!source_.load) return Error::NotFound;
    return catchOutOfMemory([&]() -> Result<const CachedModel*> {
        QM_TRY_ASSIGN(Model decoded, source_.load(source_.context, name));
        QM_TRY_ASSIGN(CachedModel prepared, modelCache::prepare(std::move(decoded)));
        // Each model has its own allocation, so the pointers handed out stay valid when the vector
        // grows.
        models_.push_back(std::make_unique<CachedModel>(std::move(prepared)));
        return models_.back().get();
    });
}

void ModelCache::put(std::string_view loweredName, const CachedModel* model)
{
    // A slot may still hold the pointer this entry is about to replace.
    forgetRecent();
    // A name that cannot be entered for want of memory is asked again next time.
    (void)catchOutOfMemory([&] {
        // The name is lowered again and cut to the limit, so any caller's text fits the buffer.
        const LoweredName<modelCache::kModelNameLimit> lowered(loweredName.substr(0, modelCache::kModelNameLimit));
        modelMap_.insert_or_assign(std::string(lowered.view()), model);
        return success();
    });
}

Status ModelCache::preload(std::string_view loweredName)
{
    if (!usableName(loweredName, modelCache::kModelNameLimit)) return success();
    const LoweredName<modelCache::kModelNameLimit> lowered(loweredName);
    if (modelMap_.contains(lowered.view())) return success();
    const Result<const CachedModel*> loaded = load(loweredName);
    // Unlike in get, the failure is not entered: preloading goes on, and the first get tries the
    // name again and logs the warning.
    if (!loaded) return success();
    forgetRecent();
    return catchOutOfMemory([&] {
        modelMap_.insert_or_assign(std::string(lowered.view()), *loaded);
        return success();
    });
}

const Sprite* ModelCache::sprite(std::string_view name)
{
    if (!usableName(name, modelCache::kSpriteNameLimit)) return nullptr;
    const LoweredName<modelCache::kSpriteNameLimit> lowered(name);
    if (const auto hit = spriteMap_.find(lowered.view()); hit != spriteMap_.end()) return hit->second;
    // Every failure in here, a missing reader or lack of memory included, ends as a null sprite,
    // which is entered below like a found one.
    const Result<const Sprite*> loaded = catchOutOfMemory([&]() -> Result<const Sprite*> {
        if (!source_.readDsc) return Error::NotFound;
        QM_TRY_ASSIGN(const DscFile file, source_.readDsc(source_.context, name));
        auto sprite = std::make_unique<Sprite>();
        sprite->frames.assign(file.list.names.begin(), file.list.names.end());
        sprite->blendIndex = static_cast<uint8_t>(file.list.blend);
        sprites_.push_back(std::move(sprite));
        return sprites_.back().get();
    });
    const Sprite* sprite = loaded.valueOr(nullptr);
    (void)catchOutOfMemory([&] {
        spriteMap_.insert_or_assign(std::string(lowered.view()), sprite);
        return success();
    });
    return sprite;
}

namespace modelCache {

std::array<float, 9> rotation(const std::array<float, 3>& angles)
{
    const float sa = std::sin(angles[0]), ca = std::cos(angles[0]);
    const float sb = std::sin(-angles[1]), cb = std::cos(-angles[1]);
    const float sc = std::sin(angles[2]), cc = std::cos(angles[2]);
    const Matrix rx{1, 0, 0, 0, ca, -sa, 0, sa, ca};
    const Matrix ry{cb, 0, sb, 0, 1, 0, -sb, 0, cb};
    const Matrix rz{cc, -sc, 0, sc, cc, 0, 0, 0, 1};
    // On a column vector the z rotation acts first, then y, then x.
    return multiply(multiply(rx, ry), rz);
}

Result<CachedModel> prepare(Model model)
{
    return catchOutOfMemory([&]() -> Result<CachedModel> {
        CachedModel out;
        out.rotation = rotation(model.angles);
        // Starting from the infinities lets the first vertex set both bounds. fmin and fmax pass
        // over a NaN height.
        out.lowestY = std::numeric_limits<float>::infinity();
        out.highestY = -std::numeric_limits<float>::infinity();
        out.smoothingGroups.reserve(model.parts.size());
        out.smoothFaces.reserve(model.parts.size());
        for (const ModelPart& mesh : model.parts) {
            for (const auto& vertex : mesh.vertices) {
                const float y = std::bit_cast<float>(vertex[1]);
                out.lowestY = std::fmin(out.lowestY, y);
                out.highestY = std::fmax(out.highestY, y);
            }
            // One entry is pushed per mesh to both lists, so index i means mesh i in each. The
            // face lists are built from the groups just pushed, which fixes this order.
            out.smoothingGroups.push_back(smoothing::groups(mesh.vertices));
            out.smoothFaces.push_back(smoothing::faceLists(out.smoothingGroups.back(), mesh.triangles));
        }
        // Moved last, since the loop above still reads the meshes from it.
        out.model = std::move(model);
        return out;
    });
}

} // namespace modelCache
} // namespace qm
