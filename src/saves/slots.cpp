/*
 * Builds the save slot list of the menu from a folder of save files. scanSlots turns each slot
 * number into a path and hands it to scanOne, which takes the modification time, the label from
 * the head of the save and the pixels from the PNG beside it. Labels go into the menu state and
 * pixels to the SlotThumbnails receiver. The best time so far travels from slot to slot by
 * reference, so the newest slot is settled only when the loop ends. No failure is returned to the
 * caller.
 */
#include "saves/slots.h"

#include "platform/files.h"
#include "platform/png_thumbnail.h"

#include <array>
#include <limits>
#include <vector>

namespace qm::saves {
namespace {

// substr clamps its count, so a text shorter than the prefix compares unequal without a length
// check.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Up to the first 1,024 bytes of the file, read until they are in or the
// file ends; none when it cannot be opened.
std::optional<std::string> readHead(const std::string& path)
{
    Result<files::File> file = files::File::open(nullptr, path);
    if (!file) return std::nullopt;
    std::array<uint8_t, kLabelHeadBytes> buffer;
    size_t filled = 0;
    while (filled < buffer.size()) {
        const Result<size_t> got = file->readAt(filled, std::span(buffer).subspan(filled));
        // An error midway counts as the end of the file, so the bytes already read can still give
        // a label.
        if (!got || *got == 0) break;
        filled += *got;
    }
    return std::string(reinterpret_cast<const char*>(buffer.data()), filled);
}

// The whole thumbnail file when it is no larger than the reader takes.
std::optional<std::vector<uint8_t>> readThumbnailFile(const std::string& path)
{
    Result<files::File> file = files::File::open(nullptr, path);
    if (!file) return std::nullopt;
    const Result<uint64_t> size = file->size();
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (!size || *size > png::kThumbnailFileLimit) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(*size));
    size_t filled = 0;
    while (filled < bytes.size()) {
        const Result<size_t> got = file->readAt(filled, std::span(bytes).subspan(filled));
        // Unlike readHead, a short read gives nothing, since part of an image is of no use.
        if (!got || *got == 0) return std::nullopt;
        filled += *got;
    }
    return bytes;
}

void scanOne(const std::string& path, uint32_t index, ui::MenuState& menu, SlotThumbnails& thumbnails,
             int64_t& bestTime)
{
    if (const Result<files::FileStat> stat = files::statAt(files::baseOf(nullptr), path); stat) {
        // The strict comparison, with slots scanned in rising order, is what leaves a tie with the
        // lower slot.
        if (stat->modifiedNs > bestTime) {
            bestTime = stat->modifiedNs;
            menu.newestSlot = static_cast<uint8_t>(index);
            menu.hasNewest = true;
        }
    }
    const std::optional<std::string> head = readHead(path);
    if (!head) {
        menu.slotNames[index].clear();
        thumbnails.clear(index);
        return;
    }
    menu.slotNames[index] = slotLabel(*head);

    const Result<std::string> thumbnailPath = fmtThumbnailPath(path);
    if (!thumbnailPath) return;
    const std::optional<std::vector<uint8_t>> file = readThumbnailFile(*thumbnailPath);
    // An unreadable file becomes an error here, so it ends in the same clear as a failed decode.
    const Result<std::vector<uint8_t>> pixels =
        file ? png::decodeThumbnail(*file) : Result<std::vector<uint8_t>>(Error::FileNotFound);
    if (pixels) thumbnails.set(index, *pixels);
    else thumbnails.clear(index);
}

} // namespace

std::optional<std::string> slotPath(const std::optional<std::string>& savesFolder, uint32_t slotIndex)
{
    if (!savesFolder || slotIndex >= kSlotCount) return std::nullopt;
    std::string path = *savesFolder + "/slot" + std::to_string(slotIndex + 1) + ".qmsave";
    // 511 bytes pass and 512 do not, which leaves one byte for the NUL.
    if (path.size() >= kSlotPathCapacity) return std::nullopt;
    return path;
}

Result<std::string> fmtThumbnailPath(std::string_view path, size_t capacity)
{
    constexpr std::string_view kSuffix = ".png";
    if (path.size() + kSuffix.size() >= capacity) return Error::NoSpaceLeft;
    return std::string(path) + std::string(kSuffix);
}

std::string slotLabel(std::string_view head)
{
    std::string label;
    bool taken = false;
    while (!head.empty()) {
        const size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        // A last line without a newline empties the head and so ends the loop.
        head = end == std::string_view::npos ? std::string_view{} : head.substr(end + 1);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (startsWith(line, "world ")) break;
        if (startsWith(line, "current ")) {
            // A name line wins in either order: once one is taken, a later current line is
            // ignored.
            if (!taken) {
                label = line.substr(8);
                taken = true;
            }
        } else if (startsWith(line, "name ") && line.size() > 5) {
            label = line.substr(5);
            taken = true;
        }
    }
    return label;
}

void scanSlots(const std::optional<std::string>& savesFolder, ui::MenuState& menu, SlotThumbnails& thumbnails)
{
    menu.newestSlot = 0;
    menu.hasNewest = false;
    // The lowest value lets even a negative time, one before the epoch, become the best.
    int64_t bestTime = std::numeric_limits<int64_t>::min();
    for (uint32_t index = 0; index < kSlotCount; ++index) {
        const std::optional<std::string> path = slotPath(savesFolder, index);
        if (!path) continue;
        scanOne(*path, index, menu, thumbnails, bestTime);
    }
}

} // namespace qm::saves
