/*
 * Opens the run's sound source and keeps it in a move-only record that destroys it once. A failed
 * open yields an empty record, which the sound part sees as null.
 */
#include "app/sound_setup.h"

namespace qm::app {

SoundSourceRecord& SoundSourceRecord::operator=(SoundSourceRecord&& other) noexcept
{
    if (this != &other) {
        // Takes the old source out, and destroys it when this block ends.
        SoundSourceRecord gone(std::move(*this));
        source_ = other.source_;
        other.source_ = {};
    }
    return *this;
}

SoundSourceRecord::~SoundSourceRecord()
{
    if (source_.context != nullptr && source_.destroy != nullptr) source_.destroy(source_.context);
}

bool wantsSoundSource(const Options& options, bool audioLive) { return audioLive || options.mixDump.has_value(); }

SoundSourceRecord openSoundSource(Io& io, DirHandle datFolder)
{
    Result<std::unique_ptr<sound::SoundSource>> source = sound::SoundSource::open(io, datFolder);
    if (!source) return {};
    return SoundSourceRecord(sound::makeAssetSource(std::move(*source)));
}

void buildSoundSource(SoundPart& sound, SoundSourceRecord& record, const Options& options, Io& io, DirHandle datFolder)
{
    if (wantsSoundSource(options, sound.live)) record = openSoundSource(io, datFolder);
    // This points into the record itself, so moving the record later would leave the sound part
    // looking at an emptied source.
    sound.source = record.get();
}

} // namespace qm::app
