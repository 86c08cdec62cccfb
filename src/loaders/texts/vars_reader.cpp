/*
 * Finds an object's variables entry in an archive and returns its bytes together with the pairs
 * parsed from them; a missing entry is an empty optional, not an error.
 */
#include "loaders/texts/vars_reader.h"

#include <algorithm>
#include <array>

namespace qm::vars {

Result<VarsFile> VarsFile::parse(std::vector<uint8_t> bytes)
{
    QM_TRY_ASSIGN(std::vector<VarPair> pairs, vars::parse(std::span<const uint8_t>(bytes)));
    // Moving the vector keeps its buffer, so the pairs stay pointed at it.
    return VarsFile(std::move(bytes), std::move(pairs));
}

Result<std::optional<VarsFile>> readVars(const Archive& archive, std::string_view objectName)
{
    constexpr std::string_view kPrefix = "variables\\";
    constexpr std::string_view kSuffix = ".var";
    // Checked before copying, as the copies below test no bounds. With 10 bytes of prefix and 4 of
    // suffix, a 112-byte name leaves 98 for the object.
    if (objectName.size() > kArchiveNameSize - kPrefix.size() - kSuffix.size()) return Error::NoSpaceLeft;
    std::array<char, kArchiveNameSize> name{};
    char* end = std::copy(kPrefix.begin(), kPrefix.end(), name.data());
    end = std::copy(objectName.begin(), objectName.end(), end);
    end = std::copy(kSuffix.begin(), kSuffix.end(), end);

    // A name that fills the buffer has no closing zero, so the view carries its length.
    const ArchiveEntry* entry = archive.find(std::string_view(name.data(), static_cast<size_t>(end - name.data())));
    if (entry == nullptr) return std::optional<VarsFile>();
    QM_TRY_ASSIGN(std::vector<uint8_t> bytes, archive.readEntry(*entry));
    QM_TRY_ASSIGN(VarsFile file, VarsFile::parse(std::move(bytes)));
    return std::optional<VarsFile>(std::move(file));
}

} // namespace qm::vars
