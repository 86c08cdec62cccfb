/*
 * Decodes WAV data through libsndfile, which pulls the bytes from a memory reader by way of
 * callbacks. The header is checked first, then the samples are read in chunks until a read gives
 * nothing. Integer data is read straight into the result, while float and double data passes
 * through a scratch buffer and is scaled here. The sample limit is applied to the declared count
 * and again to what really decodes.
 */
#include "loaders/sound/wav_decoder.h"

#include "loaders/sound/memory_reader.h"
#include "platform/checked.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qm::sound {
namespace {

// libsndfile reads the bytes through these callbacks.
sf_count_t readerLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size()); }

sf_count_t readerSeek(sf_count_t offset, int whence, void* user)
{
    return static_cast<MemoryReader*>(user)->seek(offset, whence);
}

sf_count_t readerRead(void* out, sf_count_t count, void* user)
{
    // The count is signed here and unsigned in the reader, so a negative one would turn into a
    // huge request.
    if (count <= 0) return 0;
    return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->read(out, static_cast<uint64_t>(count)));
}

// The callback table has a slot for writing; the file is opened for reading only, so nothing is
// taken.
sf_count_t readerWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t readerTell(void* user) { return static_cast<MemoryReader*>(user)->position; }

struct CloseSndfile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

constexpr sf_count_t kChunkFrames = 4096;

// Full scale is 1.0; beyond it a sample saturates, and NaN is silence.
int16_t floatToSample(float x)
{
    // Only NaN differs from itself. It would fail both range tests below and reach lrint, whose
    // result for it is unspecified.
    if (!(x == x)) return 0;
    const float scaled = x * 32768.0f;
    // 1.0 scales to 32768, one above the largest sample, and becomes 32767; 0.5 becomes 16384.
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    return static_cast<int16_t>(std::lrint(scaled));
}

// libsndfile would hand float data to a 16-bit read unscaled (1.0 becomes 1),
// so float files are read as floats and scaled here.
sf_count_t readFloatFrames(SNDFILE* file, int16_t* out, sf_count_t frames, std::vector<float>& scratch)
{
    const sf_count_t got = sf_readf_float(file, scratch.data(), frames);
    if (got <= 0) return got;
    // The scratch size divided by the frames asked for gives the channel count, 8192 / 4096 = 2
    // for stereo. So `frames` must be the number the scratch was sized with.
    const size_t count = static_cast<size_t>(got) * (scratch.size() / static_cast<size_t>(frames));
    for (size_t i = 0; i < count; ++i) out[i] = floatToSample(scratch[i]);
    return got;
}

} // namespace

Result<DecodedSound> decodeWav(std::span<const uint8_t> bytes)
{
    SF_VIRTUAL_IO io{readerLength, readerSeek, readerRead, readerWrite, readerTell};
    // Declared before the file so that it is destroyed after it: libsndfile holds its address
    // until the file is closed.
    MemoryReader reader{bytes, 0};
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, CloseSndfile> file(sf_open_virtual(&io, SFM_READ, &info, &reader));
    if (!file) return Error::BadAudio;

    const int major = info.format & SF_FORMAT_TYPEMASK;
    // libsndfile detects the container itself and opens many others, so any that is not WAV is
    // refused here.
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) return Error::BadAudio;
    if (info.channels < 1) return Error::BadAudio;
    if (info.channels > 2) return Error::UnsupportedChannels;
    if (info.samplerate <= 0) return Error::BadAudio;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const bool floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;

    const auto channels = static_cast<uint64_t>(info.channels);
    // The header's frame count is only believed as far as the limit and the
    // input's size allow: it sizes the first allocation, the data decides the rest.
    const auto declared = checked::mul(static_cast<uint64_t>(std::max<sf_count_t>(info.frames, 0)), channels);
    if (!declared || *declared > kMaxSamples) return Error::OutOfMemory;

    return catchOutOfMemory([&]() -> Result<DecodedSound> {
        DecodedSound sound;
        sound.channels = static_cast<uint32_t>(channels);
        sound.rate = static_cast<uint32_t>(info.samplerate);
        // A header that declares a million samples in a 1,000-byte input reserves only 1,000.
        // Compressed data may hold more samples than bytes, and then the vector grows.
        sound.samples.reserve(static_cast<size_t>(std::min<uint64_t>(*declared, bytes.size())));
        std::vector<float> scratch;
        if (floating) scratch.resize(static_cast<size_t>(kChunkFrames * channels));
        for (;;) {
            const size_t used = sound.samples.size();
            // Grows by a full chunk, then cuts back to what was read: 100 stereo frames leave 200
            // new samples. The count is in frames, so it is multiplied by the channels.
            sound.samples.resize(used + static_cast<size_t>(kChunkFrames * channels));
            const sf_count_t got = floating ? readFloatFrames(file.get(), sound.samples.data() + used, kChunkFrames, scratch)
                                            : sf_readf_short(file.get(), sound.samples.data() + used, kChunkFrames);
            sound.samples.resize(used + (got > 0 ? static_cast<size_t>(got) * channels : 0));
            // Tested after each chunk, as the data may yield more than the header declared.
            if (sound.samples.size() > kMaxSamples) return Error::OutOfMemory;
            // The end of the data and a read error both stop the loop, and the samples decoded so
            // far are kept. A file without frames gives an empty sound, not an error.
            if (got <= 0) break;
        }
        sound.samples.shrink_to_fit();
        return sound;
    });
}

} // namespace qm::sound
