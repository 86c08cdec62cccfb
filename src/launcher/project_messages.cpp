/*
 * Tells the player why a project folder cannot be played: it needs a newer engine, or the
 * installed game it builds on is missing. The report functions read the project's manifest, have
 * the matching text built and pass it to one helper that logs it and, on request, shows a message
 * box. The text functions take all they need as arguments and replace a message that grows too
 * long with a short fixed one.
 */
#include "launcher/project_messages.h"

#include "loaders/store/manifest.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sdl/locale.h"
#include "platform/sdl/message_box.h"
#include "platform/text.h"

namespace qm::locale {

// An exact comparison, so any other value, a longer tag included, selects English.
bool prefersRussian() { return platform::preferredLanguage() == "ru"; }

} // namespace qm::locale

namespace qm::project {
namespace {

constexpr std::string_view kBoxTitle = "Quillmoor";

// Logs first, so the message is on record even if the box cannot be shown.
void report(std::string_view text, bool showBox)
{
    logError(text);
    // Best effort: the line above already told the player.
    if (showBox) static_cast<void>(platform::showSimpleMessageBox(platform::MessageBoxKind::Error, kBoxTitle, text));
}

} // namespace

void logError(std::string_view text) { log::error(text); }

std::string newerEngineNeededText(uint32_t requiredVersion)
{
    std::string text = text::cat("This game folder is a Quillmoor project that needs Quillmoor ",
                                 manifest::versionMajor(requiredVersion), ".", manifest::versionMinor(requiredVersion),
                                 " or newer (this one reads ", "0.1", "). Update Quillmoor to play it.");
    // The whole text is swapped rather than cut, so the player gets a complete sentence.
    if (text.size() > kNewerEngineCapacity) return "This game folder needs a newer Quillmoor.";
    return text;
}

std::string classicGameMissingText(std::string_view projectPath, std::string_view gameFolder, bool russian)
{
    // Just the last part of the path appears in the message, which keeps it short.
    const std::string_view name = files::lastComponent(projectPath);
    std::string text;
    if (russian) {
        text = text::cat("Для ", name, " нужна установленная Harrowdeep, а в «", gameFolder,
                         "» её нет. Укажите папку Harrowdeep в окне запуска (удерживайте Shift при запуске Quillmoor) "
                         "или задайте её в QUILLMOOR_GAME.");
        // size() counts bytes, and a Cyrillic letter takes two in UTF-8, so the Russian text
        // reaches the limit with fewer letters than the English one.
        if (text.size() > kGameMissingCapacity)
            return "Для этой игры Quillmoor нужна установленная Harrowdeep: укажите её папку в окне запуска.";
    } else {
        text = text::cat(name, " needs the installed Harrowdeep, which is not in \"", gameFolder,
                         "\". Choose your Harrowdeep folder in the launcher (hold Shift when starting Quillmoor) or "
                         "set QUILLMOOR_GAME to it.");
        if (text.size() > kGameMissingCapacity)
            return "This Quillmoor game needs the installed Harrowdeep: choose its folder in the launcher.";
    }
    return text;
}

void reportNewerEngineNeeded(Io& io, std::string_view projectPath, bool showBox)
{
    const ManifestSummary summary = manifest::readSummary(manifest::read(io, projectPath));
    report(newerEngineNeededText(summary.engineVersion), showBox);
}

// Returns Error::None without reporting anything when the manifest's format is not Qms; otherwise
// reports the missing game and returns Error::NoGame.
Error reportClassicGameMissing(Io& io, std::string_view projectPath, std::optional<std::string_view> classicGameFolder,
                               bool showBox)
{
    const std::string text = manifest::read(io, projectPath);
    if (manifest::readSummary(text).format != ProjectFormat::Qms) return Error::None;
    // A folder passed by the caller wins, even an empty one; the manifest's own entry is used when
    // none was passed.
    const std::string_view folder = classicGameFolder ? *classicGameFolder : manifest::parse(text).game;
    report(classicGameMissingText(projectPath, folder, locale::prefersRussian()), showBox);
    return Error::NoGame;
}

} // namespace qm::project
