#include "launcher/folder_pick.h"

#include "launcher/settings/settings.h"
#include "platform/sdl/folder_dialog.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace qm::launcher {
namespace {

// Written by the picker's callback (any thread) after it claimed the dialog,
// read by the loop after it saw `answered` equal its dialog's number. Each
// dialog has its own number; the callback gets it as its user data.
struct FolderPick {
    std::atomic<uint64_t> waiting{0};  // the dialog waited for; 0 none
    std::atomic<uint64_t> answered{0}; // the dialog whose answer is in place
    uint64_t lastNumber = 0;           // main thread only
    uint64_t length = 0;
    std::array<char, PathText::kCapacity> path{};
};

FolderPick pick;

void folderChosen(void* userData, const char* const* fileList, int)
{
    const std::unique_ptr<const uint64_t> ticket(static_cast<const uint64_t*>(userData));
    const uint64_t number = *ticket;
    uint64_t expected = number;
    // Only the dialog still waited for may write, and only once.
    if (!pick.waiting.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) return;
    pick.length = 0;
    if (fileList != nullptr && fileList[0] != nullptr) {
        const std::string_view chosen = fileList[0];
        // A longer path cut to fit would name another folder.
        if (chosen.size() > pick.path.size())
            warnPathTooLong(chosen);
        else {
            std::memcpy(pick.path.data(), chosen.data(), chosen.size());
            pick.length = chosen.size();
        }
    }
    pick.answered.store(number, std::memory_order_release);
}

} // namespace

DialogStart startFolderDialog(platform::Window* window, std::string_view gamePath)
{
    if (folderDialogOpen()) return DialogStart::AlreadyOpen;
    if (platform::folderPickerCommand(nullptr).empty()) return DialogStart::NoPicker;
    const std::string location(gamePath);
    const uint64_t number = ++pick.lastNumber;
    pick.answered.store(0, std::memory_order_relaxed);
    pick.waiting.store(number, std::memory_order_release);
    // The callback owns the ticket: it tells a late answer from the current one.
    auto ticket = std::make_unique<uint64_t>(number);
    platform::showOpenFolderDialog(&folderChosen, ticket.release(), window,
                                   location.empty() ? nullptr : location.c_str());
    return DialogStart::Started;
}

bool folderDialogOpen()
{
    return pick.lastNumber != 0 && (pick.waiting.load(std::memory_order_acquire) == pick.lastNumber ||
                                    pick.answered.load(std::memory_order_acquire) == pick.lastNumber);
}

std::optional<std::string_view> takeFolderAnswer()
{
    if (pick.lastNumber == 0 || pick.answered.load(std::memory_order_acquire) != pick.lastNumber) return std::nullopt;
    pick.answered.store(0, std::memory_order_relaxed);
    return std::string_view(pick.path.data(), static_cast<size_t>(pick.length));
}

void forgetFolderDialog()
{
    pick.waiting.store(0, std::memory_order_release);
    pick.answered.store(0, std::memory_order_relaxed);
}

} // namespace qm::launcher
