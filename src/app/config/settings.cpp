/*
 * Finds where the settings live, lays the file's values over the built-in defaults and writes the
 * record back whole. The read settles the location first, then parses, and handles the hand-off
 * file last, so a game_path from the settings file wins over a handed-off one. The unreadable mark
 * it leaves in the location is what holds back later writes, so callers must pass on the location
 * they got from the read.
 */
#include "app/config/settings.h"

#include "loaders/store/game_path.h"
#include "app/config/settings_text.h"
#include "platform/env.h"
#include "loaders/store/io.h"
#include "platform/files.h"
#include "platform/log.h"

#include <string>

namespace qm {
namespace {

constexpr size_t kFileLimit = 65536;
constexpr size_t kHandOffLimit = 4096;

// Without a user data folder both parts stay absent; when only the file path is refused, the
// folder is kept, which is why callers test the two parts separately.
SettingsLocation locate()
{
    SettingsLocation location;
    const std::optional<std::string> folder = env::userDataFolder();
    if (!folder) return location;
    if (!location.folder.emplace().set(*folder)) {
        location.folder.reset();
        return location;
    }
    if (!location.file.emplace().set(*folder + "/quillmoor.cfg")) location.file.reset();
    return location;
}

// A launcher of an earlier run (or an installer) may leave the chosen game
// folder in a file of its own; it is taken over once and deleted. While the
// settings file cannot be written the folder serves this run only, and the
// hand-off file stays for a later one.
void takeOverHandOff(Io& io, Settings& settings, const SettingsLocation& location)
{
    if (!location.folder || !settings.gamePath.empty()) return;
    const std::string path = std::string(location.folder->view()) + "/game_path";
    if (path.size() > SettingsLocation::kFileCapacity) return;
    const Result<std::string> text = readWholeText(io, workingFolder(), path, kHandOffLimit);
    if (!text || !settings::takeHandOffText(*text, settings)) return;
    if (location.unreadable) return;
    settings::write(settings, location);
    (void)files::remove(path);
}

} // namespace

namespace settings {

SettingsRead read(Io& io)
{
    SettingsRead out;
    out.location = locate();
    if (out.location.file) {
        const std::string_view file = out.location.file->view();
        const Result<std::string> text = readWholeText(io, workingFolder(), file, kFileLimit);
        if (text) {
            parseText(*text, out.settings);
            // The rewrite keeps the values just parsed and adds missing keys with their defaults.
            // As the whole text is made anew, comments and unknown keys of the old file do not
            // survive it.
            if (!isComplete(*text)) write(out.settings, out.location);
        } else if (text.error() == Error::FileNotFound) {
            write(out.settings, out.location);
        } else {
            // Must be set before the hand-off step below, which keeps its file when this mark is
            // present.
            out.location.unreadable = text.error();
            log::warn(text::cat(file, ": not read: ", errorName(text.error()), "; the defaults are used and the file ",
                                "is left as it is"));
        }
    }
    takeOverHandOff(io, out.settings, out.location);
    return out;
}

void write(const Settings& settings, const SettingsLocation& location)
{
    if (!location.file || location.unreadable) return;
    const std::string_view file = location.file->view();
    // The lambda joins formatting, folder creation and writing into one status, so whichever fails
    // first gives the single warning. The text is formatted first: if that fails, nothing on disk
    // is touched.
    const Status status = [&]() -> Status {
        QM_TRY_ASSIGN(const std::string text, formatText(settings));
        if (location.folder) QM_TRY(files::makePath(location.folder->view()));
        return files::writeAtomic(file, text);
    }();
    if (!status) log::warn(text::cat(file, ": not saved: ", errorName(status.error())));
}

void rememberGameFolder(Io& io, Settings& settings, const SettingsLocation& location, std::string_view givenFolder,
                        bool play)
{
    if (givenFolder.empty() || !location.file || !play) return;
    if (gamePath::isUsable(io, settings.gamePath.view()) || !gamePath::isUsable(io, givenFolder)) return;
    Settings::setPath(settings.gamePath, givenFolder);
    write(settings, location);
}

} // namespace settings

} // namespace qm
