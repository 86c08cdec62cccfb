/*
 * Turns the mesh, animation and bone frame files into one Model, and splits effect descriptions
 * into names and a blend kind. parseMesh walks the chunks and readChunk hands each to a reader,
 * which copies its list and in the same pass notes the largest index met in PartReferences. Only
 * after the last chunk does checkPart hold those figures against the final list sizes. decode runs
 * the mesh first, then the animations, then the bone frames, since the last step is checked
 * against the joints and frame ranges the first two have set.
 */
#include "loaders/graphics/model.h"

#include "loaders/store/read_le.h"
#include "platform/checked.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
// The target attribute enables AVX2 for the single functions that carry it, so the rest still
// builds for the baseline processor. Functions so marked may run only after useAvx2() has answered
// true; elsewhere they would stop on an illegal instruction.
#define QM_MODEL_AVX2 1
#define QM_MODEL_AVX2_TARGET __attribute__((target("avx2")))
#endif

namespace qm::model {
namespace {

// Packed records of little-endian words are copied into their lists whole.
static_assert(std::endian::native == std::endian::little);
// The readers copy records with memcpy and address them by fixed strides (8, 12, 20, 24, 48
// bytes), so a new member or padding in one of these types would shift the records after the
// first.
static_assert(sizeof(ModelInfluence) == 8 && sizeof(std::array<uint32_t, 3>) == 12);
static_assert(sizeof(ModelJoint) == 12 && sizeof(ModelWeight) == 8 && sizeof(std::array<uint32_t, 5>) == 20);
static_assert(sizeof(std::array<uint32_t, 12>) == 48 && sizeof(std::array<uint32_t, 6>) == 24);

constexpr size_t kPathCapacity = 256;

// The values are the kind words of the file's chunk heads and must not be renumbered. A kind not
// listed here is skipped by readChunk.
enum ChunkKind : uint32_t {
    kName = 0,
    kJoints = 1,
    kPart = 2,
    kPartName = 3,
    kVertices = 4,
    kInfluences = 5,
    kTriangles16 = 6,
    kWeights = 7,
    kIgnored = 8,
    kTexture = 9,
    kSecondName = 10,
    kValues = 11,
    kValue = 12,
    kMarkers = 13,
    kAngles = 14,
    kTriangles32 = 15,
};

float readF32(const uint8_t* at) { return std::bit_cast<float>(readU32(at)); }

// Cuts at the first zero byte, or takes all the bytes when there is none: "ab", 0, "c" gives "ab".
std::string untilZero(std::span<const uint8_t> bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

// Unlike untilZero, this keeps zero bytes and what follows them as part of the string.
std::string whole(std::span<const uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// What the read loops gather about a part's references as they copy its
// lists, checked once every chunk is in (a later chunk of a kind replaces the
// earlier one, and the joints may come last). Each "needed" is one past the
// largest index met, 0 for an empty list.
struct PartReferences {
    // The three counts are 64 bits wide so that the index 0xFFFFFFFF gives 0x100000000 here
    // instead of wrapping to 0 and passing the check.
    uint64_t weightsNeeded = 0;
    uint64_t jointsNeeded = 0;
    uint64_t verticesNeeded = 0;
    bool reversedRange = false;
};

// A list of packed records copied whole from the file's bytes.
template <class List>
void copyRecords(List& list, const uint8_t* from, size_t count)
{
    // With a RecordList the new elements are unset until the copy below fills them. The count has
    // to be checked against the source bytes beforehand, as recordsOf does. An empty list may have
    // a null data(), which memcpy must not be given even for 0 bytes.
    list.resize(count);
    if (count != 0) std::memcpy(list.data(), from, count * sizeof(typename List::value_type));
}

#if defined(__SSE2__)
// Unaligned loads and stores are needed because a chunk's records can start at any byte offset of
// the file.
inline __m128i load16(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

inline void store16(void* at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }

// Unsigned 32-bit lanes ordered through the signed instructions: the bias
// moves 0 to the bottom of the signed range.
inline __m128i biased32(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi32(INT32_MIN)); }

// SSE2 has no 32-bit maximum, so the comparison builds a mask that takes each lane from a where a
// is greater and from b otherwise. Both inputs must already be biased.
inline __m128i maxBiased32(__m128i a, __m128i b)
{
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}

// Takes biased lanes and returns a plain unsigned value: the second xor in biased32 undoes the
// first.
uint32_t largestBiased32(__m128i lanes)
{
    std::array<uint32_t, 4> values;
    store16(values.data(), biased32(lanes));
    return std::max({values[0], values[1], values[2], values[3]});
}
#endif

#if defined(QM_MODEL_AVX2)
// The bulk of the longest lists with 256-bit steps, for processors that have
// AVX2 (picked once at run time): each kernel does a leading whole number of
// its blocks, says how many records that was, and leaves the rest to the
// 128-bit loop. Unsigned maxima are single instructions here.
bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool useAvx2()
{
    // The processor is asked on the first call only; initialising a local static is thread-safe,
    // so concurrent loads may call this.
    static const bool avx2 = hasAvx2();
    return avx2;
}

QM_MODEL_AVX2_TARGET uint32_t largestLane32(__m256i lanes)
{
    std::array<uint32_t, 8> values;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values.data()), lanes);
    return *std::max_element(values.begin(), values.end());
}

// Handles four ranges a step and returns how many records are done, a multiple of 4. Both outputs
// are overwritten, not merged, so this has to run before the other loops; with fewer than four
// records they become 0 and false.
QM_MODEL_AVX2_TARGET size_t influencesAvx2(const uint8_t* from, uint8_t* out, size_t count, uint32_t& largest,
                                           bool& reversed)
{
    const __m256i firstLanes = _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    __m256i most = _mm256_setzero_si256();
    __m256i backwards = _mm256_setzero_si256();
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256i ranges = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8 * k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k), ranges);
        // A range runs backwards when its first is above its end, moved down beside it.
        const __m256i ends = _mm256_srli_epi64(ranges, 32);
        // A first equals or lies below its end exactly when the larger of the two is the end. The
        // range 3, 5 gives max 5 = 5, in order; 7, 5 gives 7, which differs from 5, so it is
        // marked. The odd lanes compare an end with the zero shifted in, which says nothing, and
        // firstLanes masks them out.
        const __m256i inOrder = _mm256_cmpeq_epi32(_mm256_max_epu32(ranges, ends), ends);
        backwards = _mm256_or_si256(backwards, _mm256_andnot_si256(inOrder, firstLanes));
        most = _mm256_max_epu32(most, ranges);
    }
    largest = largestLane32(most);
    reversed = _mm256_movemask_epi8(backwards) != 0;
    return k;
}

// The same block scheme for weights: joints are kept as integers in the even lanes while the
// percents in the odd lanes are multiplied, and only the joints enter the maximum.
QM_MODEL_AVX2_TARGET size_t weightsAvx2(const uint8_t* from, uint8_t* out, size_t count, uint32_t& largest)
{
    const __m256i jointLanes = _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    // The joint lanes multiply 0 by 0, giving a float whose bits are all zero, so the OR below
    // leaves the joint words unchanged.
    const __m256 scale = _mm256_setr_ps(0.0f, 0.01f, 0.0f, 0.01f, 0.0f, 0.01f, 0.0f, 0.01f);
    __m256i most = _mm256_setzero_si256();
    size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256i records = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8 * k));
        const __m256i joints = _mm256_and_si256(records, jointLanes);
        const __m256 fractions =
            _mm256_mul_ps(_mm256_castsi256_ps(_mm256_andnot_si256(jointLanes, records)), scale);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k),
                            _mm256_or_si256(joints, _mm256_castps_si256(fractions)));
        most = _mm256_max_epu32(most, joints);
    }
    largest = largestLane32(most);
    return k;
}

// Counts in corners, not triangles. A step takes 16 corners, which is five triangles and one
// corner, so the returned position may lie inside a triangle; the caller continues from it corner
// by corner.
QM_MODEL_AVX2_TARGET size_t cornersAvx2(const uint8_t* from, uint8_t* out, size_t corners, uint32_t& largest)
{
    __m256i most = _mm256_setzero_si256();
    size_t k = 0;
    for (; k + 16 <= corners; k += 16) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 2 * k));
        most = _mm256_max_epu16(most, words);
        // The low eight words fill the first 32 bytes of output and the high eight the next 32,
        // which keeps the file's order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k),
                            _mm256_cvtepu16_epi32(_mm256_castsi256_si128(words)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * k + 32),
                            _mm256_cvtepu16_epi32(_mm256_extracti128_si256(words, 1)));
    }
    std::array<uint16_t, 16> lanes;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes.data()), most);
    largest = *std::max_element(lanes.begin(), lanes.end());
    return k;
}
#endif

// Vertex records: five words, then two bytes the engine does not use.
void readVertices(RecordList<std::array<uint32_t, 5>>& list, const uint8_t* from, size_t count)
{
    // The input stride is 22 bytes and the output stride 20, so a plain block copy of the whole
    // list would not do.
    list.resize(count);
    uint8_t* out = reinterpret_cast<uint8_t*>(list.data());
    size_t k = 0;
#if defined(__SSE2__)
    // Four records (88 bytes) into 80 bytes with five stores: each store joins
    // the end of one record to the start of the next with a byte shift.
    const auto low = [](int bytes) {
        // Builds a mask that keeps the lowest `bytes` bytes of a register: low(4) is four 0xFF
        // bytes followed by twelve zeros.
        alignas(16) std::array<uint8_t, 16> mask{};
        for (int b = 0; b < bytes; ++b) mask[static_cast<size_t>(b)] = 0xFF;
        return _mm_load_si128(reinterpret_cast<const __m128i*>(mask.data()));
    };
    const __m128i low4 = low(4);
    const __m128i low8 = low(8);
    const __m128i low12 = low(12);
    for (; k + 4 <= count; k += 4) {
        // The records start at 0, 22, 44 and 66 in the input and at 0, 20, 40 and 60 in the
        // output. The second store, for example, takes bytes 16 to 19, the end of record 0, then
        // bytes 22 to 33, the start of record 1. The last load covers bytes 70 to 85 and the last
        // store ends at 80, so neither leaves the four records, even at the end of a chunk.
        const uint8_t* in = from + 22 * k;
        uint8_t* to = out + 20 * k;
        store16(to, load16(in));
        store16(to + 16, _mm_or_si128(_mm_and_si128(load16(in + 16), low4), _mm_slli_si128(load16(in + 22), 4)));
        store16(to + 32, _mm_or_si128(_mm_and_si128(load16(in + 34), low8), _mm_slli_si128(load16(in + 44), 8)));
        store16(to + 48, _mm_or_si128(_mm_and_si128(load16(in + 52), low12), _mm_slli_si128(load16(in + 66), 12)));
        store16(to + 64, load16(in + 70));
    }
#endif
    // Takes the up to three records left by the blocks of four, or the whole list without SSE2.
    for (; k < count; ++k) std::memcpy(out + 20 * k, from + 22 * k, 20);
}

// Influence ranges copied whole, with their largest end and whether any runs backwards.
void readInfluences(RecordList<ModelInfluence>& list, const uint8_t* from, size_t count, PartReferences& references)
{
    list.resize(count);
    uint8_t* out = reinterpret_cast<uint8_t*>(list.data());
    size_t k = 0;
    uint32_t largest = 0;
    bool reversed = false;
#if defined(QM_MODEL_AVX2)
    // The kernel sets k, largest and reversed; the loops below go on from k and only merge into
    // the other two, so the results of the first part are kept.
    if (useAvx2()) k = influencesAvx2(from, out, count, largest, reversed);
#endif
#if defined(__SSE2__)
    // Four running maxima, so that no step waits on the one before.
    const __m128i none = biased32(_mm_setzero_si128());
    // Each maximum starts at biased 0, the lowest value in this ordering, so unused ones cannot
    // change the result for short lists.
    __m128i most[4] = {none, none, none, none};
    __m128i backwards = _mm_setzero_si128();
    const __m128i firstLanes = _mm_setr_epi32(-1, 0, -1, 0);
    const auto step = [&](size_t record, __m128i& largestSoFar) {
        const __m128i ranges = load16(from + 8 * record);
        store16(out + 8 * record, ranges);
        const __m128i ordered = biased32(ranges);
        // Each first beside its own end, moved down into the first's lane.
        const __m128i ends = _mm_srli_epi64(ordered, 32);
        // The upper lane of each pair compares an end with the zero the shift moved in, which
        // means nothing, so firstLanes drops it.
        backwards = _mm_or_si128(backwards, _mm_and_si128(_mm_cmpgt_epi32(ordered, ends), firstLanes));
        largestSoFar = maxBiased32(largestSoFar, ordered);
    };
    // Eight records make four steps of two, each with its own maximum; the four are joined after
    // the loops.
    for (; k + 8 <= count; k += 8)
        for (size_t lane = 0; lane < 4; ++lane) step(k + 2 * lane, most[lane]);
    for (; k + 2 <= count; k += 2) step(k, most[0]);
    const __m128i most01 = maxBiased32(most[0], most[1]);
    largest = std::max(largest, largestBiased32(maxBiased32(most01, maxBiased32(most[2], most[3]))));
    reversed |= _mm_movemask_epi8(backwards) != 0;
#endif
    // With SSE2 at most one record is left here, since the steps above take two at a time.
    for (; k < count; ++k) {
        ModelInfluence range;
        std::memcpy(&range, from + 8 * k, 8);
        list[k] = range;
        reversed |= range.first > range.end;
        largest = std::max({largest, range.first, range.end});
    }
    // With no range backwards the largest value is the largest end.
    references.reversedRange = reversed;
    // An end is already one past the last weight, so no 1 is added as for joints and corners: the
    // ranges 0 to 2 and 2 to 5 need 5 weights. If a range did run backwards, checkPart refuses the
    // part whatever this figure is.
    references.weightsNeeded = largest;
}

// Corner indices widened from 16 to 32 bits: the three words of a record lie
// in a row in both lists, so they widen as one flat run.
void readTriangles16(RecordList<std::array<uint32_t, 3>>& list, const uint8_t* from, size_t count,
                     PartReferences& references)
{
    list.resize(count);
    uint8_t* out = reinterpret_cast<uint8_t*>(list.data());
    // The product cannot overflow after recordsOf has found 6 × count bytes in the chunk.
    const size_t corners = 3 * count;
    size_t k = 0;
    uint32_t largest = 0;
#if defined(QM_MODEL_AVX2)
    if (useAvx2()) k = cornersAvx2(from, out, corners, largest);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // SSE2 has only a signed 16-bit maximum. Flipping the top bit makes signed order match
    // unsigned order: 0x0001 and 0x8001 become 0x8001 and 0x0001, the second is greater, and
    // flipping it back gives 0x8001. The start value is the bias itself, which stands for 0.
    const __m128i bias = _mm_set1_epi16(INT16_MIN);
    __m128i most = bias;
    for (; k + 8 <= corners; k += 8) {
        const __m128i words = load16(from + 2 * k);
        most = _mm_max_epi16(most, _mm_xor_si128(words, bias));
        // Interleaving with zero words puts each 16-bit index in the low half of a 32-bit lane,
        // which on little-endian is the widened value.
        store16(out + 4 * k, _mm_unpacklo_epi16(words, zero));
        store16(out + 4 * k + 16, _mm_unpackhi_epi16(words, zero));
    }
    std::array<uint16_t, 8> lanes;
    store16(lanes.data(), _mm_xor_si128(most, bias));
    for (const uint16_t lane : lanes) largest = std::max<uint32_t>(largest, lane);
#endif
    for (; k < corners; ++k) {
        const uint32_t corner = readU16(from + 2 * k);
        std::memcpy(out + 4 * k, &corner, 4);
        largest = std::max(largest, corner);
    }
    // The empty list is told apart because its largest is also 0: one triangle 0, 0, 0 needs one
    // vertex, no triangles need none.
    references.verticesNeeded = count == 0 ? 0 : uint64_t{largest} + 1;
}

// Fills the same list as readTriangles16. Whichever triangle chunk comes later replaces both the
// list and verticesNeeded, so the two stay in step.
void readTriangles32(RecordList<std::array<uint32_t, 3>>& list, const uint8_t* from, size_t count,
                     PartReferences& references)
{
    copyRecords(list, from, count);
    uint32_t largest = 0;
    for (size_t k = 0; k < 3 * count; ++k) largest = std::max(largest, readU32(from + 4 * k));
    references.verticesNeeded = count == 0 ? 0 : uint64_t{largest} + 1;
}

// Weights: the joint word as it lies, the percent scaled to a fraction.
void readWeights(RecordList<ModelWeight>& list, const uint8_t* from, size_t count, PartReferences& references)
{
    list.resize(count);
    uint8_t* out = reinterpret_cast<uint8_t*>(list.data());
    size_t k = 0;
    uint32_t largest = 0;
#if defined(QM_MODEL_AVX2)
    if (useAvx2()) k = weightsAvx2(from, out, count, largest);
#endif
#if defined(__SSE2__)
    // Two records a step; the joint lanes are masked out of the product, so
    // their bits never pass through the float unit.
    const __m128i jointLanes = _mm_setr_epi32(-1, 0, -1, 0);
    // As in the AVX2 kernel, the zero factors keep the joint lanes at zero bits for the OR. A
    // record of joint 3 and percent 50 comes out as joint 3 and about 0.5.
    const __m128 scale = _mm_setr_ps(0.0f, 0.01f, 0.0f, 0.01f);
    // Four running maxima, so that no step waits on the one before.
    const __m128i none = biased32(_mm_setzero_si128());
    __m128i most[4] = {none, none, none, none};
    const auto step = [&](size_t record, __m128i& largestSoFar) {
        const __m128i records = load16(from + 8 * record);
        const __m128i joints = _mm_and_si128(records, jointLanes);
        const __m128 fractions = _mm_mul_ps(_mm_castsi128_ps(_mm_andnot_si128(jointLanes, records)), scale);
        store16(out + 8 * record, _mm_or_si128(joints, _mm_castps_si128(fractions)));
        largestSoFar = maxBiased32(largestSoFar, biased32(joints));
    };
    // The joining of these maxima with the kernel's result works as in readInfluences.
    for (; k + 8 <= count; k += 8)
        for (size_t lane = 0; lane < 4; ++lane) step(k + 2 * lane, most[lane]);
    for (; k + 2 <= count; k += 2) step(k, most[0]);
    const __m128i most01 = maxBiased32(most[0], most[1]);
    largest = std::max(largest, largestBiased32(maxBiased32(most01, maxBiased32(most[2], most[3]))));
#endif
    for (; k < count; ++k) {
        ModelWeight weight;
        // Copied through a local because the source may be unaligned for a ModelWeight.
        std::memcpy(&weight, from + 8 * k, 8);
        weight.weight *= 0.01f;
        list[k] = weight;
        largest = std::max(largest, weight.joint);
    }
    // Covers the whole list, so a weight that no influence range uses must still name an existing
    // joint.
    references.jointsNeeded = count == 0 ? 0 : uint64_t{largest} + 1;
}

// A chunk's data (behind its 8-byte head) and where it may be read.
struct Chunk {
    uint32_t kind;
    std::span<const uint8_t> data;

    // A chunk needs `minimum` bytes in all, head included.
    bool atLeast(size_t minimum) const { return data.size() + 8 >= minimum; }
};

// The n bytes of a string chunk.
Result<std::span<const uint8_t>> stringOf(const Chunk& chunk)
{
    // 12 bytes are the 8-byte head and the length word. Having them also means data.size() - 4
    // below cannot wrap around.
    if (!chunk.atLeast(12)) return Error::Truncated;
    const uint64_t length = readU32(chunk.data.data());
    // Bytes behind the string are allowed and ignored: with 12 bytes of data a length of 8 or less
    // passes and 9 is refused.
    if (length > chunk.data.size() - 4) return Error::Truncated;
    return chunk.data.subspan(4, static_cast<size_t>(length));
}

// The records of a counted chunk: count × record bytes after the count.
Result<std::span<const uint8_t>> recordsOf(const Chunk& chunk, size_t recordSize, uint32_t& count)
{
    if (!chunk.atLeast(12)) return Error::Truncated;
    count = readU32(chunk.data.data());
    // The product is taken in 64 bits, where a 32-bit count times these small record sizes cannot
    // overflow. A count that passes is therefore bounded by the chunk's real size, which keeps the
    // later resize or reserve in proportion to the file.
    if (uint64_t{count} * recordSize > chunk.data.size() - 4) return Error::Truncated;
    // Returns all bytes behind the count, not just count × recordSize; readMarkers relies on this,
    // as its records vary in length.
    return chunk.data.subspan(4);
}

template <size_t N>
std::array<uint32_t, N> words(const uint8_t* at)
{
    std::array<uint32_t, N> out;
    for (size_t k = 0; k < N; ++k) out[k] = readU32(at + 4 * k);
    return out;
}

// A marker is a length word, a name of that length and seven words, so 32 bytes is the size with
// an empty name. recordsOf uses it as a lower bound for the count, and each marker is then checked
// by its real length.
Result<std::vector<ModelMarker>> readMarkers(const Chunk& chunk)
{
    uint32_t count = 0;
    QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 32, count));
    std::vector<ModelMarker> markers;
    markers.reserve(count);
    size_t at = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (records.size() - at < 4) return Error::Truncated;
        const uint64_t length = readU32(records.data() + at);
        at += 4;
        // The order matters: only once the name is known to fit can the length be subtracted
        // without wrapping. The 28 bytes are the seven words after the name.
        if (length > records.size() - at || records.size() - at - length < 28) return Error::Truncated;
        ModelMarker marker;
        marker.name = untilZero(records.subspan(at, static_cast<size_t>(length)));
        at += static_cast<size_t>(length);
        marker.values = words<7>(records.data() + at);
        at += 28;
        markers.push_back(std::move(marker));
    }
    return markers;
}

// Applies one chunk to the model. Chunks about a part belong to the last part opened, and a
// repeated chunk of a kind replaces the earlier value, except that kPart opens another part.
Status readChunk(const Chunk& chunk, Model& model, std::vector<PartReferences>& references)
{
    // These pointers are taken anew for each chunk because opening a part can move both vectors.
    // Parts and references grow together, so when part is set partReferences is too.
    ModelPart* part = model.parts.empty() ? nullptr : &model.parts.back();
    PartReferences* partReferences = references.empty() ? nullptr : &references.back();
    // The cases below read the chunk's length first and ask for a part second, so a short chunk
    // before the first part reports Truncated, not BadChunk.
    const auto needPart = [&]() -> Status { return part ? success() : Status(Error::BadChunk); };
    const uint8_t* data = chunk.data.data();
    uint32_t count = 0;
    switch (chunk.kind) {
    case kName: {
        QM_TRY_ASSIGN(const auto text, stringOf(chunk));
        model.name = untilZero(text);
        break;
    }
    case kJoints: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 12, count));
        copyRecords(model.joints, records.data(), count);
        break;
    }
    case kPart:
        // Both lists must grow here together: parseMesh pairs them by index when it checks the
        // parts.
        model.parts.emplace_back();
        references.emplace_back();
        break;
    case kPartName: {
        QM_TRY_ASSIGN(const auto text, stringOf(chunk));
        QM_TRY(needPart());
        part->name = untilZero(text);
        break;
    }
    case kVertices: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 22, count));
        QM_TRY(needPart());
        readVertices(part->vertices, records.data(), count);
        break;
    }
    case kInfluences: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 8, count));
        QM_TRY(needPart());
        readInfluences(part->influences, records.data(), count, *partReferences);
        break;
    }
    case kTriangles16: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 6, count));
        QM_TRY(needPart());
        readTriangles16(part->triangles, records.data(), count, *partReferences);
        break;
    }
    case kTriangles32: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 12, count));
        QM_TRY(needPart());
        readTriangles32(part->triangles, records.data(), count, *partReferences);
        break;
    }
    case kWeights: {
        QM_TRY_ASSIGN(const auto records, recordsOf(chunk, 8, count));
        QM_TRY(needPart());
        readWeights(part->weights, records.data(), count, *partReferences);
        break;
    }
    // The contents are dropped, but a chunk too short for one word still fails the file.
    case kIgnored:
        if (!chunk.atLeast(12)) return Error::Truncated;
        break;
    case kTexture: {
        QM_TRY_ASSIGN(const auto text, stringOf(chunk));
        model.textureName = whole(text);
        // A texture chunk before the first part sets only the model's name; a later one sets the
        // model's and the current part's.
        if (part) part->textureName = model.textureName;
        break;
    }
    case kSecondName: {
        QM_TRY_ASSIGN(const auto text, stringOf(chunk));
        model.secondName = whole(text);
        break;
    }
    case kValues:
        // 20 is the head plus three words; data is read without further checks after this.
        if (!chunk.atLeast(20)) return Error::Truncated;
        model.values = words<3>(data);
        break;
    case kValue:
        if (!chunk.atLeast(12)) return Error::Truncated;
        model.value = readU32(data);
        break;
    case kMarkers: {
        QM_TRY_ASSIGN(model.markers, readMarkers(chunk));
        break;
    }
    case kAngles:
        if (!chunk.atLeast(20)) return Error::Truncated;
        model.angles = {readF32(data), readF32(data + 4), readF32(data + 8)};
        break;
    // Unknown kinds are no error: parseMesh steps over them by their size.
    default: break;
    }
    return success();
}

// Every reference of a part inside its lists, from what its read loops gathered.
Status checkPart(const ModelPart& part, const PartReferences& references, uint64_t jointCount)
{
    // A part with vertices but no influence chunk fails here, while an entirely empty part passes
    // with 0 on both sides.
    if (part.influences.size() != part.vertices.size()) return Error::BadChunk;
    if (references.reversedRange || references.weightsNeeded > part.weights.size()) return Error::BadChunk;
    if (references.jointsNeeded > jointCount) return Error::BadChunk;
    // This runs after all chunks, so triangles may stand before their vertices in the file.
    if (references.verticesNeeded > part.vertices.size()) return Error::BadChunk;
    return success();
}

// Reads little-endian fields in order, failing once anything runs past the end.
class FieldReader {
public:
    explicit FieldReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    Result<uint32_t> u32()
    {
        // at_ never passes the end, since it moves only after such a check, so remaining() cannot
        // wrap. A failed read leaves the position where it was.
        if (remaining() < 4) return Error::Truncated;
        const uint32_t v = readU32(bytes_.data() + at_);
        at_ += 4;
        return v;
    }
    Result<uint8_t> u8()
    {
        if (remaining() < 1) return Error::Truncated;
        return bytes_[at_++];
    }
    Result<std::string> text(uint32_t length)
    {
        if (remaining() < length) return Error::Truncated;
        std::string out(bytes_.begin() + static_cast<ptrdiff_t>(at_),
                        bytes_.begin() + static_cast<ptrdiff_t>(at_ + length));
        at_ += length;
        return out;
    }
    size_t remaining() const { return bytes_.size() - at_; }
    size_t size() const { return bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// The fewest bytes one animation and one event take: a reservation never
// goes past what the rest of the file can hold.
constexpr size_t kSmallestAnimation = 20;
// An event with an empty name is two words and a flag byte, 4 + 4 + 1; an animation with no name
// and no events is five words.
constexpr size_t kSmallestEvent = 9;

// Reads the fields in file order, so these lines cannot be rearranged. The frame range is taken as
// it stands and is checked in attachBoneFrames, where the frame count is known.
Result<ModelAnimation> readAnimation(FieldReader& in)
{
    ModelAnimation animation;
    QM_TRY_ASSIGN(const uint32_t nameLength, in.u32());
    QM_TRY_ASSIGN(animation.name, in.text(nameLength));
    QM_TRY_ASSIGN(animation.firstFrame, in.u32());
    QM_TRY_ASSIGN(animation.lastFrame, in.u32());
    QM_TRY_ASSIGN(animation.thirdValue, in.u32());
    QM_TRY_ASSIGN(const uint32_t eventCount, in.u32());
    if (eventCount > in.size()) return Error::Truncated;
    // The count is only a claim until the events are read. With 100 claimed and 90 bytes left, 10
    // are reserved, and the loop then fails with Truncated when the bytes run out.
    animation.events.reserve(std::min<size_t>(eventCount, in.remaining() / kSmallestEvent));
    for (uint32_t k = 0; k < eventCount; ++k) {
        AnimationEvent event;
        QM_TRY_ASSIGN(const uint32_t length, in.u32());
        QM_TRY_ASSIGN(event.name, in.text(length));
        QM_TRY_ASSIGN(event.value, in.u32());
        QM_TRY_ASSIGN(event.flag, in.u8());
        animation.events.push_back(std::move(event));
    }
    return animation;
}

Result<std::string> joinFitting(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (const std::string_view part : parts) out.append(part);
    // Exactly 256 bytes still fit; 257 are refused.
    if (out.size() > kPathCapacity) return Error::NoSpaceLeft;
    return out;
}

bool contains(std::string_view line, std::string_view marker) { return line.find(marker) != std::string_view::npos; }

} // namespace

Result<Model> parseMesh(std::span<const uint8_t> bytes)
{
    Model model;
    std::vector<PartReferences> references;
    size_t at = 0;
    // Fewer than 8 bytes left over cannot hold a head and end the walk without an error, so empty
    // input gives an empty model.
    while (bytes.size() - at >= 8) {
        const uint32_t size = readU32(bytes.data() + at);
        const uint32_t kind = readU32(bytes.data() + at + 4);
        // The size counts the head itself. Below 8 the subtraction in the next call would wrap,
        // and a size of 0 would never advance; the upper bound keeps `at` within the bytes. A size
        // of 20 means 12 bytes of data.
        if (size < 8 || size > bytes.size() - at) return Error::BadChunk;
        QM_TRY(readChunk({kind, bytes.subspan(at + 8, size - 8)}, model, references));
        at += size;
    }
    model.jointCount = static_cast<uint32_t>(model.joints.size());
    // Done only now because joints, weights or vertices may follow the chunks that refer to them.
    for (size_t k = 0; k < model.parts.size(); ++k)
        QM_TRY(checkPart(model.parts[k], references[k], model.joints.size()));
    return model;
}

Result<std::vector<ModelAnimation>> parseAnimations(std::span<const uint8_t> bytes)
{
    FieldReader in(bytes);
    QM_TRY_ASSIGN(const uint32_t count, in.u32());
    // Refuses absurd counts before any work; the reservation below is then limited further by the
    // bytes left. Bytes after the last animation are ignored.
    if (count > bytes.size()) return Error::Truncated;
    std::vector<ModelAnimation> animations;
    animations.reserve(std::min<size_t>(count, in.remaining() / kSmallestAnimation));
    for (uint32_t k = 0; k < count; ++k) {
        QM_TRY_ASSIGN(ModelAnimation animation, readAnimation(in));
        animations.push_back(std::move(animation));
    }
    return animations;
}

// Checks everything before it writes, so on failure the model is left as it was.
Status attachBoneFrames(Model& model, std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4) return Error::Truncated;
    const uint64_t frames = readU32(bytes.data());
    const uint64_t joints = model.joints.size();
    // 4 + F × J × 48 + F × 24, each step checked: the product can pass 64 bits.
    const auto blocks = checked::mul<uint64_t>(frames, joints);
    const auto transforms = blocks ? checked::mul<uint64_t>(*blocks, 48) : std::nullopt;
    // The sum 4 + frames × 24 needs no check of its own, as frames comes from a 32-bit word. For 2
    // frames and 3 joints the file must have 2 × 3 × 48 + 4 + 2 × 24 = 340 bytes.
    const auto expected = transforms ? checked::add<uint64_t>(*transforms, 4 + frames * 24) : std::nullopt;
    // The size must match exactly, so a file that is too long is refused with Truncated as well.
    // The bound on joints makes the narrowing to jointCount below exact.
    if (!expected || joints > UINT32_MAX || *expected != bytes.size()) return Error::Truncated;
    // A file of four zero bytes passes the size check but holds no frame to show, so it is refused
    // even when the model has no animations.
    if (frames == 0) return Error::AnimOutOfRange;
    // lastFrame is inclusive: with 10 frames the highest allowed is 9.
    for (const ModelAnimation& animation : model.animations)
        if (animation.firstFrame > animation.lastFrame || animation.lastFrame >= frames) return Error::AnimOutOfRange;

    // Both lists are packed little-endian words in file order: copied whole.
    const size_t blockCount = static_cast<size_t>(*blocks);
    copyRecords(model.jointTransforms, bytes.data() + 4, blockCount);
    // The transforms of all frames lie together, 48 bytes per frame and joint, and the frame
    // records follow as one block behind them.
    copyRecords(model.frameRecords, bytes.data() + 4 + blockCount * 48, static_cast<size_t>(frames));
    model.frameCount = frames;
    model.frameCount32 = static_cast<uint32_t>(frames);
    model.jointCount = static_cast<uint32_t>(joints);
    return success();
}

Result<Model> decode(std::span<const uint8_t> mesh, std::span<const uint8_t> animations,
                     std::span<const uint8_t> boneFrames)
{
    // The first failing step ends the decode with its own error, and no partly filled model is
    // returned.
    QM_TRY_ASSIGN(Model model, parseMesh(mesh));
    QM_TRY_ASSIGN(model.animations, parseAnimations(animations));
    QM_TRY(attachBoneFrames(model, boneFrames));
    return model;
}

Result<std::string> filePath(std::string_view name, std::string_view extension)
{
    return joinFitting({"models/", name, extension});
}

// The name goes in twice, so the limit is reached early: 13 fixed bytes plus twice the name allows
// names of up to 121 bytes.
Result<std::string> dscPath(std::string_view name) { return joinFitting({"effects/", name, "/", name, ".dsc"}); }

// The names are views into `text`, so the caller must keep that text alive and unchanged as long
// as the list is used.
DscList parseDsc(std::string_view text)
{
    DscList list;
    size_t start = 0;
    while (start <= text.size()) {
        // A last line without a newline runs to the end of the text; start then becomes size + 1
        // and ends the loop.
        const size_t feed = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, feed - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first empty line, or one of carriage returns only, ends the list, and anything after
        // it is not read.
        if (line.empty()) break;
        // The marker may stand anywhere in the line, and such a line adds no name, whatever else
        // it holds. When several lines carry markers the last one decides the blend.
        if ((line.size() >= 7 && contains(line, "[alpha]")) || (line.size() >= 5 && contains(line, "[ala]"))) {
            list.blend = DscBlend::Alpha;
        } else if (line.size() >= 5 && contains(line, "[add]")) {
            list.blend = DscBlend::Additive;
        } else {
            list.names.push_back(line);
        }
        start = feed + 1;
    }
    return list;
}

} // namespace qm::model
