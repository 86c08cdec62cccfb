/*
 * Turns the state of the game folder and the package setting into the title, detail and warning
 * flag of the status row. statusText goes by elimination: an unusable folder first, then an
 * incompatible package, then a project, and last a found game folder. The order decides which
 * message wins, since each case returns at once.
 */
#include "launcher/status_text.h"

#include "platform/utf8.h"

#include <array>

namespace qm::launcher {
namespace {

constexpr std::array<std::string_view, 10> kLanguageNames = {
    "English", "English", "Polish", "German", "French", "Russian", "Dutch", "Spanish", "Italian", "Hungarian",
};

// Three bytes in UTF-8, and the room for a name is counted in bytes as well.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kNotListed = " is not in a mods folder any more: the original game starts.";

// The name followed by the tail; a name that leaves no room is cut at a
// whole character and marked with the ellipsis.
void setNameAndTail(qm::text::FixedString<kStatusDetailCapacity>& detail, std::string_view name, std::string_view tail)
{
    if (detail.set(qm::text::cat(name, tail))) return;
    // The subtraction is unsigned, so the tail may take at most 197 bytes. kNotListed takes 60,
    // which leaves 200 - 60 - 3 = 137 bytes for the name.
    const size_t room = kStatusDetailCapacity - tail.size() - kEllipsis.size();
    (void)detail.set(qm::text::cat(utf8::cutAt(name, room), kEllipsis, tail));
}

void setFoundDetail(StatusText& out, const GameFolder& folder)
{
    const std::string_view files =
        folder.hasVideos ? "All required files are present." : "No avi folder: videos and some music will not play.";
    const std::string_view language = languageName(folder.editionLanguage);
    // A language number without a name leaves out the edition and shows the file note alone.
    if (language.empty())
        (void)out.detail.set(files);
    else
        (void)out.detail.set(qm::text::cat(language, " edition. ", files));
}

} // namespace

std::string_view languageName(uint8_t language)
{
    return language < kLanguageNames.size() ? kLanguageNames[language] : std::string_view{};
}

StatusText statusText(const GameFolder& folder, std::string_view packageSetting)
{
    StatusText out;
    // Set up front so that every early return for a bad folder or package is a warning; cleared
    // once both checks are past.
    out.warning = true;
    switch (folder.status) {
    case FolderStatus::NotSet:
        out.title = "Game folder not set";
        (void)out.detail.set("Choose the Harrowdeep folder (with dat and avi) to play.");
        return out;
    case FolderStatus::NotFound:
        out.title = "Game folder not found";
        (void)out.detail.set("It may have been moved or deleted. Choose the Harrowdeep folder again.");
        return out;
    case FolderStatus::NotGameFolder:
        out.title = "Not a Harrowdeep folder";
        (void)out.detail.set("It has no dat folder. Choose the folder with dat and avi.");
        return out;
    case FolderStatus::Found:
    case FolderStatus::ProjectFound:
        break;
    }
    const PackageEntry* named = namedPackage(folder.packages, packageSetting);
    // Stands before the project and game folder cases, so an incompatible package is reported for
    // either.
    if (named != nullptr && !named->compatible) {
        out.title = "Package needs a newer Quillmoor";
        (void)out.detail.set("Update Quillmoor to play it, or choose the original game.");
        return out;
    }
    out.warning = false;
    if (folder.status == FolderStatus::ProjectFound) {
        out.title = "Project found";
        (void)out.detail.set(folder.projectTitle.view());
        return out;
    }
    out.title = "Game folder found";
    // A setting that matches no listed package is only mentioned in the detail: the title stays
    // and the warning flag remains false.
    if (named == nullptr && !packageSetting.empty())
        setNameAndTail(out.detail, packageSetting, kNotListed);
    else
        setFoundDetail(out, folder);
    return out;
}

} // namespace qm::launcher
