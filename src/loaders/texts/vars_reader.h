// Reads a classic world object's variables file, variables\<name>.var, out of
// an open archive (the classic game keeps them in common/other.dat).
#pragma once

#include "loaders/store/archive.h"
#include "loaders/texts/vars_file.h"
#include "platform/result.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm::vars {

// The file's bytes with the pairs that point into them. Moving keeps the
// pairs valid; copying is refused, as a copy's pairs would point elsewhere.
class VarsFile {
public:
    static Result<VarsFile> parse(std::vector<uint8_t> bytes);

    VarsFile(VarsFile&&) noexcept = default;
    VarsFile& operator=(VarsFile&&) noexcept = default;
    VarsFile(const VarsFile&) = delete;
    VarsFile& operator=(const VarsFile&) = delete;

    std::span<const VarPair> pairs() const { return pairs_; }

private:
    VarsFile(std::vector<uint8_t> bytes, std::vector<VarPair> pairs) : bytes_(std::move(bytes)), pairs_(std::move(pairs)) {}

    std::vector<uint8_t> bytes_;
    std::vector<VarPair> pairs_;
};

// The entry "variables\" + name + ".var", matched ignoring ASCII case. None
// when the archive has no such entry. An entry name over 112 bytes is
// NoSpaceLeft; a damaged read passes its error on (Truncated, OutOfMemory).
Result<std::optional<VarsFile>> readVars(const Archive& archive, std::string_view objectName);

} // namespace qm::vars
