#include "platform/png_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::png {
namespace {

static_assert(std::endian::native == std::endian::little, "the bit writer stores 64-bit words little-endian");

// Each block gets its own codes, so that a flat sky and a noisy ground do not
// share one; the table headers cost a few hundred bytes a block.
constexpr size_t kBlockBytes = size_t{1} << 17;
constexpr size_t kDistance = 4;       // one RGBA pixel back
constexpr size_t kRunProbe = 16;      // a run starts where this many bytes repeat
constexpr size_t kProbeStride = 8;    // literals between two probes
constexpr size_t kLongestMatch = 258;
constexpr size_t kLitLenSymbols = 286;
constexpr size_t kEndOfBlock = 256;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxLengthCodeBits = 7;

constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

uint64_t load64(const uint8_t* at)
{
    uint64_t v;
    std::memcpy(&v, at, 8);
    return v;
}

void store64(uint8_t* at, uint64_t v) { std::memcpy(at, &v, 8); }

// The deflate length symbol (257 ..) and its extra bits for each match length.
struct LengthCode {
    uint16_t symbol = 0;
    uint8_t extraBits = 0;
    uint8_t extraValue = 0;
};

constexpr std::array<LengthCode, kLongestMatch + 1> makeLengthCodes()
{
    constexpr uint16_t bases[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr uint8_t extras[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthCode, kLongestMatch + 1> table{};
    for (size_t length = 3; length <= kLongestMatch; ++length) {
        size_t code = 28;
        while (bases[code] > length) --code;
        table[length] = {static_cast<uint16_t>(257 + code), extras[code],
                         static_cast<uint8_t>(length - bases[code])};
    }
    return table;
}

constexpr std::array<LengthCode, kLongestMatch + 1> kLengthCodes = makeLengthCodes();

// Huffman code lengths for `freq`, none longer than `limit`. Counts are
// halved until the tree fits, which keeps every used symbol. At least two
// symbols get a code, so that every inflater takes the code as complete.
void buildLengths(std::span<uint32_t> freq, int limit, std::span<uint8_t> lengths)
{
    std::fill(lengths.begin(), lengths.end(), uint8_t{0});
    size_t used = 0;
    for (const uint32_t f : freq) used += f != 0 ? 1 : 0;
    if (used < 2) {
        // One symbol (or none): two codes of one bit.
        size_t first = freq.size();
        for (size_t s = 0; s < freq.size(); ++s)
            if (freq[s] != 0) first = s;
        if (first == freq.size()) first = 0;
        lengths[first] = 1;
        lengths[first == 0 ? 1 : 0] = 1;
        return;
    }
    struct Node {
        uint64_t weight;
        uint32_t symbolOrLeft;  // a leaf's symbol, an inner node's first child
        uint32_t right;
    };
    std::array<Node, 2 * kLitLenSymbols> nodes{};
    std::array<uint8_t, 2 * kLitLenSymbols> depth{};
    std::vector<uint32_t> counts(freq.begin(), freq.end());
    for (;;) {
        size_t leaves = 0;
        for (uint32_t s = 0; s < counts.size(); ++s)
            if (counts[s] != 0) nodes[leaves++] = {counts[s], s, 0};
        std::sort(nodes.begin(), nodes.begin() + static_cast<ptrdiff_t>(leaves),
                  [](const Node& a, const Node& b) { return a.weight < b.weight; });
        // Two queues: the sorted leaves and the inner nodes, which come out in order.
        size_t leaf = 0;
        size_t inner = leaves;
        size_t next = leaves;
        const auto takeSmallest = [&]() -> size_t {
            if (leaf < leaves && (inner == next || nodes[leaf].weight <= nodes[inner].weight)) return leaf++;
            return inner++;
        };
        while (next < 2 * leaves - 1) {
            const size_t a = takeSmallest();
            const size_t b = takeSmallest();
            nodes[next] = {nodes[a].weight + nodes[b].weight, static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
            ++next;
        }
        // Children sit below their parents, so one pass from the root gives every depth.
        depth[next - 1] = 0;
        int deepest = 0;
        for (size_t k = next - 1; k >= leaves; --k) {
            const uint8_t d = static_cast<uint8_t>(depth[k] + 1);
            depth[nodes[k].symbolOrLeft] = d;
            depth[nodes[k].right] = d;
            deepest = std::max<int>(deepest, d);
        }
        if (deepest <= limit) {
            for (size_t k = 0; k < leaves; ++k) lengths[nodes[k].symbolOrLeft] = depth[k];
            return;
        }
        for (uint32_t& c : counts)
            if (c != 0) c = (c >> 1) | 1;
    }
}

// Canonical codes for the lengths, bit-reversed for the LSB-first stream.
template <size_t N>
void makeCodes(const std::array<uint8_t, N>& lengths, std::array<uint16_t, N>& codes)
{
    std::array<uint16_t, kMaxCodeBits + 2> count{};
    for (const uint8_t l : lengths) ++count[l];
    count[0] = 0;
    std::array<uint16_t, kMaxCodeBits + 2> next{};
    uint16_t code = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        code = static_cast<uint16_t>((code + count[bits - 1]) << 1);
        next[bits] = code;
    }
    for (size_t s = 0; s < N; ++s) {
        const int l = lengths[s];
        if (l == 0) {
            codes[s] = 0;
            continue;
        }
        uint32_t c = next[l]++;
        uint32_t reversed = 0;
        for (int k = 0; k < l; ++k, c >>= 1) reversed = (reversed << 1) | (c & 1);
        codes[s] = static_cast<uint16_t>(reversed);
    }
}

// Bits into a buffer with at least 8 bytes of room past anything written:
// whole 64-bit words are stored and the pointer moves by the full bytes.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : out_(out) {}

    // At most 56 bits between two flushes.
    void put(uint64_t value, unsigned count)
    {
        bits_ |= value << count_;
        count_ += count;
    }
    void flush()
    {
        store64(out_, bits_);
        out_ += count_ >> 3;
        bits_ >>= count_ & ~7u;
        count_ &= 7;
    }
    // Pads the last byte with zero bits; the end of the written bytes.
    uint8_t* finish()
    {
        flush();
        if (count_ != 0) {
            *out_++ = static_cast<uint8_t>(bits_);
            bits_ = 0;
            count_ = 0;
        }
        return out_;
    }

private:
    uint8_t* out_;
    uint64_t bits_ = 0;
    unsigned count_ = 0;
};

struct Match {
    uint32_t at;  // from the block's start
    uint32_t length;
};

// Finds the runs of one block and counts its symbols. A run is probed every
// few bytes: 16 bytes that equal the 4 before them start a match, which then
// grows 8 bytes at a time.
void scanBlock(const uint8_t* data, size_t start, size_t end, std::vector<Match>& matches,
               std::array<uint32_t, kLitLenSymbols>& freq)
{
    // One table per byte between two probes: the same channel of the next
    // pixel, often the same residual, never waits on the counter it just raised.
    std::array<std::array<uint32_t, 256>, kProbeStride> literal{};
    size_t at = start;
    while (at < end) {
        if (at >= kDistance && end - at >= kRunProbe && load64(data + at) == load64(data + at - kDistance) &&
            load64(data + at + 8) == load64(data + at + 8 - kDistance)) {
            const size_t limit = std::min(end - at, kLongestMatch);
            size_t length = kRunProbe;
            for (;;) {
                if (limit - length < 8) {
                    while (length < limit && data[at + length] == data[at + length - kDistance]) ++length;
                    break;
                }
                const uint64_t differ = load64(data + at + length) ^ load64(data + at + length - kDistance);
                if (differ != 0) {
                    length += static_cast<size_t>(std::countr_zero(differ)) / 8;
                    break;
                }
                length += 8;
            }
            matches.push_back({static_cast<uint32_t>(at - start), static_cast<uint32_t>(length)});
            ++freq[kLengthCodes[length].symbol];
            at += length;
            continue;
        }
        if (end - at >= kProbeStride) {
            for (size_t k = 0; k < kProbeStride; ++k) ++literal[k][data[at + k]];
            at += kProbeStride;
        } else {
            for (; at < end; ++at) ++literal[0][data[at]];
        }
    }
    for (size_t b = 0; b < 256; ++b)
        for (size_t k = 0; k < kProbeStride; ++k) freq[b] += literal[k][b];
    freq[kEndOfBlock] = 1;
}

// The block's code tables: lengths sent in the header and the codes for the data.
struct BlockCodes {
    std::array<uint8_t, kLitLenSymbols> lengths{};
    std::array<uint16_t, kLitLenSymbols> codes{};
};

// The dynamic block header. Distance codes: only 4 is used, with the
// distance-1 symbol beside it so that the distance code is complete.
void writeHeader(BitWriter& out, const BlockCodes& litLen, bool last)
{
    size_t litLenCount = kLitLenSymbols;
    while (litLenCount > 257 && litLen.lengths[litLenCount - 1] == 0) --litLenCount;
    constexpr size_t kDistanceCount = 4;
    std::array<uint8_t, kLitLenSymbols + kDistanceCount> sequence{};
    std::copy_n(litLen.lengths.begin(), litLenCount, sequence.begin());
    const std::array<uint8_t, kDistanceCount> distanceLengths = {1, 0, 0, 1};
    std::copy(distanceLengths.begin(), distanceLengths.end(), sequence.begin() + static_cast<ptrdiff_t>(litLenCount));
    const size_t total = litLenCount + kDistanceCount;

    // The lengths run-coded: 16 repeats the last length, 17 and 18 are runs of zeros.
    struct Step {
        uint8_t symbol, extraBits, extraValue;
    };
    std::array<Step, kLitLenSymbols + kDistanceCount> steps{};
    size_t stepCount = 0;
    for (size_t i = 0; i < total;) {
        const uint8_t value = sequence[i];
        size_t run = 1;
        while (i + run < total && sequence[i + run] == value) ++run;
        i += run;
        if (value == 0) {
            while (run >= 11) {
                const size_t r = std::min<size_t>(run, 138);
                steps[stepCount++] = {18, 7, static_cast<uint8_t>(r - 11)};
                run -= r;
            }
            if (run >= 3) {
                steps[stepCount++] = {17, 3, static_cast<uint8_t>(run - 3)};
                run = 0;
            }
        } else {
            steps[stepCount++] = {value, 0, 0};
            --run;
            while (run >= 3) {
                const size_t r = std::min<size_t>(run, 6);
                steps[stepCount++] = {16, 2, static_cast<uint8_t>(r - 3)};
                run -= r;
            }
        }
        for (; run > 0; --run) steps[stepCount++] = {value, 0, 0};
    }
    std::array<uint32_t, 19> freq{};
    for (size_t k = 0; k < stepCount; ++k) ++freq[steps[k].symbol];
    std::array<uint8_t, 19> lengths{};
    buildLengths(freq, kMaxLengthCodeBits, lengths);
    std::array<uint16_t, 19> codes{};
    makeCodes(lengths, codes);
    size_t lengthCount = 19;
    while (lengthCount > 4 && lengths[kCodeLengthOrder[lengthCount - 1]] == 0) --lengthCount;

    out.put(last ? 1 : 0, 1);
    out.put(2, 2);  // dynamic Huffman codes
    out.put(litLenCount - 257, 5);
    out.put(kDistanceCount - 1, 5);
    out.put(lengthCount - 4, 4);
    out.flush();
    for (size_t k = 0; k < lengthCount; ++k) {
        out.put(lengths[kCodeLengthOrder[k]], 3);
        out.flush();
    }
    for (size_t k = 0; k < stepCount; ++k) {
        const Step& step = steps[k];
        out.put(codes[step.symbol], lengths[step.symbol]);
        out.put(step.extraValue, step.extraBits);
        out.flush();
    }
}

void writeBlock(BitWriter& out, const uint8_t* data, size_t size, const std::vector<Match>& matches,
                std::array<uint32_t, kLitLenSymbols>& freq, bool last)
{
    BlockCodes litLen;
    buildLengths(freq, kMaxCodeBits, litLen.lengths);
    makeCodes(litLen.lengths, litLen.codes);
    writeHeader(out, litLen, last);

    // Each literal as code | length << 16; each match length as its code, extra
    // bits and the one-bit distance code (1, for distance 4) with its bit count.
    std::array<uint32_t, 256> literal{};
    for (size_t b = 0; b < 256; ++b) literal[b] = litLen.codes[b] | uint32_t{litLen.lengths[b]} << 16;
    const auto writeLiterals = [&](const uint8_t* from, size_t count) {
        for (; count >= 3; count -= 3, from += 3) {
            const uint32_t a = literal[from[0]];
            const uint32_t b = literal[from[1]];
            const uint32_t c = literal[from[2]];
            out.put(a & 0xFFFF, a >> 16);
            out.put(b & 0xFFFF, b >> 16);
            out.put(c & 0xFFFF, c >> 16);
            out.flush();
        }
        for (; count > 0; --count, ++from) {
            const uint32_t a = literal[*from];
            out.put(a & 0xFFFF, a >> 16);
        }
        out.flush();
    };
    size_t at = 0;
    for (const Match& match : matches) {
        writeLiterals(data + at, match.at - at);
        const LengthCode& length = kLengthCodes[match.length];
        const unsigned codeBits = litLen.lengths[length.symbol];
        out.put(litLen.codes[length.symbol], codeBits);
        out.put(length.extraValue, length.extraBits);
        out.put(1, 1);
        out.flush();
        at = match.at + match.length;
    }
    writeLiterals(data + at, size - at);
    out.put(litLen.codes[kEndOfBlock], litLen.lengths[kEndOfBlock]);
    out.flush();
}

// Adler-32 as RFC 1950 defines it. The two sums are reduced modulo 65521
// once per 5,536 bytes, the most that cannot overflow 32 bits.
uint32_t adler32Of(std::span<const uint8_t> bytes)
{
    constexpr uint32_t kModulus = 65521;
    constexpr size_t kRun = 5536;
    uint64_t a = 1;
    uint64_t b = 0;
    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        size_t run = std::min(left, kRun);
        left -= run;
#if defined(__SSE2__)
        // Sixteen bytes a step: the plain sum, and the sum weighted 16 .. 1
        // by how many of the step's bytes still follow each one.
        const size_t steps = run / 16;
        if (steps > 0) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i weightsHigh = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
            const __m128i weightsLow = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
            __m128i sums = zero;      // of the bytes so far
            __m128i earlier = zero;   // of `sums` before each step
            __m128i weighted = zero;
            for (size_t k = 0; k < steps; ++k, at += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                earlier = _mm_add_epi32(earlier, sums);
                sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsHigh));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsLow));
            }
            alignas(16) std::array<uint32_t, 4> s{};
            alignas(16) std::array<uint32_t, 4> e{};
            alignas(16) std::array<uint32_t, 4> w{};
            _mm_store_si128(reinterpret_cast<__m128i*>(s.data()), sums);
            _mm_store_si128(reinterpret_cast<__m128i*>(e.data()), earlier);
            _mm_store_si128(reinterpret_cast<__m128i*>(w.data()), weighted);
            const uint64_t sum = uint64_t{s[0]} + s[1] + s[2] + s[3];
            const uint64_t before = uint64_t{e[0]} + e[1] + e[2] + e[3];
            const uint64_t weightedSum = uint64_t{w[0]} + w[1] + w[2] + w[3];
            b += a * 16 * steps + 16 * before + weightedSum;
            a += sum;
            run -= steps * 16;
        }
#endif
        for (; run > 0; --run, ++at) {
            a += *at;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return static_cast<uint32_t>(b << 16 | a);
}

} // namespace

Result<Compressed> compressRows(std::span<const uint8_t> bytes)
{
    const size_t blocks = std::max<size_t>(1, (bytes.size() + kBlockBytes - 1) / kBlockBytes);
    // No code is longer than 15 bits and a match never costs more than the
    // literals it stands for; a block header takes under 400 bytes.
    if (bytes.size() > (SIZE_MAX - 64) / 2 - blocks * 512) return Error::Overflow;
    const size_t bound = 2 + bytes.size() * 2 + blocks * 512 + 4 + 16;
    Compressed out;
    out.bytes.reset(new (std::nothrow) uint8_t[bound]);
    if (!out.bytes) return Error::OutOfMemory;
    uint8_t* at = out.bytes.get();
    // CMF 0x78 (deflate, 32 KiB window), FLG 0x01 (fastest compressor; 0x7801 is a multiple of 31).
    at[0] = 0x78;
    at[1] = 0x01;
    BitWriter writer(at + 2);
    // A match covers at least kRunProbe bytes, so the list never grows past this.
    std::vector<Match> matches;
    QM_TRY(catchOutOfMemory([&] {
        matches.reserve(kBlockBytes / kRunProbe + 1);
        return success();
    }));
    for (size_t start = 0; start < bytes.size() || start == 0; start += kBlockBytes) {
        const size_t end = std::min(bytes.size(), start + kBlockBytes);
        matches.clear();
        std::array<uint32_t, kLitLenSymbols> freq{};
        scanBlock(bytes.data(), start, end, matches, freq);
        writeBlock(writer, bytes.data() + start, end - start, matches, freq, end == bytes.size());
        if (end == bytes.size()) break;
    }
    at = writer.finish();
    const uint32_t adler = adler32Of(bytes);
    at[0] = static_cast<uint8_t>(adler >> 24);
    at[1] = static_cast<uint8_t>(adler >> 16);
    at[2] = static_cast<uint8_t>(adler >> 8);
    at[3] = static_cast<uint8_t>(adler);
    out.size = static_cast<size_t>(at + 4 - out.bytes.get());
    return out;
}

} // namespace qm::png
