// The sound source: turns a classic sound name (an entry of common/sound.dat,
// or of common/voice.dat for voices and music) into decoded 16-bit samples,
// reading through an asset store of its own so other mounts can serve it.
#pragma once

#include "loaders/store/asset_store.h"
#include "loaders/store/io.h"
#include "loaders/sound/sound_decode.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace qm::sound {

// What the sound cache asks of a source of sounds; the run owns the one it
// uses through a std::unique_ptr.
class SoundAssetSource {
public:
    virtual ~SoundAssetSource() = default;

    // The stored size of the sound without decoding it; none when it is not there.
    virtual std::optional<uint32_t> size(bool voice, std::string_view name) = 0;
    // The sound decoded to 16-bit samples.
    virtual Result<DecodedSound> load(bool voice, std::string_view name) = 0;
};

class SoundSource final : public SoundAssetSource {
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
    Result<DecodedSound> load(bool voice, std::string_view name) override;

    // The stored size without decoding: an archive entry's, a package entry's,
    // a loose file's. None when nothing holds the name, an empty file hides it,
    // the size cannot be read, or it is 4 GiB or more.
    std::optional<uint32_t> size(bool voice, std::string_view name) override;

    AssetStore& store() { return store_; }

private:
    AssetStore store_;
};

} // namespace qm::sound
