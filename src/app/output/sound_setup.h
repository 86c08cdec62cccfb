// The sound source of the run: built over the classic sound archives when
// the audio output is live, or without it when the mixed sound goes to a file.
#pragma once

#include "app/loop/app.h"
#include "app/config/options.h"
#include "loaders/store/io.h"
#include "loaders/sound/sound_source.h"

#include <memory>

namespace qm::app {

bool wantsSoundSource(const Options& options, bool audioLive);

// Both "common/sound.dat" and "common/voice.dat" of the dat folder must open;
// otherwise there is no sound source, silently.
std::unique_ptr<sound::SoundAssetSource> openSoundSource(Io& io, DirHandle datFolder);

// Builds the source when the run wants one and points the sound part at it;
// the owner must outlive the sound part's use of it.
void buildSoundSource(SoundPart& soundPart, std::unique_ptr<sound::SoundAssetSource>& owner, const Options& options,
                      Io& io, DirHandle datFolder);

} // namespace qm::app
