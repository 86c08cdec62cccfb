#include "audio/clip_cache.h"

#include "loaders/store/safe_path.h"
#include "platform/log.h"
#include "platform/text.h"

#include <functional>

namespace qm::audio {
namespace {

bool voices(SoundCollection collection) { return collection == SoundCollection::Voices; }

void warnSound(std::string_view name, std::string_view problem)
{
    std::string line = "sound ";
    line += name;
    line += ": ";
    line += problem;
    log::warn(line);
}

// Classic sounds sit in sub-folders ("steps\walk.wav"), so a name is a
// relative path; anything that could climb out of the archive or name an
// absolute file is refused. An empty name stands for the extension alone.
bool acceptable(std::string_view name, std::string_view joined)
{
    return (name.empty() || isSafePath(name)) && isSafePath(joined);
}

} // namespace

size_t ClipCache::KeyHash::operator()(const Key& key) const
{
    const size_t name = std::hash<std::string>{}(key.name);
    const size_t extension = std::hash<std::string>{}(key.extension);
    return (name * 31 + extension) * 3 + static_cast<size_t>(key.collection);
}

const Sound* ClipCache::get(SoundCollection collection, std::string_view name, std::string_view extension)
{
    if (name.size() + extension.size() > kSoundNameCapacity) return nullptr;
    Key key{collection, text::toLower(name), text::toLower(extension)};
    if (const auto found = entries_.find(key); found != entries_.end()) return found->second.get();
    std::unique_ptr<Sound> loaded = load(collection, name, extension);
    const Sound* clip = loaded.get();
    // Memory too short to keep the entry frees the sound: the name is then
    // simply looked for again on its next request.
    const Status kept = catchOutOfMemory([&] {
        entries_.emplace(std::move(key), std::move(loaded));
        return success();
    });
    return kept.ok() ? clip : nullptr;
}

std::unique_ptr<Sound> ClipCache::load(SoundCollection collection, std::string_view name, std::string_view extension)
{
    std::string joined(name);
    joined += extension;
    if (!acceptable(name, joined)) {
        warnSound(name, errorName(Error::NotFound));
        return nullptr;
    }
    std::string_view chosen;
    // An empty name names no file of its own: only the extension is looked for.
    if (source_ != nullptr && !name.empty() && source_->size(voices(collection), name)) chosen = name;
    else if (source_ != nullptr && source_->size(voices(collection), joined)) chosen = joined;
    else {
        warnSound(name, "not found");
        return nullptr;
    }
    Result<sound::DecodedSound> decoded = source_->load(voices(collection), chosen);
    if (!decoded) {
        warnSound(name, errorName(decoded.error()));
        return nullptr;
    }
    Result<std::unique_ptr<Sound>> made = catchOutOfMemory(
        [&]() -> Result<std::unique_ptr<Sound>> { return std::make_unique<Sound>(std::move(decoded).value()); });
    return made ? std::move(made).value() : nullptr;
}

std::optional<uint32_t> ClipCache::size(SoundCollection collection, std::string_view name)
{
    if (source_ == nullptr || !isSafePath(name)) return std::nullopt;
    return source_->size(voices(collection), name);
}

} // namespace qm::audio
