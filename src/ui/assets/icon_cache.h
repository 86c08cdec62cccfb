// The small pictures the interface names from data: item and weapon icons,
// speakers' portraits and report icons, each read once from
// "sprites/icons/<name>.spr" and kept by its lower-cased name. Names come
// from objects' variables and rule rows, so they pass one gate first.
#pragma once

#include "loaders/store/safe_path.h"
#include "loaders/textures/texture_set.h"
#include "platform/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {
class AssetStore;
namespace platform {
class Renderer;
}
}

namespace qm::ui {

inline constexpr size_t kIconNameMaxLength = 48;

// A name may name an icon when it is 1 to 48 bytes of ASCII letters, digits,
// '_', '.' and '-', and holds no "..". Anything else (a separator, a blank,
// a NUL, a drive or a byte above 127) is refused.
bool isIconName(std::string_view name);

// Where the cache reads a picture from: the path is always
// "sprites/icons/<name>.spr" of an accepted name.
class IconSource {
public:
    virtual ~IconSource() = default;
    // The picture's texture set. Errors: the store's and the decoders'.
    virtual Result<TextureSet> load(const SafePath& path) = 0;
};

// Reads through the asset store and makes the textures with the renderer.
class StoreIconSource final : public IconSource {
public:
    StoreIconSource(AssetStore& store, platform::Renderer& renderer) : store_(store), renderer_(renderer) {}
    Result<TextureSet> load(const SafePath& path) override;

private:
    AssetStore& store_;
    platform::Renderer& renderer_;
};

// Not thread-safe. The cached sets hold textures: the cache must go (or be
// cleared) before the renderer.
class IconCache {
public:
    explicit IconCache(IconSource& source) : source_(&source) {}

    // The icon's frames; none for an empty picture. A name of another length
    // than 1 to 48 bytes gives none and leaves the cache alone; a refused
    // name gives none, is kept as empty and never reaches the source; a
    // picture that does not load or decode is kept as empty too.
    // The set is the cache's: drawing may add its scaled and shadow copies.
    TextureSet* get(std::string_view name);

    size_t size() const { return sets_.size(); }
    void clear() { sets_.clear(); }

private:
    IconSource* source_;
    std::unordered_map<std::string, TextureSet> sets_;
};

} // namespace qm::ui
