/*
 * Computes triangle normals and places model vertices in batches, with AVX lanes of eight and, for
 * vertices, AVX-512 lanes of sixteen. A vertex batch is loaded from packed records into one
 * register per axis, turned and moved into the world, projected, folded into the running bounds,
 * lit and stored as packed records again. Both entry points return how many leading elements they
 * finished and write none after that, so 0 means nothing was done. The arithmetic follows
 * lightFour and projectFour, and a change there has to be repeated in both widths here.
 */
#include "level/layer/models/model_step_eight.h"

#include "level/layer/raster/eight_lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm::layer::eight {

#if defined(QM_EIGHT_LANES)
namespace {

using Lanes = __m256;

// The arithmetic helpers, above and pick are overloaded again for sixteen lanes further down, so
// both passes can be compared formula by formula.
QM_EIGHT inline Lanes spread(float value) { return _mm256_set1_ps(value); }
QM_EIGHT inline Lanes add(Lanes a, Lanes b) { return _mm256_add_ps(a, b); }
QM_EIGHT inline Lanes sub(Lanes a, Lanes b) { return _mm256_sub_ps(a, b); }
QM_EIGHT inline Lanes mul(Lanes a, Lanes b) { return _mm256_mul_ps(a, b); }
QM_EIGHT inline Lanes div(Lanes a, Lanes b) { return _mm256_div_ps(a, b); }
// The comparison is ordered: a NaN on either side makes the lane false, as the scalar > does. A
// true lane has all its bits set, and pick selects by the top one.
QM_EIGHT inline Lanes above(Lanes a, Lanes b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
// Lanes of `whenTrue` where the mask is set, of `whenFalse` elsewhere.
QM_EIGHT inline Lanes pick(Lanes mask, Lanes whenTrue, Lanes whenFalse) { return _mm256_blendv_ps(whenFalse, whenTrue, mask); }

// Eight vectors held by axis: lane i of x, y and z together is vector i. The arrays in memory keep
// x, y and z side by side instead, so loadRecords and storeRecords convert between the two.
struct Three {
    Lanes x, y, z;
};

// Eight records of three floats as three lanes of eight (record i in lane i).
QM_EIGHT inline Three loadRecords(const float* from)
{
    // The shuffles below work within each half of a register, so records 0 to 3 go into the low
    // halves and records 4 to 7, from float 12 on, into the high ones. The low halves then hold x0
    // y0 z0 x1, y1 z1 x2 y2 and z2 x3 y3 z3. Exactly 24 floats are read.
    Lanes m03 = _mm256_castps128_ps256(_mm_loadu_ps(from));
    Lanes m14 = _mm256_castps128_ps256(_mm_loadu_ps(from + 4));
    Lanes m25 = _mm256_castps128_ps256(_mm_loadu_ps(from + 8));
    m03 = _mm256_insertf128_ps(m03, _mm_loadu_ps(from + 12), 1);
    m14 = _mm256_insertf128_ps(m14, _mm_loadu_ps(from + 16), 1);
    m25 = _mm256_insertf128_ps(m25, _mm_loadu_ps(from + 20), 1);
    // In the low half xy becomes x2 y2 x3 y3 and yz becomes y0 z0 y1 z1. The result then takes x0
    // x1 from m03 and x2 x3 from xy, y from yz and xy, and z from yz and m25.
    const Lanes xy = _mm256_shuffle_ps(m14, m25, _MM_SHUFFLE(2, 1, 3, 2));
    const Lanes yz = _mm256_shuffle_ps(m03, m14, _MM_SHUFFLE(1, 0, 2, 1));
    return {_mm256_shuffle_ps(m03, xy, _MM_SHUFFLE(2, 0, 3, 0)), _mm256_shuffle_ps(yz, xy, _MM_SHUFFLE(3, 1, 2, 0)),
            _mm256_shuffle_ps(yz, m25, _MM_SHUFFLE(3, 0, 3, 1))};
}

// loadRecords undone: eight records of three floats, exactly 24 floats written.
QM_EIGHT inline void storeRecords(float* to, const Three& v)
{
    // The low halves become x0 x2 y0 y2, then y1 y3 z1 z3, then z0 z2 x1 x3. From these r03 gets
    // x0 y0 z0 x1, r14 gets y1 z1 x2 y2 and r25 gets z2 x3 y3 z3, the layout loadRecords starts
    // from.
    const Lanes xy = _mm256_shuffle_ps(v.x, v.y, _MM_SHUFFLE(2, 0, 2, 0));
    const Lanes yz = _mm256_shuffle_ps(v.y, v.z, _MM_SHUFFLE(3, 1, 3, 1));
    const Lanes zx = _mm256_shuffle_ps(v.z, v.x, _MM_SHUFFLE(3, 1, 2, 0));
    const Lanes r03 = _mm256_shuffle_ps(xy, zx, _MM_SHUFFLE(2, 0, 2, 0));
    const Lanes r14 = _mm256_shuffle_ps(yz, xy, _MM_SHUFFLE(3, 1, 2, 0));
    const Lanes r25 = _mm256_shuffle_ps(zx, yz, _MM_SHUFFLE(3, 1, 3, 1));
    _mm_storeu_ps(to, _mm256_castps256_ps128(r03));
    _mm_storeu_ps(to + 4, _mm256_castps256_ps128(r14));
    _mm_storeu_ps(to + 8, _mm256_castps256_ps128(r25));
    _mm_storeu_ps(to + 12, _mm256_extractf128_ps(r03, 1));
    _mm_storeu_ps(to + 16, _mm256_extractf128_ps(r14, 1));
    _mm_storeu_ps(to + 20, _mm256_extractf128_ps(r25, 1));
}

// The vector over its length where that is above zero, else itself.
QM_EIGHT inline Three unitOrSame(const Three& n)
{
    const Lanes lengthSquared = add(add(mul(n.x, n.x), mul(n.y, n.y)), mul(n.z, n.z));
    // All lanes are divided, even those of length zero, where 0 / 0 gives NaN; pick drops that
    // quotient and keeps the input. A zero vector therefore stays zero, and one whose length is
    // NaN comes back unchanged.
    const Lanes sized = above(lengthSquared, _mm256_setzero_ps());
    const Lanes length = _mm256_sqrt_ps(lengthSquared);
    return {pick(sized, div(n.x, length), n.x), pick(sized, div(n.y, length), n.y), pick(sized, div(n.z, length), n.z)};
}

// The row-major 3 × 3 matrix times the vector.
QM_EIGHT inline Lanes row(const std::array<float, 9>& m, size_t r, const Three& v)
{
    // Row r starts at m[3r], so row 1 uses m[3] to m[5]. The sum runs left to right, and another
    // grouping could round differently.
    return add(add(mul(spread(m[3 * r]), v.x), mul(spread(m[3 * r + 1]), v.y)), mul(spread(m[3 * r + 2]), v.z));
}

QM_EIGHT inline Three turn(const std::array<float, 9>& m, const Three& v) { return {row(m, 0, v), row(m, 1, v), row(m, 2, v)}; }

// Axis i of the corners c of eight triangles, read one float at a time.
QM_EIGHT inline Lanes cornerAxis(const float* base, const uint32_t (&index)[24], size_t c, size_t i)
{
    // Corner c of triangle j is index[3j + c], and its axis i is float 3 × that index + i. Corner
    // 1 of triangle 2 comes from index[7]; if that is 10, its z is float 32.
    return _mm256_setr_ps(base[3 * size_t{index[c]} + i], base[3 * size_t{index[3 + c]} + i],
                          base[3 * size_t{index[6 + c]} + i], base[3 * size_t{index[9 + c]} + i],
                          base[3 * size_t{index[12 + c]} + i], base[3 * size_t{index[15 + c]} + i],
                          base[3 * size_t{index[18 + c]} + i], base[3 * size_t{index[21 + c]} + i]);
}

// The corners of eight triangles (each below the vertex count), one
// triangle a lane: x, y, z of corner c.
QM_EIGHT inline Three cornerOf(const float* base, const uint32_t (&index)[24], size_t c, bool wholeLoads)
{
    // This path reads exactly three floats per corner, so it can serve a batch that uses the last
    // vertex, where a load of four would run past the positions.
    if (!wholeLoads) return {cornerAxis(base, index, c, 0), cornerAxis(base, index, c, 1), cornerAxis(base, index, c, 2)};
    // Four floats from each corner (the fourth the next vertex's x): triangle
    // j in the low half and j + 4 in the high half, then each half transposed.
    Lanes rows[4];
    for (size_t j = 0; j < 4; ++j)
        rows[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(base + 3 * size_t{index[3 * j + c]})),
                                       _mm_loadu_ps(base + 3 * size_t{index[3 * (j + 4) + c]}), 1);
    const Lanes low01 = _mm256_unpacklo_ps(rows[0], rows[1]);   // x0 x1 y0 y1
    const Lanes low23 = _mm256_unpacklo_ps(rows[2], rows[3]);   // x2 x3 y2 y3
    const Lanes high01 = _mm256_unpackhi_ps(rows[0], rows[1]);  // z0 z1 . .
    const Lanes high23 = _mm256_unpackhi_ps(rows[2], rows[3]);  // z2 z3 . .
    return {_mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(3, 2, 3, 2)),
            _mm256_shuffle_ps(high01, high23, _MM_SHUFFLE(1, 0, 1, 0))};
}

// Writes one normal per triangle for the whole groups of eight and returns their number, or 0 when
// the position count is zero or above the limit. The caller must give normals room for that many
// entries.
QM_EIGHT size_t wideFaceNormals(std::span<const Position> positions, std::span<const std::array<uint32_t, 3>> triangles,
                                std::span<lanes::Float4> normals)
{
    // Positions and triangles are read below as plain runs of 4-byte values, which needs both
    // types to be packed without padding.
    static_assert(sizeof(std::array<uint32_t, 3>) == 12 && sizeof(Position) == 12);
    const size_t count = positions.size();
    const size_t whole = triangles.size() / 8 * 8;
    // Without vertices even the substitute index 0 would have nothing to read. The upper limit
    // keeps count - 2 within the int it is cast to.
    if (count == 0 || count > (size_t{1} << 28)) return 0;
    const float* base = positions.data()->data();
    // A corner below the last vertex may be read as four floats.
    const __m256i lastWhole = _mm256_set1_epi32(static_cast<int>(count >= 2 ? count - 2 : 0));
    for (size_t t = 0; t < whole; t += 8) {
        // The eight triangles' corners lie in order, three to a triangle.
        const auto* listed = reinterpret_cast<const uint32_t(*)[24]>(triangles[t].data());
        const auto* words = reinterpret_cast<const __m256i*>(*listed);
        // Folds the 24 indices lane by lane into eight maxima. Which corner a lane came from does
        // not matter, since the test is whether any index is too large. The comparison is
        // unsigned, so an index with its top bit set counts as huge, not as negative.
        const __m256i top = _mm256_max_epu32(_mm256_max_epu32(_mm256_loadu_si256(words), _mm256_loadu_si256(words + 1)),
                                             _mm256_loadu_si256(words + 2));
        // top is within the limit exactly when its maximum with lastWhole is still lastWhole. With
        // 100 vertices lastWhole is 98: index 98 passes, while 99 in any lane sends the whole
        // batch to the slower reads. A lone vertex has no successor to read into, hence the test
        // for two.
        const bool wholeLoads =
            count >= 2 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(top, lastWhole), lastWhole)) == -1;
        Three p0, p1, p2;
        if (wholeLoads) {
            p0 = cornerOf(base, *listed, 0, true);
            p1 = cornerOf(base, *listed, 1, true);
            p2 = cornerOf(base, *listed, 2, true);
        } else {
            uint32_t index[24];
            // An index outside the positions becomes 0, so a broken triangle gets a normal built
            // with vertex 0 instead of a read outside the array. With 100 vertices, 99 is kept and
            // 100 is replaced.
            for (size_t i = 0; i < 24; ++i) index[i] = (*listed)[i] < count ? (*listed)[i] : 0u;
            p0 = cornerOf(base, index, 0, false);
            p1 = cornerOf(base, index, 1, false);
            p2 = cornerOf(base, index, 2, false);
        }
        // Both edges start at corner 0 and the normal is e1 × e2, so its side follows the corner
        // order. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and swapping the last two gives
        // (0,0,-1). A triangle without area gives a zero vector, which unitOrSame keeps.
        const Three e1{sub(p1.x, p0.x), sub(p1.y, p0.y), sub(p1.z, p0.z)};
        const Three e2{sub(p2.x, p0.x), sub(p2.y, p0.y), sub(p2.z, p0.z)};
        const Three n = unitOrSame({sub(mul(e1.y, e2.z), mul(e1.z, e2.y)), sub(mul(e1.z, e2.x), mul(e1.x, e2.z)),
                                    sub(mul(e1.x, e2.y), mul(e1.y, e2.x))});
        const Lanes first = _mm256_unpacklo_ps(n.x, n.y);  // x0 y0 x1 y1
        const Lanes last = _mm256_unpackhi_ps(n.x, n.y);   // x2 y2 x3 y3
        // z goes into both the third and the fourth float, so the fourth float of a stored normal
        // is a copy of z, not zero.
        const Lanes four[4] = {_mm256_shuffle_ps(first, n.z, _MM_SHUFFLE(0, 0, 1, 0)),
                               _mm256_shuffle_ps(first, n.z, _MM_SHUFFLE(1, 1, 3, 2)),
                               _mm256_shuffle_ps(last, n.z, _MM_SHUFFLE(2, 2, 1, 0)),
                               _mm256_shuffle_ps(last, n.z, _MM_SHUFFLE(3, 3, 3, 2))};
        auto* out = reinterpret_cast<float*>(normals.data() + t);
        // The low half of four[j] belongs to triangle t + j and the high half to triangle t + j +
        // 4.
        for (size_t j = 0; j < 4; ++j) {
            _mm_storeu_ps(out + 4 * j, _mm256_castps256_ps128(four[j]));
            _mm_storeu_ps(out + 4 * (j + 4), _mm256_extractf128_ps(four[j], 1));
        }
    }
    return whole;
}

// lightFour of eight vertices.
QM_EIGHT inline Three lightEight(const LightSet& set, const Three& p, const Three& n)
{
    const Lanes zero = _mm256_setzero_ps(), one = spread(1.0f);
    Three sum{spread(set.ambient[0]), spread(set.ambient[1]), spread(set.ambient[2])};
    for (const LayerLight& light : set.lights) {
        const float radiusSquared = light.radius * light.radius;
        // The radius is the same for all lanes, so one scalar test suffices, and it keeps a zero
        // out of the division for the attenuation.
        if (!(radiusSquared > 0.0f)) continue;
        const Lanes dx = sub(spread(light.x), p.x), dy = sub(spread(light.y), p.y), dz = sub(spread(light.z), p.z);
        const Lanes facing = add(add(mul(n.x, dx), mul(n.y, dy)), mul(n.z, dz));
        const Lanes distanceSquared = add(add(mul(dx, dx), mul(dy, dy)), mul(dz, dz));
        const Lanes attenuation = sub(one, div(distanceSquared, spread(radiusSquared)));
        // A lane is lit when its surface faces the light, the vertex is not on the light itself
        // and it lies inside the radius. A NaN in any of the three values leaves the lane unlit.
        const Lanes lit = _mm256_and_ps(_mm256_and_ps(above(facing, zero), above(distanceSquared, zero)),
                                        above(attenuation, zero));
        if (_mm256_movemask_ps(lit) == 0) continue;
        // Unlit lanes may hold a NaN or a negative amount here, and the picks below leave their
        // sums as they were. For radius 4, distance 2 and facing 1 the attenuation is 1 - 4 / 16 =
        // 0.75 and the amount 0.75 / 2 = 0.375.
        const Lanes amount = div(mul(facing, attenuation), _mm256_sqrt_ps(distanceSquared));
        sum.x = pick(lit, add(sum.x, mul(spread(light.r), amount)), sum.x);
        sum.y = pick(lit, add(sum.y, mul(spread(light.g), amount)), sum.y);
        sum.z = pick(lit, add(sum.z, mul(spread(light.b), amount)), sum.z);
    }
    const Lanes direct = add(add(mul(n.x, spread(kDirectionalLight[0])), mul(n.y, spread(kDirectionalLight[1]))),
                             mul(n.z, spread(kDirectionalLight[2])));
    const Lanes facingLight = above(direct, zero);
    // The minimum instruction returns its second operand when either one is NaN, so `one` has to
    // stay second: that turns a NaN channel into 1, as lightVertex does.
    sum.x = _mm256_min_ps(pick(facingLight, add(sum.x, mul(spread(set.directional[0]), direct)), sum.x), one);
    sum.y = _mm256_min_ps(pick(facingLight, add(sum.y, mul(spread(set.directional[1]), direct)), sum.y), one);
    sum.z = _mm256_min_ps(pick(facingLight, add(sum.z, mul(spread(set.directional[2]), direct)), sum.z), one);
    return sum;
}

// projectFour of eight world points: x, y and the key.
QM_EIGHT inline Three projectEight(const Camera& camera, const Three& world)
{
    if (camera.on & 1) {
        // Under the 3D camera the points go through projectWorld one by one. The aligned stores
        // and loads need the 32-byte alignment, and the arrays can take the results because a lane
        // is read before it is overwritten.
        alignas(32) float x[8], y[8], z[8];
        _mm256_store_ps(x, world.x);
        _mm256_store_ps(y, world.y);
        _mm256_store_ps(z, world.z);
        for (size_t lane = 0; lane < 8; ++lane) {
            const PicturePosition at = projectWorld(camera, {x[lane], y[lane], z[lane]});
            x[lane] = at.x;
            y[lane] = at.y;
            z[lane] = at.key;
        }
        return {_mm256_load_ps(x), _mm256_load_ps(y), _mm256_load_ps(z)};
    }
    namespace view = projection::detail;
    const Lanes along = add(mul(world.y, spread(view::kCos30)), mul(world.x, spread(view::kSin30)));
    const Lanes ratio = spread(view::kVerticalRatio);
    // Flipping the sign bit negates a zero key too, giving -0 for +0 just as the minus in
    // projectFour does. Subtracting from zero would give +0.
    return {sub(mul(world.x, spread(view::kCos30)), mul(world.y, spread(view::kSin30))), div(sub(along, world.z), ratio),
            _mm256_xor_ps(div(add(along, world.z), ratio), spread(-0.0f))};
}

// The least or greatest of the lanes, taken in lane order.
QM_EIGHT float foldLanes(Lanes v, bool least)
{
    // On a tie std::min and std::max return their first argument, so the earlier lane stays when
    // +0 meets -0.
    alignas(32) float lane[8];
    _mm256_store_ps(lane, v);
    float out = lane[0];
    for (size_t i = 1; i < 8; ++i) out = least ? std::min(out, lane[i]) : std::max(out, lane[i]);
    return out;
}

// A bound the lanes agree on but for the sign of a zero: taken one vertex at a
// time, the first zero stays, unless the bound was a zero already.
float firstZero(float bound, float before, const ScreenVertex* screen, size_t count, bool alongX)
{
    // With both +0 and -0 in a batch, the lane order can settle on a different one than the vertex
    // order. For x values 5, +0, -0 the least must be +0, the first zero met. The search reads
    // coordinates already scaled, which works because placeVertices accepts finite scales of at
    // least 1: these keep a zero and its sign and turn no other value into zero.
    if (bound != 0.0f || before == 0.0f) return bound;
    for (size_t v = 0; v < count; ++v) {
        const float at = alongX ? screen[v].x : screen[v].y;
        if (at == 0.0f) return at;
    }
    return bound;
}

QM_EIGHT size_t widePlace(const VertexPass& pass, const Position* positions, const Vector3* sums, size_t count,
                          ScreenVertex* screen, VertexColour* colours, float (&bounds)[4])
{
    static_assert(sizeof(Position) == 12 && sizeof(Vector3) == 12 && sizeof(ScreenVertex) == 12 &&
                  sizeof(VertexColour) == 12);
    // 21 vertices give 16 here and leave 5. With fewer than eight the loop does not run and the
    // folds below hand back the bounds they started from, which placeVertices relies on when the
    // sixteens leave a short rest.
    const size_t whole = count / 8 * 8;
    const std::array<float, 9>& rotation = *pass.rotation;
    const Lanes k = spread(pass.k), cosYaw = spread(pass.cosYaw), sinYaw = spread(pass.sinYaw);
    // The order in bounds is least x, least y, greatest x, greatest y. Starting from the caller's
    // values lets several calls add to the same bounds.
    Lanes leastX = spread(bounds[0]), leastY = spread(bounds[1]), mostX = spread(bounds[2]), mostY = spread(bounds[3]);
    for (size_t v = 0; v < whole; v += 8) {
        const Three turned = turn(rotation, loadRecords(positions[v].data()));
        // The offset is added after the rotation, so the rotation does not turn it.
        const Three q{add(turned.x, spread(pass.offset[0])), add(turned.y, spread(pass.offset[1])),
                      add(turned.z, spread(pass.offset[2]))};
        // The yaw turns the model's x and z in the ground plane, while its y becomes world height,
        // the one axis that lift scales. With k = 2, cosYaw = 0, sinYaw = 1 and q = (1, 3, 0) the
        // point is (pass.x, pass.y + 2, pass.baseZ + 6 × lift).
        const Three world{sub(add(spread(pass.x), mul(mul(k, q.x), cosYaw)), mul(mul(k, q.z), sinYaw)),
                          add(add(spread(pass.y), mul(mul(k, q.x), sinYaw)), mul(mul(k, q.z), cosYaw)),
                          add(spread(pass.baseZ), mul(mul(k, q.y), spread(pass.lift)))};
        // The summed normal is brought to unit length, then takes the same rotation and yaw as the
        // position, with its y again going to world z. Offset, k and lift are left out, since it
        // is a direction.
        const Three a = turn(rotation, unitOrSame(loadRecords(sums[v].data())));
        const Three normal{sub(mul(a.x, cosYaw), mul(a.z, sinYaw)), add(mul(a.x, sinYaw), mul(a.z, cosYaw)), a.y};
        const Three at = projectEight(*pass.camera, world);
        // The scroll comes off before the scale, and the bounds are taken from these unscaled
        // values. With at.x = 130, scrollX = 100 and scale = 2 the bounds see 30 and the screen
        // gets 60.
        const Lanes x = sub(at.x, spread(pass.scrollX)), y = sub(at.y, spread(pass.scrollY));
        // For a NaN or two zeros the instruction returns its second operand, so the older bound
        // stays. Swapping the operands would let a NaN vertex replace the bound.
        leastX = _mm256_min_ps(x, leastX);
        leastY = _mm256_min_ps(y, leastY);
        mostX = _mm256_max_ps(x, mostX);
        mostY = _mm256_max_ps(y, mostY);
        // The depth key is stored unscaled, since the scale applies to x and y.
        storeRecords(&screen[v].x, {mul(x, spread(pass.scale)), mul(y, spread(pass.scale)), at.z});
        storeRecords(&colours[v].r, lightEight(pass.lights, world, normal));
    }
    // The values on entry tell firstZero whether a zero bound came from this batch or was there
    // already.
    const float before[4] = {bounds[0], bounds[1], bounds[2], bounds[3]};
    bounds[0] = firstZero(foldLanes(leastX, true), before[0], screen, whole, true);
    bounds[1] = firstZero(foldLanes(leastY, true), before[1], screen, whole, false);
    bounds[2] = firstZero(foldLanes(mostX, false), before[2], screen, whole, true);
    bounds[3] = firstZero(foldLanes(mostY, false), before[3], screen, whole, false);
    return whole;
}


// The placing pass sixteen vertices at a time on processors with AVX-512,
// with the same operations lane by lane.
#define QM_SIXTEEN __attribute__((target("avx512f")))

using Lanes16 = __m512;
using Mask16 = __mmask16;

// The width is in this name because two functions that both take one float cannot be overloaded by
// their return type.
QM_SIXTEEN inline Lanes16 spread16(float value) { return _mm512_set1_ps(value); }
QM_SIXTEEN inline Lanes16 add(Lanes16 a, Lanes16 b) { return _mm512_add_ps(a, b); }
QM_SIXTEEN inline Lanes16 sub(Lanes16 a, Lanes16 b) { return _mm512_sub_ps(a, b); }
QM_SIXTEEN inline Lanes16 mul(Lanes16 a, Lanes16 b) { return _mm512_mul_ps(a, b); }
QM_SIXTEEN inline Lanes16 div(Lanes16 a, Lanes16 b) { return _mm512_div_ps(a, b); }
// The whole-mask forms: the plain ones start from an undefined value that
// g++ takes for an uninitialized one.
QM_SIXTEEN inline Lanes16 sqrt16(Lanes16 a) { return _mm512_maskz_sqrt_ps(0xFFFF, a); }
// The second operand is still the one returned for a NaN, so the argument order at the calls below
// matters as it does for eight lanes.
QM_SIXTEEN inline Lanes16 least16(Lanes16 a, Lanes16 b) { return _mm512_maskz_min_ps(0xFFFF, a, b); }
QM_SIXTEEN inline Lanes16 most16(Lanes16 a, Lanes16 b) { return _mm512_maskz_max_ps(0xFFFF, a, b); }
// Here a comparison gives one bit per lane instead of a full register, so masks combine with plain
// & and compare with 0.
QM_SIXTEEN inline Mask16 above(Lanes16 a, Lanes16 b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
// The blend takes its operands the other way round: the last one is used where the mask bit is
// set.
QM_SIXTEEN inline Lanes16 pick(Mask16 mask, Lanes16 whenTrue, Lanes16 whenFalse) { return _mm512_mask_blend_ps(mask, whenFalse, whenTrue); }

struct Three16 {
    Lanes16 x, y, z;
};

// Where lane i of axis c of sixteen records of three floats lies among the
// first two of their three blocks of sixteen (first), and then where each
// lane lies among the result and the third block (second).
struct RecordLanes {
    std::array<std::array<int32_t, 16>, 3> first{}, second{};
};
constexpr RecordLanes kRecordLanes = [] {
    RecordLanes out;
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < 16; ++i) {
            // Axis c of record i is float 3i + c of the 48, and a permute index from 16 up names
            // the second source. For c = 1, record 5 lies at 16, so first takes index 16 and
            // second keeps lane 5. Record 12 lies at 37, so first holds a filler 0 and second
            // takes 16 + 5 = 21, float 5 of the third block.
            const int32_t at = 3 * i + c;
            out.first[c][i] = at < 32 ? at : 0;
            out.second[c][i] = at < 32 ? i : 16 + at - 32;
        }
    return out;
}();

// The other way: lane l of block k holds float 16k + l, axis (16k + l) % 3 of
// record (16k + l) / 3, taken from x and y first, then from that and z.
struct BlockLanes {
    std::array<std::array<int32_t, 16>, 3> first{}, second{};
};
constexpr BlockLanes kBlockLanes = [] {
    BlockLanes out;
    for (int32_t k = 0; k < 3; ++k)
        for (int32_t l = 0; l < 16; ++l) {
            // Lane 3 of block 1 is float 19, axis 1 of record 6: first takes 16 + 6 = 22, lane 6
            // of y, and second keeps lane 3. Lane 4 is float 20, axis 2 of record 6: first holds a
            // filler 0, which second replaces with index 22, lane 6 of z.
            const int32_t at = 16 * k + l, c = at % 3, i = at / 3;
            out.first[k][l] = c == 0 ? i : c == 1 ? 16 + i : 0;
            out.second[k][l] = c == 2 ? 16 + i : l;
        }
    return out;
}();

QM_SIXTEEN inline __m512i lanesOf(const std::array<int32_t, 16>& lanes) { return _mm512_loadu_si512(lanes.data()); }

QM_SIXTEEN inline Three16 loadRecords16(const float* from)
{
    // Exactly 48 floats are read. An axis is spread over all three blocks and a permute takes two
    // sources, so each axis needs two permutes.
    const Lanes16 a = _mm512_loadu_ps(from), b = _mm512_loadu_ps(from + 16), c = _mm512_loadu_ps(from + 32);
    Lanes16 axes[3];
    for (size_t axis = 0; axis < 3; ++axis)
        axes[axis] = _mm512_permutex2var_ps(_mm512_permutex2var_ps(a, lanesOf(kRecordLanes.first[axis]), b),
                                            lanesOf(kRecordLanes.second[axis]), c);
    return {axes[0], axes[1], axes[2]};
}

QM_SIXTEEN inline void storeRecords16(float* to, const Three16& v)
{
    // Each block mixes all three axes, so x and y are merged first and z is filled in after.
    // Exactly 48 floats are written.
    for (size_t k = 0; k < 3; ++k)
        _mm512_storeu_ps(to + 16 * k, _mm512_permutex2var_ps(_mm512_permutex2var_ps(v.x, lanesOf(kBlockLanes.first[k]), v.y),
                                                             lanesOf(kBlockLanes.second[k]), v.z));
}

QM_SIXTEEN inline Three16 unitOrSame(const Three16& n)
{
    const Lanes16 lengthSquared = add(add(mul(n.x, n.x), mul(n.y, n.y)), mul(n.z, n.z));
    const Mask16 sized = above(lengthSquared, _mm512_setzero_ps());
    const Lanes16 length = sqrt16(lengthSquared);
    return {pick(sized, div(n.x, length), n.x), pick(sized, div(n.y, length), n.y), pick(sized, div(n.z, length), n.z)};
}

QM_SIXTEEN inline Lanes16 row(const std::array<float, 9>& m, size_t r, const Three16& v)
{
    return add(add(mul(spread16(m[3 * r]), v.x), mul(spread16(m[3 * r + 1]), v.y)), mul(spread16(m[3 * r + 2]), v.z));
}

QM_SIXTEEN inline Three16 turn(const std::array<float, 9>& m, const Three16& v) { return {row(m, 0, v), row(m, 1, v), row(m, 2, v)}; }

QM_SIXTEEN inline Three16 lightSixteen(const LightSet& set, const Three16& p, const Three16& n)
{
    const Lanes16 zero = _mm512_setzero_ps(), one = spread16(1.0f);
    Three16 sum{spread16(set.ambient[0]), spread16(set.ambient[1]), spread16(set.ambient[2])};
    for (const LayerLight& light : set.lights) {
        const float radiusSquared = light.radius * light.radius;
        if (!(radiusSquared > 0.0f)) continue;
        const Lanes16 dx = sub(spread16(light.x), p.x), dy = sub(spread16(light.y), p.y), dz = sub(spread16(light.z), p.z);
        const Lanes16 facing = add(add(mul(n.x, dx), mul(n.y, dy)), mul(n.z, dz));
        const Lanes16 distanceSquared = add(add(mul(dx, dx), mul(dy, dy)), mul(dz, dz));
        const Lanes16 attenuation = sub(one, div(distanceSquared, spread16(radiusSquared)));
        // The & widens the small mask type to int, hence the cast back.
        const Mask16 lit = static_cast<Mask16>(above(facing, zero) & above(distanceSquared, zero) & above(attenuation, zero));
        if (lit == 0) continue;
        const Lanes16 amount = div(mul(facing, attenuation), sqrt16(distanceSquared));
        sum.x = pick(lit, add(sum.x, mul(spread16(light.r), amount)), sum.x);
        sum.y = pick(lit, add(sum.y, mul(spread16(light.g), amount)), sum.y);
        sum.z = pick(lit, add(sum.z, mul(spread16(light.b), amount)), sum.z);
    }
    const Lanes16 direct = add(add(mul(n.x, spread16(kDirectionalLight[0])), mul(n.y, spread16(kDirectionalLight[1]))),
                               mul(n.z, spread16(kDirectionalLight[2])));
    const Mask16 facingLight = above(direct, zero);
    // As in lightEight, `one` stays the second operand so that a NaN channel ends as 1.
    sum.x = least16(pick(facingLight, add(sum.x, mul(spread16(set.directional[0]), direct)), sum.x), one);
    sum.y = least16(pick(facingLight, add(sum.y, mul(spread16(set.directional[1]), direct)), sum.y), one);
    sum.z = least16(pick(facingLight, add(sum.z, mul(spread16(set.directional[2]), direct)), sum.z), one);
    return sum;
}

QM_SIXTEEN inline Three16 projectSixteen(const Camera& camera, const Three16& world)
{
    if (camera.on & 1) {
        // The aligned 64-byte stores and loads need this alignment.
        alignas(64) float x[16], y[16], z[16];
        _mm512_store_ps(x, world.x);
        _mm512_store_ps(y, world.y);
        _mm512_store_ps(z, world.z);
        for (size_t lane = 0; lane < 16; ++lane) {
            const PicturePosition at = projectWorld(camera, {x[lane], y[lane], z[lane]});
            x[lane] = at.x;
            y[lane] = at.y;
            z[lane] = at.key;
        }
        return {_mm512_load_ps(x), _mm512_load_ps(y), _mm512_load_ps(z)};
    }
    namespace view = projection::detail;
    const Lanes16 along = add(mul(world.y, spread16(view::kCos30)), mul(world.x, spread16(view::kSin30)));
    const Lanes16 ratio = spread16(view::kVerticalRatio);
    const Lanes16 key = div(add(along, world.z), ratio);
    // The sign is flipped in integer form because the float xor of this width needs an AVX-512
    // extension beyond the avx512f these functions are compiled for.
    return {sub(mul(world.x, spread16(view::kCos30)), mul(world.y, spread16(view::kSin30))), div(sub(along, world.z), ratio),
            _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(key), _mm512_set1_epi32(static_cast<int>(0x80000000u))))};
}

QM_SIXTEEN float foldLanes(Lanes16 v, bool least)
{
    alignas(64) float lane[16];
    _mm512_store_ps(lane, v);
    float out = lane[0];
    for (size_t i = 1; i < 16; ++i) out = least ? std::min(out, lane[i]) : std::max(out, lane[i]);
    return out;
}

// The steps of widePlace in the same order with sixteen lanes. The two have to change together, or
// a vertex's place and colour would depend on the processor and on its position in the list.
QM_SIXTEEN size_t placeSixteen(const VertexPass& pass, const Position* positions, const Vector3* sums, size_t count,
                               ScreenVertex* screen, VertexColour* colours, float (&bounds)[4])
{
    const size_t whole = count / 16 * 16;
    const std::array<float, 9>& rotation = *pass.rotation;
    const Lanes16 k = spread16(pass.k), cosYaw = spread16(pass.cosYaw), sinYaw = spread16(pass.sinYaw);
    Lanes16 leastX = spread16(bounds[0]), leastY = spread16(bounds[1]), mostX = spread16(bounds[2]), mostY = spread16(bounds[3]);
    for (size_t v = 0; v < whole; v += 16) {
        const Three16 turned = turn(rotation, loadRecords16(positions[v].data()));
        const Three16 q{add(turned.x, spread16(pass.offset[0])), add(turned.y, spread16(pass.offset[1])),
                        add(turned.z, spread16(pass.offset[2]))};
        const Three16 world{sub(add(spread16(pass.x), mul(mul(k, q.x), cosYaw)), mul(mul(k, q.z), sinYaw)),
                            add(add(spread16(pass.y), mul(mul(k, q.x), sinYaw)), mul(mul(k, q.z), cosYaw)),
                            add(spread16(pass.baseZ), mul(mul(k, q.y), spread16(pass.lift)))};
        const Three16 a = turn(rotation, unitOrSame(loadRecords16(sums[v].data())));
        const Three16 normal{sub(mul(a.x, cosYaw), mul(a.z, sinYaw)), add(mul(a.x, sinYaw), mul(a.z, cosYaw)), a.y};
        const Three16 at = projectSixteen(*pass.camera, world);
        const Lanes16 x = sub(at.x, spread16(pass.scrollX)), y = sub(at.y, spread16(pass.scrollY));
        // The new value comes first and the older bound second, which keeps the bound when x is
        // NaN.
        leastX = least16(x, leastX);
        leastY = least16(y, leastY);
        mostX = most16(x, mostX);
        mostY = most16(y, mostY);
        storeRecords16(&screen[v].x, {mul(x, spread16(pass.scale)), mul(y, spread16(pass.scale)), at.z});
        storeRecords16(&colours[v].r, lightSixteen(pass.lights, world, normal));
    }
    const float before[4] = {bounds[0], bounds[1], bounds[2], bounds[3]};
    bounds[0] = firstZero(foldLanes(leastX, true), before[0], screen, whole, true);
    bounds[1] = firstZero(foldLanes(leastY, true), before[1], screen, whole, false);
    bounds[2] = firstZero(foldLanes(mostX, false), before[2], screen, whole, true);
    bounds[3] = firstZero(foldLanes(mostY, false), before[3], screen, whole, false);
    return whole;
}

bool processorHasAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
}

} // namespace

// Zero tells the caller that no normal was written, either because eightLanes() is false or
// because wideFaceNormals took no batch.
size_t faceNormals(std::span<const Position> positions, std::span<const std::array<uint32_t, 3>> triangles,
                   std::span<lanes::Float4> normals)
{
    return eightLanes() ? wideFaceNormals(positions, triangles, normals) : 0;
}

size_t placeVertices(const VertexPass& pass, const Position* positions, const Vector3* sums, size_t count,
                     ScreenVertex* screen, VertexColour* colours, float (&bounds)[4])
{
    // The negated comparison also turns away a NaN scale. Returning before any batch leaves the
    // outputs and bounds untouched.
    if (!eightLanes() || !(pass.scale >= 1.0f) || !std::isfinite(pass.scale)) return 0;
    // Whole sixteens first where the processor has AVX-512, then an eight.
    static const bool avx512 = processorHasAvx512();
    // The processor is asked once, at the first call that gets this far, and the answer is kept.
    const size_t done = avx512 ? placeSixteen(pass, positions, sums, count, screen, colours, bounds) : 0;
    // The eights start where the sixteens stopped and continue from the bounds they left. For 45
    // vertices the sixteens place 32 and the eights 8 of the other 13, so 40 is returned; without
    // AVX-512 the eights alone also reach 40.
    return done + widePlace(pass, positions + done, sums + done, count - done, screen + done, colours + done, bounds);
}

#else

// Builds without the wide lanes keep the same two functions, so callers need no condition of their
// own: a result of 0 leaves all the triangles to them.
size_t faceNormals(std::span<const Position>, std::span<const std::array<uint32_t, 3>>, std::span<lanes::Float4>)
{
    return 0;
}

// The bounds stay as they were here too, so a caller can go on from vertex 0 with them.
size_t placeVertices(const VertexPass&, const Position*, const Vector3*, size_t, ScreenVertex*, VertexColour*, float (&)[4])
{
    return 0;
}

#endif

} // namespace qm::layer::eight
