/*
 * Gives out icon sprite sets by name, loading each from the icon folder on first use and keeping
 * it under its lower-case name. IconCache::get checks the name, asks the source for the file and
 * also remembers failures.
 */
#include "ui/assets/icon_cache.h"

#include "loaders/store/asset_store.h"
#include "platform/text.h"

namespace qm::ui {
namespace {

constexpr std::string_view kIconFolder = "sprites/icons/";
constexpr std::string_view kIconExtension = ".spr";

bool isIconByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

} // namespace

bool isIconName(std::string_view name)
{
    if (name.empty() || name.size() > kIconNameMaxLength) return false;
    for (const char c : name)
        if (!isIconByte(c)) return false;
    // Single dots pass but a pair does not: a.b is accepted, a..b refused.
    return name.find("..") == std::string_view::npos;
}

Result<TextureSet> StoreIconSource::load(const SafePath& path)
{
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, store_.readFile(path.view()));
    return TextureSet::load(renderer_, path.view(), bytes, false);
}

TextureSet* IconCache::get(std::string_view name)
{
    if (name.empty() || name.size() > kIconNameMaxLength) return nullptr;
    std::string key = text::toLower(name);
    auto found = sets_.find(key);
    if (found == sets_.end()) {
        // An empty set stands for a refused name or a failed load. It is stored all the same, so
        // later calls return null without trying the source again.
        TextureSet set;
        if (isIconName(key)) {
            const std::string path = std::string(kIconFolder) + key + std::string(kIconExtension);
            if (const Result<SafePath> safe = SafePath::check(path)) {
                Result<TextureSet> loaded = source_->load(*safe);
                if (loaded) set = std::move(loaded).value();
            }
        }
        found = sets_.emplace(std::move(key), std::move(set)).first;
    }
    return found->second.frameCount() == 0 ? nullptr : &found->second;
}

} // namespace qm::ui
