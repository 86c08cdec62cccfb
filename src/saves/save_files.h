// The files one save writes and one load reads: the slot's text and its
// thumbnail, written only through the atomic writer, the text first, so a
// failure never costs the old save; and the slot's text read back whole
// under the limit a load takes.
#pragma once

#include "platform/png.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::saves {

inline constexpr size_t kSaveReadLimit = size_t{64} << 20;

// The file calls a save makes, one seam so that each can fail in a test.
class SaveFiles {
public:
    virtual ~SaveFiles() = default;
    // Creates the folder and its missing parents; an existing one is no error.
    virtual Status makeFolder(const std::string& path) = 0;
    virtual Status writeAtomic(const std::string& path, std::span<const uint8_t> bytes) = 0;
    virtual Status remove(const std::string& path) = 0;
};

// The file system's own calls. A folder that had to be made is synced into
// its parent, so the save inside it survives a crash with it.
SaveFiles& systemSaveFiles();

// Writes a save into the slot path: the folder first (when given), then
// the text, then the thumbnail (its PNG) or, without a picture, the old
// thumbnail removed (a failure there ignored). Errors: StreamTooLong for a
// text over what a load reads (nothing written), NoSpaceLeft for a
// thumbnail path over 520 bytes (the text written), and the seam's errors:
// one at the folder or the text leaves the old text and thumbnail whole,
// one at the thumbnail keeps the new text and the old thumbnail.
Status writeSave(SaveFiles& files, const std::optional<std::string>& folder, const std::string& slotPath,
                 std::string_view text, const std::optional<png::Image>& thumbnail);

// The thumbnail of a frame: the picture (rows of width × 4 bytes RGBA)
// shrunk to 213 × 160, each pixel the mean of the box it covers; empty for
// an empty picture or one with fewer bytes than its sides declare.
std::vector<uint8_t> shrinkToThumbnail(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

// The slot's whole text. Errors: FileNotFound for an empty slot,
// StreamTooLong over 64 MiB, the file's read errors, OutOfMemory.
Result<std::string> readSaveFile(const std::string& slotPath);

} // namespace qm::saves
