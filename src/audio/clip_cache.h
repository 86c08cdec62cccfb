// The engine's sound cache: every sound looked up by collection, name and
// extension, decoded once through the run's sound source and kept to the end
// of the run. Failures are kept too, so a missing or refused sound is looked
// for, and warned about, once. Names come from data: each is checked as a
// relative path before the source is asked anything. Main thread only.
#pragma once

#include "audio/mixer.h"
#include "loaders/sound/sound_source.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm::audio {

// The longest name and extension together that is looked for.
inline constexpr size_t kSoundNameCapacity = 112;

class ClipCache final : public SoundCache {
public:
    // Without a source every lookup is a miss (warned once per key). The
    // source is borrowed and outlives the cache.
    explicit ClipCache(sound::SoundAssetSource* source) : source_(source) {}

    // A name with its extension over 112 bytes is none, without a warning and
    // not kept. Otherwise the key is the collection with the name and the
    // extension lower-cased. On the first request of a key the source is
    // asked for the name as given, then for name + extension, and the first
    // it holds is decoded. Warnings: "sound <name>: not found", "sound
    // <name>: <error name>" (a refused name gives NotFound).
    const Sound* get(SoundCollection collection, std::string_view name, std::string_view extension) override;
    std::optional<uint32_t> size(SoundCollection collection, std::string_view name) override;

    // The keys looked up so far, kept or failed.
    size_t entryCount() const { return entries_.size(); }

private:
    struct Key {
        SoundCollection collection;
        std::string name;
        std::string extension;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };

    std::unique_ptr<Sound> load(SoundCollection collection, std::string_view name, std::string_view extension);

    sound::SoundAssetSource* source_;
    // None: the key failed and stays failed.
    std::unordered_map<Key, std::unique_ptr<Sound>, KeyHash> entries_;
};

} // namespace qm::audio
