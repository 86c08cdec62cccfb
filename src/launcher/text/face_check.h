// A TrueType file's table directory, checked before the font reader trusts
// it: stb_truetype reads offsets without bounds, so a cut or damaged face
// is refused here instead.
#pragma once

#include <cstdint>
#include <span>

namespace qm::launcher::text {

// True when the file starts as a TrueType or OpenType font, its table
// directory and every table lie within the bytes, and the tables a face
// needs to be baked are there.
bool faceLooksWhole(std::span<const uint8_t> bytes);

} // namespace qm::launcher::text
