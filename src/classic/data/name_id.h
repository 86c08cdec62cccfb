// Finding a class script's classic id cheaply: the value of its own "nameID"
// assignment read straight from the text (no tokens, no tree), else the first
// one found through its "#include" lines in the archive.
#pragma once

#include "platform/function_ref.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {
class Archive;
struct ArchiveEntry;
}

namespace qm::classic {

// The value of the text's last acceptable "nameID = value" outside comments
// and strings (the name in any ASCII case; the value a number or a quoted
// text), read as a 32-bit float; none without one or when it is no number.
std::optional<float> scanNameId(std::string_view text);

// The offset of the next "#include " (nine bytes, any ASCII case) at or after
// `start`, or none.
std::optional<size_t> findInclude(std::string_view text, size_t start);

// The text's own nameID, else the first found through its include lines
// ("classes\" + the name, looked up in the archive; comments do not hide
// them), following at most `depth` levels. Unreadable includes are passed over.
std::optional<float> findNameId(const Archive& archive, std::string_view text, uint32_t depth);

// An entry's bytes for the include search, or none when they cannot be read;
// the text may be overwritten by the next read.
using EntryText = FunctionRef<std::optional<std::string_view>(const ArchiveEntry&)>;

// The same, with the included entries read through `read`.
std::optional<float> findNameId(const Archive& archive, std::string_view text, uint32_t depth, EntryText read);

} // namespace qm::classic
