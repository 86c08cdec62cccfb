/*
 * Decodes WAV and MP3 data held in memory and compares channels, rate and 16-bit samples with what
 * was encoded. WAV results must match sample for sample, while MP3, being lossy, is judged by
 * frame count and by signal-to-noise ratio. Damaged input falls into two groups: sounds cut short
 * keep the frames that are present, and headers that make no sense or name too many channels give
 * an error. The inputs are built by the fixture writers or spelled out as bytes, so no sound files
 * are needed.
 */
#include "loaders/sound/sound_decode.h"

#include "fixtures/bytes.h"
#include "fixtures/sound_writer.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace qm {
namespace {

using fixtures::WavFormat;

using media_testing::bytesOf;

struct PcmCase {
    const char* name;
    std::vector<uint8_t> file;
    uint32_t channels;
    uint32_t rate;
    // Expected output after widening to 16 bits, with the channels interleaved.
    std::vector<int16_t> samples;
};

TEST(SoundDecode, WavPcmGivesTheStoredSamples)
{
    const std::vector<int16_t> mono16 = {0, 1, -1, 32767, -32768, 1234};
    const std::vector<int16_t> stereo16 = {100, -100, 200, -200, 32767, -32768};
    // Each byte b becomes (b - 128) * 256, so 0 gives -32768, 127 gives -256 and 255 gives 32512,
    // a little short of full scale.
    const std::vector<uint8_t> mono8 = {0, 128, 255, 1, 127};
    const std::vector<uint8_t> stereo8 = {128, 0, 255, 64};
    const PcmCase cases[] = {
        {"mono 16-bit", fixtures::wavPcm16(1, 22050, mono16), 1, 22050, mono16},
        {"stereo 16-bit", fixtures::wavPcm16(2, 44100, stereo16), 2, 44100, stereo16},
        // Unsigned 8-bit samples widen to 16 bits around 128.
        {"mono 8-bit", fixtures::wavPcm8(1, 11025, mono8), 1, 11025, {-32768, 0, 32512, -32512, -256}},
        {"stereo 8-bit", fixtures::wavPcm8(2, 8000, stereo8), 2, 8000, {0, -32768, 32512, -16384}},
        {"no frames", fixtures::wavPcm16(2, 22050, {}), 2, 22050, {}},
    };
    for (const PcmCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = sound::decode(c.file);
        ASSERT_TRUE(sound.ok()) << errorName(sound.error());
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->rate, c.rate);
        EXPECT_EQ(sound->samples, c.samples);
        // count() covers the samples of both channels, frames() one per channel set: the six
        // stereo values make three frames.
        EXPECT_EQ(sound->count(), c.samples.size());
        EXPECT_EQ(sound->frames(), c.samples.size() / c.channels);
    }
}

TEST(SoundDecode, FloatWavSaturatesBeyondFullScale)
{
    const float nan = std::nanf("");
    // Values scale by 32768, so 0.5 becomes 16384. 1.0 would be 32768, one more than int16_t
    // holds, and is clamped to 32767, while -1.0 fits exactly. NaN has no order to clamp by and
    // must come out as 0.
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -2.0f, 1e30f, nan};
    const auto sound = sound::decode(fixtures::wavFloat(1, 22050, samples));
    ASSERT_TRUE(sound.ok()) << errorName(sound.error());
    EXPECT_EQ(sound->samples, (std::vector<int16_t>{0, 16384, -16384, 32767, -32768, 32767, -32768, 32767, 0}));
}

TEST(SoundDecode, WavWithShortDataKeepsTheFramesThatArePresent)
{
    // Only 10 bytes of samples exist. One claim is moderately too long, the other close to the
    // 32-bit limit, where adding a header size to it could wrap.
    for (const uint32_t claimed : {1000u, 0xfffffff0u}) {
        SCOPED_TRACE(claimed);
        std::vector<uint8_t> file = fixtures::wavPcm16(1, 22050, std::vector<int16_t>{5, 6, 7, 8, 9});
        // Offset 40 follows from the layout: 12 bytes of RIFF head, 24 of fmt chunk, then the
        // 4-byte data tag.
        std::memcpy(file.data() + 40, &claimed, 4);  // the data chunk's length
        const auto sound = sound::decode(file);
        ASSERT_TRUE(sound.ok()) << errorName(sound.error());
        EXPECT_EQ(sound->samples, (std::vector<int16_t>{5, 6, 7, 8, 9}));
    }
}

struct ErrorCase {
    const char* name;
    std::vector<uint8_t> file;
    Error error;
};

// Copies as many bytes as the view holds, zero bytes included, and adds no terminator.
std::vector<uint8_t> textBytes(std::string_view text)
{
    const auto bytes = bytesOf(text);
    return {bytes.begin(), bytes.end()};
}

TEST(SoundDecode, DamagedSoundsGiveTheirErrors)
{
    // Sample data for the cases whose fault lies in the format fields, so that missing data can't
    // be the cause of the error. Three and six channels are real but unsupported layouts with an
    // error of their own, whereas zero channels counts as BadAudio.
    const std::vector<uint8_t> fourFrames(16, 0);
    const ErrorCase cases[] = {
        {"empty", {}, Error::BadAudio},
        {"three bytes", textBytes("RIF"), Error::BadAudio},
        {"RIFF alone", textBytes("RIFF"), Error::BadAudio},
        {"RIFF and junk", textBytes("RIFF\x10\0\0\0junkjunkjunkjunk"), Error::BadAudio},
        {"RIFF of another kind", textBytes("RIFF\x0c\0\0\0AVI LIST\0\0\0\0"), Error::BadAudio},
        {"plain text", textBytes("this is no sound at all, just a line of text\n"), Error::BadAudio},
        {"zero bytes", std::vector<uint8_t>(4096, 0), Error::BadAudio},
        {"six channels", fixtures::wavFile({1, 6, 22050, 16}, std::vector<uint8_t>(24, 0)), Error::UnsupportedChannels},
        {"three channels", fixtures::wavFile({1, 3, 22050, 16}, std::vector<uint8_t>(12, 0)), Error::UnsupportedChannels},
        {"no channels", fixtures::wavFile({1, 0, 22050, 16}, fourFrames), Error::BadAudio},
        {"rate zero", fixtures::wavFile({1, 1, 0, 16}, fourFrames), Error::BadAudio},
        {"unknown encoding", fixtures::wavFile({0x7777, 1, 22050, 16}, fourFrames), Error::BadAudio},
        {"no fmt chunk", textBytes(std::string_view("RIFF\x0c\0\0\0WAVEdata\0\0\0\0", 20)), Error::BadAudio},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = sound::decode(c.file);
        ASSERT_FALSE(sound.ok());
        EXPECT_EQ(sound.error(), c.error) << errorName(sound.error());
    }
}

// How closely a lossy decode follows the original: the ratio of signal to
// error power in decibels, over the frames both hold.
double snrDecibels(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded)
{
    // Only the common length is compared, so a decode of the wrong length is not noticed here;
    // callers check the frame count separately.
    const size_t n = std::min(original.size(), decoded.size());
    double signal = 0, noise = 0;
    for (size_t i = 0; i < n; ++i) {
        signal += double(original[i]) * original[i];
        const double e = double(original[i]) - decoded[i];
        noise += e * e;
    }
    // The floor of 1.0 keeps the quotient finite when both signals are identical. A ratio of 100
    // in power gives 20 dB.
    return 10.0 * std::log10(signal / std::max(noise, 1.0));
}

struct Mp3Case {
    uint16_t channels;
    uint32_t rate;
    uint32_t frames;
};

// The LAME/Xing frame records the encoder's delay and padding and the decoder
// trims both (gapless decoding), so a stream decodes to exactly the frames
// that were encoded: the frame count's tolerance is zero.
TEST(SoundDecode, Mp3DecodesToTheEncodedFramesAndTone)
{
    // The third case encodes a single frame, far less than the 1152 that one MPEG-1 Layer III
    // frame holds, so nearly all of its decoded output is padding to be trimmed.
    const Mp3Case cases[] = {{1, 22050, 4410}, {2, 44100, 10000}, {1, 44100, 1}, {2, 32000, 3000}, {2, 11025, 2000}};
    for (const Mp3Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels at " << c.rate);
        const auto pcm = fixtures::tone(c.frames, c.channels, c.rate, 440.0, 12000.0);
        const auto mp3 = fixtures::mp3Encode(c.channels, c.rate, pcm);
        ASSERT_TRUE(mp3.ok());
        const auto sound = sound::decode(*mp3);
        ASSERT_TRUE(sound.ok()) << errorName(sound.error());
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->rate, c.rate);
        EXPECT_EQ(sound->frames(), c.frames);
        // Leaves out the one-frame case, which is too short for a meaningful ratio. Since samples
        // are compared index by index, a delay left at the start would also spoil the result.
        if (c.frames > 1000) {
            EXPECT_GT(snrDecibels(pcm, sound->samples), 20.0);
        }
    }
}

// The length of an MPEG-1 Layer III frame from its 4-byte header.
size_t mpeg1Layer3FrameLength(const uint8_t* header)
{
    // Bit rates in kbit/s, indexed by the upper four bits of the third header byte. The zeros at
    // both ends stand for indexes without a fixed rate.
    static const int kBitRates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    // Index 3 is reserved. The caller must pass a header with a real rate, because this value
    // becomes the divisor.
    static const int kSampleRates[] = {44100, 48000, 32000, 0};
    const int bitrate = kBitRates[header[2] >> 4];
    const int rate = kSampleRates[(header[2] >> 2) & 3];
    const int padding = (header[2] >> 1) & 1;
    // A frame holds 1152 samples, or 144 bytes per bit-per-sample, times 1000 for kbit. At 128
    // kbit/s and 44100 Hz the division gives 417 after rounding down, and 418 with the padding
    // byte.
    return static_cast<size_t>(144000 * bitrate / rate + padding);
}

// Without the LAME/Xing frame nothing tells the decoder about delay and
// padding: every decoded frame is kept, the encoder's 576 and the decoder's
// 529 frames of delay included.
TEST(SoundDecode, Mp3WithoutItsLameFrameKeepsDelayAndPadding)
{
    const uint32_t frames = 5000;
    const auto pcm = fixtures::tone(frames, 1, 44100, 440.0, 12000.0);
    const auto mp3 = fixtures::mp3Encode(1, 44100, pcm);
    ASSERT_TRUE(mp3.ok());
    // The LAME/Xing data sits in the first frame, so the rest of the stream starts one frame
    // length in. This relies on the encoder's output opening directly with a frame header.
    const size_t first = mpeg1Layer3FrameLength(mp3->data());
    ASSERT_LT(first, mp3->size());
    const std::vector<uint8_t> bare(mp3->begin() + static_cast<std::ptrdiff_t>(first), mp3->end());
    const auto sound = sound::decode(bare);
    ASSERT_TRUE(sound.ok()) << errorName(sound.error());
    // The two bounds are 6105 and 7257, a span of 1152, so exactly one multiple of 1152 fits:
    // 6912, which is six MPEG frames.
    EXPECT_EQ(sound->frames() % 1152, 0u);
    EXPECT_GE(sound->frames(), frames + 576 + 529);
    EXPECT_LT(sound->frames(), frames + 576 + 529 + 1152);
}

TEST(SoundDecode, CutOffMp3KeepsTheFramesBeforeTheCut)
{
    const uint32_t frames = 20000;
    const auto pcm = fixtures::tone(frames, 2, 44100, 440.0, 12000.0);
    const auto mp3 = fixtures::mp3Encode(2, 44100, pcm);
    ASSERT_TRUE(mp3.ok());
    // Half the bytes, wherever that falls, so the last MPEG frame may be incomplete.
    const std::vector<uint8_t> half(mp3->begin(), mp3->begin() + static_cast<std::ptrdiff_t>(mp3->size() / 2));
    const auto sound = sound::decode(half);
    ASSERT_TRUE(sound.ok()) << errorName(sound.error());
    EXPECT_EQ(sound->channels, 2u);
    // Half the stream should give roughly 10000 frames. The bounds of 5000 and 15000 leave room
    // for uneven frame sizes and the delay.
    EXPECT_GT(sound->frames(), frames / 4);
    EXPECT_LT(sound->frames(), frames * 3 / 4);
    EXPECT_EQ(sound->count() % 2, 0u);
}

} // namespace
} // namespace qm
