/*
 * Opens the run's sound source when live audio or a mix dump needs one. A failed open gives null
 * instead of an error, so the run goes on without sound.
 */
#include "app/output/sound_setup.h"

namespace qm::app {

bool wantsSoundSource(const Options& options, bool audioLive) { return audioLive || options.mixDump.has_value(); }

std::unique_ptr<sound::SoundAssetSource> openSoundSource(Io& io, DirHandle datFolder)
{
    Result<std::unique_ptr<sound::SoundSource>> source = sound::SoundSource::open(io, datFolder);
    if (!source) return nullptr;
    return std::move(source).value();
}

void buildSoundSource(SoundPart& soundPart, std::unique_ptr<sound::SoundAssetSource>& owner, const Options& options,
                      Io& io, DirHandle datFolder)
{
    if (wantsSoundSource(options, soundPart.live)) owner = openSoundSource(io, datFolder);
    // Null when the owner is empty.
    soundPart.source = owner.get();
}

} // namespace qm::app
