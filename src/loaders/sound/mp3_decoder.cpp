#include "loaders/sound/mp3_decoder.h"

#include "loaders/sound/memory_reader.h"

#include <mpg123.h>

#include <memory>

namespace qm::sound {
namespace {

// libmpg123 reads the bytes through these callbacks. Positions are 64-bit
// on the platforms the engine builds for.
static_assert(sizeof(off_t) == sizeof(int64_t));

mpg123_ssize_t readerRead(void* handle, void* out, size_t count)
{
    return static_cast<mpg123_ssize_t>(static_cast<MemoryReader*>(handle)->read(out, count));
}

off_t readerSeek(void* handle, off_t offset, int whence)
{
    return static_cast<off_t>(static_cast<MemoryReader*>(handle)->seek(offset, whence));
}

struct DeleteDecoder {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Decoder = std::unique_ptr<mpg123_handle, DeleteDecoder>;

// Needed by libmpg123 before 1.27, harmless after.
bool initLibrary()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

// A decoder that keeps each stream's own rate and channel count and always
// gives signed 16-bit samples; gapless, and silent on the error stream.
Decoder openDecoder(MemoryReader& reader)
{
    int error = MPG123_OK;
    Decoder decoder(mpg123_new(nullptr, &error));
    if (!decoder) return nullptr;
    mpg123_handle* h = decoder.get();
    if (mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0) != MPG123_OK) return nullptr;
    if (mpg123_format_none(h) != MPG123_OK) return nullptr;
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        if (mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) return nullptr;
    if (mpg123_replace_reader_handle(h, readerRead, readerSeek, nullptr) != MPG123_OK) return nullptr;
    if (mpg123_open_handle(h, &reader) != MPG123_OK) return nullptr;
    return decoder;
}

constexpr size_t kChunkSamples = 32768;

} // namespace

Result<DecodedSound> decodeMp3(std::span<const uint8_t> bytes)
{
    if (!initLibrary()) return Error::BadAudio;
    MemoryReader reader{bytes, 0};
    const Decoder decoder = openDecoder(reader);
    if (!decoder) return Error::BadAudio;

    return catchOutOfMemory([&]() -> Result<DecodedSound> {
        DecodedSound sound;
        bool haveFormat = false;
        bool failed = false;
        for (;;) {
            const size_t used = sound.samples.size();
            sound.samples.resize(used + kChunkSamples);
            size_t done = 0;
            const int status = mpg123_read(decoder.get(), sound.samples.data() + used, kChunkSamples * 2, &done);
            sound.samples.resize(used + done / 2);
            if (sound.samples.size() > kMaxSamples) return Error::OutOfMemory;
            if (status == MPG123_OK) continue;
            if (status != MPG123_NEW_FORMAT) {
                failed = status != MPG123_DONE;
                break;
            }
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(decoder.get(), &rate, &channels, &encoding) != MPG123_OK) return Error::BadAudio;
            if (haveFormat) {
                // The samples so far cannot be relabelled: the sound ends here.
                if (rate != static_cast<long>(sound.rate) || channels != static_cast<int>(sound.channels)) break;
                continue;
            }
            if (encoding != MPG123_ENC_SIGNED_16) return Error::BadAudio;
            if (channels < 1 || rate <= 0) return Error::BadAudio;
            if (channels > 2) return Error::UnsupportedChannels;
            sound.channels = static_cast<uint32_t>(channels);
            sound.rate = static_cast<uint32_t>(rate);
            haveFormat = true;
        }
        // A stream that breaks off keeps what decoded before the break; one
        // that gave nothing at all is no sound.
        if (!haveFormat || (failed && sound.samples.empty())) return Error::BadAudio;
        sound.samples.resize(sound.samples.size() - sound.samples.size() % sound.channels);
        sound.samples.shrink_to_fit();
        return sound;
    });
}

} // namespace qm::sound
