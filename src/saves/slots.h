// The 30 save slots: their file names, the thumbnail beside each, and the
// slot list the load and save pages show (a label per slot, its thumbnail,
// the newest slot), read from the first 1,024 bytes of each save.
#pragma once

#include "platform/result.h"
#include "ui/state/interface_records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::saves {

inline constexpr uint32_t kSlotCount = ui::kSlotCount;
// A slot path, like every path the file calls take, ends in a NUL byte
// inside its buffer: 511 bytes of text at most.
inline constexpr size_t kSlotPathCapacity = 512;
// Room for a slot path of the full 511 bytes and its ".png".
inline constexpr size_t kThumbnailPathCapacity = 520;
inline constexpr size_t kLabelHeadBytes = 1024;

// "<folder>/slot<index + 1>.qmsave"; none without a folder, for an index
// past the last slot, or when it does not fit its 512-byte buffer.
std::optional<std::string> slotPath(const std::optional<std::string>& savesFolder, uint32_t slotIndex);

// The path followed by ".png". Errors: NoSpaceLeft when it and its NUL do
// not fit `capacity` bytes.
Result<std::string> fmtThumbnailPath(std::string_view path, size_t capacity = kThumbnailPathCapacity);

// The label of a save from its first bytes: the "current" line's level,
// replaced by a non-empty "name" line; lines from the first "world " line
// on are not read. Empty when neither line comes first.
std::string slotLabel(std::string_view head);

// Where the slot list's thumbnails go: the screens make a texture of the
// pixels (213 × 160 RGBA) or drop the slot's texture.
class SlotThumbnails {
public:
    virtual ~SlotThumbnails() = default;
    virtual void set(uint32_t slotIndex, std::span<const uint8_t> pixels) = 0;
    virtual void clear(uint32_t slotIndex) = 0;
};

// Rebuilds the menu's slot list from the folder. A slot whose path does
// not fit keeps its label and thumbnail; one whose file cannot be opened
// has neither. A thumbnail that is missing, over 1 MiB or not exactly the
// game's shape gives the slot none and keeps its label. The newest slot
// is the one modified last; a tie goes to the lower slot.
void scanSlots(const std::optional<std::string>& savesFolder, ui::MenuState& menu, SlotThumbnails& thumbnails);

} // namespace qm::saves
