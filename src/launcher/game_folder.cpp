/*
 * Tests a game path step by step and reports what it finds as a status instead of an error.
 * checkGameFolder opens the folder and then its dat folder; where either fails, takeProject gets a
 * chance to accept the path as a project or package before the failure is recorded. namedPackage
 * and playAvailable work on the finished result.
 */
#include "launcher/game_folder.h"

#include "loaders/store/archive.h"
#include "loaders/store/dat_folder.h"
#include "loaders/store/game_path.h"
#include "loaders/store/manifest.h"
#include "loaders/texts/string_table.h"
#include "platform/files.h"
#include "platform/utf8.h"

namespace qm::launcher {
namespace {

constexpr uint32_t kLanguageTextId = 950;

// Reads up to the first character that is not a digit: "12x" gives 12, "x12" gives 0.
uint8_t leadingNumber(std::string_view text)
{
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Testing after each digit keeps the value below 2,560, so even a very long number cannot
        // overflow.
        if (value > 255) return 0;
    }
    return static_cast<uint8_t>(value);
}

// A path the start-up plays as a project or package, though it is no classic
// game folder: found, with the manifest's title to show.
bool takeProject(Io& io, std::string_view gamePath, GameFolder& out)
{
    // Before "::" the name means the namespace, although a parameter has the same name.
    const gamePath::Kind kind = gamePath::classify(io, gamePath);
    if (kind != gamePath::Kind::Package && kind != gamePath::Kind::Project) return false;
    const ManifestSummary summary = manifest::readSummary(manifest::read(io, gamePath));
    out.projectTitle = summary.title;
    // A manifest without a title falls back to the last part of the path, cut to the 128 bytes the
    // title can hold.
    if (out.projectTitle.empty()) (void)out.projectTitle.set(utf8::cutAt(files::lastComponent(gamePath), 128));
    out.status = FolderStatus::ProjectFound;
    return true;
}

} // namespace

uint8_t editionLanguage(Io& io, DirHandle datFolder)
{
    const Result<Archive> archive = Archive::open(io, datFolder, "common/lang.dat");
    if (!archive) return 0;
    const ArchiveEntry* entry = archive->find("string.tab");
    if (entry == nullptr) return 0;
    const Result<std::vector<uint8_t>> bytes = archive->readEntry(*entry);
    if (!bytes) return 0;
    const Result<texts::IdTextMap> table = texts::parseKeyValues(std::span<const uint8_t>(*bytes));
    if (!table) return 0;
    const auto found = table->find(kLanguageTextId);
    return found == table->end() ? 0 : leadingNumber(found->second);
}

GameFolder checkGameFolder(Io& io, std::string_view gamePath, std::string_view settingsFolder)
{
    GameFolder out;
    // Scanned before the path is tested, so the packages are listed whatever the status turns out
    // to be.
    out.packages = packages::scan(io, gamePath, settingsFolder);
    if (gamePath.empty()) return out;

    const Result<OwnedDir> game = openOwnedDir(io, workingFolder(), gamePath);
    if (!game) {
        if (!takeProject(io, gamePath, out)) out.status = FolderStatus::NotFound;
        return out;
    }
    const Result<DirHandle> dat = fs::openDatFolder(io, game->handle());
    if (!dat) {
        if (!takeProject(io, gamePath, out)) out.status = FolderStatus::NotGameFolder;
        return out;
    }
    const OwnedDir datFolder(io, *dat);
    out.editionLanguage = editionLanguage(io, datFolder.handle());
    // A missing "avi" folder only clears this flag; the game still counts as found.
    out.hasVideos = openOwnedDir(io, game->handle(), "avi").ok();
    out.status = FolderStatus::Found;
    return out;
}

const PackageEntry* namedPackage(const std::vector<PackageEntry>& packages, std::string_view packageSetting)
{
    if (packageSetting.empty()) return nullptr;
    for (const PackageEntry& entry : packages)
        if (qm::text::equalsIgnoreCase(entry.name, packageSetting)) return &entry;
    return nullptr;
}

bool playAvailable(const GameFolder& folder, std::string_view packageSetting)
{
    if (folder.status != FolderStatus::Found && folder.status != FolderStatus::ProjectFound) return false;
    const PackageEntry* named = namedPackage(folder.packages, packageSetting);
    // A setting that names no listed package does not block PLAY; only a listed, incompatible one
    // does.
    return named == nullptr || named->compatible;
}

} // namespace qm::launcher
