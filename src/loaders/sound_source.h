// The sound source: turns a classic sound name (an entry of common/sound.dat,
// or of common/voice.dat for voices and music) into decoded 16-bit samples,
// reading through an asset store of its own so other mounts can serve it.
#pragma once

#include "loaders/asset_store.h"
#include "loaders/io.h"
#include "loaders/sound_decode.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace qm::sound {

class SoundSource {
public:
    // Over a store of the caller's making; its mounts serve every read.
    explicit SoundSource(AssetStore store) : store_(std::move(store)) {}

    // A store with one archive mount over the classic `dat` folder, in which
    // both "common/sound.dat" and "common/voice.dat" are opened now. Either one
    // missing or damaged: its open's error (NotFound when it failed before).
    static Result<std::unique_ptr<SoundSource>> open(Io& io, DirHandle datFolder);

    // The voice flag picks the archive: common/voice.dat, else common/sound.dat.
    // NotFound when the name has no engine path or no mount holds it; the
    // store's read errors; the decoder's (BadAudio, UnsupportedChannels,
    // OutOfMemory).
    Result<DecodedSound> load(bool voice, std::string_view name);

    // The stored size without decoding: an archive entry's, a package entry's,
    // a loose file's. None when nothing holds the name, an empty file hides it,
    // the size cannot be read, or it is 4 GiB or more.
    std::optional<uint32_t> size(bool voice, std::string_view name);

    AssetStore& store() { return store_; }

private:
    AssetStore store_;
};

// The asset source record for sounds that the sound cache keeps: a context and
// its operations. The context owns the source until destroy is called.
struct SoundAssetSource {
    void* context = nullptr;
    std::optional<uint32_t> (*size)(void* context, bool voice, std::string_view name) = nullptr;
    Result<DecodedSound> (*load)(void* context, bool voice, std::string_view name) = nullptr;
    void (*destroy)(void* context) = nullptr;
};

SoundAssetSource makeAssetSource(std::unique_ptr<SoundSource> source);

} // namespace qm::sound
