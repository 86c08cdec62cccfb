// The sound source of the run: built over the classic sound archives when
// the audio output is live, or without it when the mixed sound goes to a file.
#pragma once

#include "app/app.h"
#include "app/config/options.h"
#include "loaders/io.h"
#include "loaders/sound_source.h"

namespace qm::app {

// Owns the sound source's asset record and destroys it at the end of the run.
class SoundSourceRecord {
public:
    SoundSourceRecord() = default;
    explicit SoundSourceRecord(sound::SoundAssetSource source) : source_(source) {}
    SoundSourceRecord(SoundSourceRecord&& other) noexcept : source_(other.source_) { other.source_ = {}; }
    SoundSourceRecord& operator=(SoundSourceRecord&& other) noexcept;
    SoundSourceRecord(const SoundSourceRecord&) = delete;
    SoundSourceRecord& operator=(const SoundSourceRecord&) = delete;
    ~SoundSourceRecord();

    bool present() const { return source_.context != nullptr; }
    const sound::SoundAssetSource* get() const { return present() ? &source_ : nullptr; }

private:
    sound::SoundAssetSource source_;
};

bool wantsSoundSource(const Options& options, bool audioLive);

// Both "common/sound.dat" and "common/voice.dat" of the dat folder must open;
// otherwise there is no sound source, silently.
SoundSourceRecord openSoundSource(Io& io, DirHandle datFolder);

// Builds the record when the run wants one and points the sound part at it;
// the record must outlive the sound part's use of it.
void buildSoundSource(SoundPart& sound, SoundSourceRecord& record, const Options& options, Io& io, DirHandle datFolder);

} // namespace qm::app
