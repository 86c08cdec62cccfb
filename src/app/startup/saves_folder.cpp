/*
 * Settles where saves go and whether the named archive is one the game has. Both functions report
 * trouble through their return value, and checkArchive logs it as well.
 */
#include "app/startup/saves_folder.h"

#include "loaders/store/safe_path.h"
#include "platform/env.h"
#include "platform/log.h"
#include "platform/text.h"

#include <algorithm>

namespace qm::app {
namespace {

bool sameArchivePath(std::string_view a, std::string_view b)
{
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    return std::ranges::equal(a, b, [&](char x, char y) { return x == y || (separator(x) && separator(y)); });
}

} // namespace

std::optional<std::string> savesFolder()
{
    std::string folder;
    if (const std::optional<std::string_view> value = env::nonEmpty("QUILLMOOR_SAVES")) {
        folder = *value;
    } else {
        const std::optional<std::string> data = env::userDataFolder();
        if (!data) return std::nullopt;
        folder = text::cat(*data, "/saves");
    }
    // The limit is on the whole text: 512 bytes pass, 513 give none, the same answer as a missing
    // user data folder.
    if (folder.size() > kSavesPathCapacity) return std::nullopt;
    return folder;
}

Result<size_t> checkArchive(std::string_view path, std::span<const std::string> archives)
{
    // An unsafe path skips the search and ends in the same log line and error as an unlisted one.
    if (isSafePath(path)) {
        const auto found = std::ranges::find_if(archives, [&](const std::string& name) { return sameArchivePath(name, path); });
        if (found != archives.end()) return static_cast<size_t>(found - archives.begin());
    }
    log::error(text::cat("archive not found: ", path));
    return Error::ArchiveNotFound;
}

} // namespace qm::app
