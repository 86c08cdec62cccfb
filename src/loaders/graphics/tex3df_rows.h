// Runs of 3df texels into RGBA pixels: a portable converter and, where the
// processor has them, wider vector kernels picked once at run time.
#pragma once

#include "loaders/graphics/tex3df.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define QM_TEX3DF_X86_KERNELS 1
#endif

namespace qm::tex3df {

// The finished pixel of each texel byte, for the palette and colour-table formats.
using ByteTable = std::array<uint32_t, 256>;

enum class Kernels : uint8_t {
    Portable,  // plain code (SSE2 on x86-64)
    Avx2,
    Avx512,  // AVX2 kernels, and 512-bit byte permutes for the byte-table formats
};

// The kernels this processor runs, Portable first and the fastest last.
std::span<const Kernels> supportedKernels();

// `count` texels at `in` (bytesPerTexel each, all of them readable) into
// `count` pixels at `out`. `table` is read for P8 and Yiq only. Every kernel
// set gives the same pixels.
void convertTexels(Kernels kernels, Tex3dfFormat format, const ByteTable& table, const uint8_t* in, uint8_t* out,
                   size_t count);

// The same with the fastest kernels.
void convertTexels(Tex3dfFormat format, const ByteTable& table, const uint8_t* in, uint8_t* out, size_t count);

namespace detail {
// The vector kernels: each converts a leading part of the run, a whole number
// of its blocks, and returns how many texels that was.
size_t convertAvx2(Tex3dfFormat format, const ByteTable& table, const uint8_t* in, uint8_t* out, size_t count);
size_t convertAvx512(Tex3dfFormat format, const ByteTable& table, const uint8_t* in, uint8_t* out, size_t count);
} // namespace detail

} // namespace qm::tex3df
