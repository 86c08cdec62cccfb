/*
 * Maps a sound name and a voice flag to an engine path inside one of two archives, then asks the
 * asset store for the bytes or just their size. Loading passes the bytes on to the decoder, while
 * the size query only resolves the path and reads the size from whichever kind of place holds it.
 */
#include "loaders/sound/sound_source.h"

#include "loaders/store/classic_paths.h"
#include "loaders/store/path_buffer.h"

namespace qm::sound {
namespace {

constexpr std::string_view kSoundArchive = "common/sound.dat";
constexpr std::string_view kVoiceArchive = "common/voice.dat";

// The caller supplies the buffer for the path and must keep it alive as long as the returned view
// is used.
std::optional<std::string_view> enginePath(PathBuffer& buffer, bool voice, std::string_view name)
{
    return classicPaths::toEngine(buffer, voice ? kVoiceArchive : kSoundArchive, name);
}

Status openArchive(AssetStore& store, std::string_view path)
{
    QM_TRY_ASSIGN(const Archive* archive, store.openArchive(path));
    // An open can succeed and still give no archive, which counts as missing here.
    if (archive == nullptr) return Error::NotFound;
    return success();
}

} // namespace

Result<std::unique_ptr<SoundSource>> SoundSource::open(Io& io, DirHandle datFolder)
{
    AssetStore store(io);
    store.addMount(Mount::archives(datFolder));
    QM_TRY(openArchive(store, kSoundArchive));
    QM_TRY(openArchive(store, kVoiceArchive));
    // The store is moved into the source only after both archives have opened, so a source made
    // here starts with both.
    return std::make_unique<SoundSource>(std::move(store));
}

Result<DecodedSound> SoundSource::load(bool voice, std::string_view name)
{
    PathBuffer buffer;
    const auto path = enginePath(buffer, voice, name);
    if (!path) return Error::NotFound;
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, store_.readFile(*path));
    return decode(bytes);
}

std::optional<uint32_t> SoundSource::size(bool voice, std::string_view name)
{
    PathBuffer pathBuffer;
    const auto path = enginePath(pathBuffer, voice, name);
    if (!path) return std::nullopt;
    // A second buffer, so that resolving does not write over the path it is still reading.
    PathBuffer nameBuffer;
    const ResolvedAsset asset = store_.resolve(*path, nameBuffer);
    if (!asset.found) return std::nullopt;
    uint64_t bytes = 0;
    switch (asset.kind) {
    case ResolvedKind::ArchiveEntry: bytes = asset.archiveEntry->size; break;
    case ResolvedKind::PackageEntry: bytes = asset.packageEntry->size; break;
    case ResolvedKind::LooseFile: {
        // Index entries carry their size, but a loose file has to be asked for it.
        const auto stat = store_.io().statAt(asset.mount->folder()->dir, asset.name);
        if (!stat) return std::nullopt;
        bytes = stat->size;
        break;
    }
    case ResolvedKind::Hidden: return std::nullopt;
    }
    // UINT32_MAX itself still passes; a larger size is reported as none, not cut to 32 bits.
    if (bytes > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(bytes);
}

} // namespace qm::sound
