// The 3D models of the objects' "mesh" variables and the effect sprites'
// descriptions, each loaded once by name through the model source and kept
// for the session, with what the renderer computes of a model at load: its
// rotation, height bounds and smoothing groups. A name that fails to load is
// kept as none and never asked again.
#pragma once

#include "core/creation/world_create.h"
#include "level/models/smoothing_groups.h"
#include "loaders/graphics/model.h"
#include "loaders/textures/model_source.h"
#include "platform/result.h"

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

// A model as the cache keeps it: the decoded file and the fields computed at
// load. Of the file's values carried as bits, the three-value chunk is the
// offset added after the rotation, the single value the model's scale, a
// vertex is x, y, z, u, v (y up), and a marker (a named point) is its offset
// x, y, z, three angles and its node.
struct CachedModel {
    Model model;
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
    float lowestY = 0.0f;   // +infinity for a model without vertices
    float highestY = 0.0f;  // -infinity for a model without vertices
    // Per mesh, one group per vertex: the first vertex at exactly the same position.
    std::vector<std::vector<uint32_t>> smoothingGroups;
    // Per mesh, the triangles each group's smooth normal sums.
    std::vector<smoothing::FaceLists> smoothFaces;

    // The model's own fields the file carries as bits.
    std::array<float, 3> offset() const;
    float ownScale() const;  // 0 or less: none given
    // The own scale, or 24 when none is given.
    float scaleOr24() const;
};

// An effect sprite's frames and how they blend. The blend index is the
// description's blend kind as it stands (1 additive, 2 alpha, 4 when the
// description names none), an index of the sprite blend table.
struct Sprite {
    std::vector<std::string> frames;  // frame names in display order
    uint8_t blendIndex = 0;           // the low 3 bits are used
};

class ModelCache final : public ModelPreload {
public:
    // Without a source every load is NotFound; the source's context is
    // destroyed with the cache.
    explicit ModelCache(ModelAssetSource source = {});
    ~ModelCache() override;
    ModelCache(const ModelCache&) = delete;
    ModelCache& operator=(const ModelCache&) = delete;

    // The model of the name (ASCII case-insensitive), loaded on first use; a
    // failed load warns once ("model <name>: <error>") and is none after.
    const CachedModel* get(std::string_view name);
    // The model with its computed fields. Errors: NotFound without a source,
    // the source's, OutOfMemory.
    Result<const CachedModel*> load(std::string_view name);
    // Enters or replaces the entry of the lower-cased name.
    void put(std::string_view loweredName, const CachedModel* model);

    // ModelPreload
    Status preload(std::string_view loweredName) override;

    // The sprite of the name (ASCII case-insensitive, 1 to 64 bytes), or none;
    // loader errors are silent and kept as none.
    const Sprite* sprite(std::string_view name);

    const ModelAssetSource& source() const { return source_; }

private:
    // Keys are owned lower-cased names, looked up by a view of the lowered name.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    template <class T>
    using NameMap = std::unordered_map<std::string, const T*, NameHash, std::equal_to<>>;

    // The names asked lately, by where their text lives: each tick asks the
    // same few "mesh" texts again, and a hit only compares bytes, without
    // lowering and hashing the name. A slot's copy of the bytes is checked,
    // so a text that moved or changed is never taken for another.
    struct RecentName {
        const char* data = nullptr;
        uint32_t size = 0;
        std::array<char, 32> bytes{};
        const CachedModel* model = nullptr;
    };
    static constexpr size_t kRecentNames = 64;
    RecentName& recentSlot(std::string_view name);
    void forgetRecent() { recent_.fill({}); }

    ModelAssetSource source_;
    std::array<RecentName, kRecentNames> recent_{};
    std::vector<std::unique_ptr<CachedModel>> models_;
    std::vector<std::unique_ptr<Sprite>> sprites_;
    NameMap<CachedModel> modelMap_;
    NameMap<Sprite> spriteMap_;
};

namespace modelCache {

inline constexpr size_t kModelNameLimit = 112;
inline constexpr size_t kSpriteNameLimit = 64;

// The computed fields of a decoded model (rotation, height bounds, smoothing
// groups). Errors: OutOfMemory.
Result<CachedModel> prepare(Model model);

// Rx(a) · Ry(-b) · Rz(c), row-major.
std::array<float, 9> rotation(const std::array<float, 3>& angles);

} // namespace modelCache
} // namespace qm
