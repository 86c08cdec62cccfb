/*
 * Finds a project's manifest text in a folder or package and turns it into fields. read picks the
 * source by the path's ending and folds failures into an empty text, from which both parsers give
 * their defaults. parse hands out slices, so the text must outlive its result, while readSummary
 * keeps fixed-size values and converts the version and format. Both take key lines in order, so a
 * later usable value replaces an earlier one for the same key.
 */
#include "loaders/store/manifest.h"

#include "loaders/store/package.h"
#include "loaders/store/safe_path.h"
#include "platform/numbers.h"
#include "platform/utf8.h"

#include <optional>
#include <vector>

namespace qm::manifest {
namespace {

// An unsigned 16-bit decimal: optional "+", digits, "_" between digits.
std::optional<uint16_t> readVersionNumber(std::string_view part)
{
    // A minus sign is refused before parsing, so "-0" is no version number either.
    if (!part.empty() && part.front() == '-') return std::nullopt;
    const Result<uint64_t> value = numbers::parseUnsignedBits(part, 16);
    if (!value) return std::nullopt;
    return static_cast<uint16_t>(*value);
}

// Packs major low and minor high: "0.1" gives 0 | 1 << 16 = 65536, and "2" has minor 0 and gives
// 2. In "1.2.3" the text after the second dot is not looked at, so it reads as 1.2.
std::optional<uint32_t> readVersion(std::string_view value)
{
    const size_t dot = value.find('.');
    const std::optional<uint16_t> major = readVersionNumber(value.substr(0, dot));
    if (!major) return std::nullopt;
    uint16_t minor = 0;
    if (dot != std::string_view::npos) {
        const std::string_view rest = value.substr(dot + 1);
        const std::optional<uint16_t> read = readVersionNumber(rest.substr(0, rest.find('.')));
        if (!read) return std::nullopt;
        minor = *read;
    }
    return uint32_t{*major} | (uint32_t{minor} << 16);
}

std::string readPackageAt(Io& io, std::string_view path)
{
    const auto [folder, name] = splitPackagePath(path);
    const Result<SafePath> safeName = SafePath::checkName(name);
    if (!safeName) return {};
    const Result<OwnedDir> dir = openOwnedDir(io, workingFolder(), folder);
    if (!dir) return {};
    std::string text;
    // The package exists only within this `if`, so it is gone before `dir` closes the folder it
    // was opened from.
    if (Result<Package> package = Package::open(io, dir->handle(), *safeName)) {
        if (Result<std::string> read = readFromPackage(*package)) text = std::move(*read);
    }
    return text;
}

std::string readFromFolder(Io& io, std::string_view path)
{
    const Result<OwnedDir> dir = openOwnedDir(io, workingFolder(), path);
    if (!dir) return {};
    std::string text;
    if (const Result<std::vector<uint8_t>> bytes = readWholeFile(io, dir->handle(), kFileName, kReadLimit))
        text.assign(bytes->begin(), bytes->end());
    return text;
}

} // namespace

bool isPackagePath(std::string_view path) { return text::endsWithIgnoreCase(path, ".qmp"); }

Result<std::string> readFromPackage(const Package& package)
{
    for (const PackageIndexEntry& entry : package.entries()) {
        if (entry.name != kFileName) continue;
        // The index size is tested first, so an oversized entry is refused without a read. The
        // first entry of this name decides; later ones are not tried.
        if (entry.size > kReadLimit) return Error::StreamTooLong;
        QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, package.readEntry(entry));
        return catchOutOfMemory([&]() -> Result<std::string> { return std::string(bytes.begin(), bytes.end()); });
    }
    return Error::BadPackage;
}

PackagePlace splitPackagePath(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {".", path};
    // For "/a.qmp" the part before the slash is empty, and an empty path would open the working
    // folder instead of the root. "mods/a.qmp" splits into "mods" and "a.qmp".
    return {slash == 0 ? std::string_view("/") : path.substr(0, slash), path.substr(slash + 1)};
}

std::string read(Io& io, std::string_view projectPath)
{
    // Out of memory reads as no manifest at all, as a missing one does.
    Result<std::string> text = catchOutOfMemory([&]() -> Result<std::string> {
        // The ending alone chooses: a folder whose name ends in ".qmp" is opened as a package and
        // not tried as a folder.
        return isPackagePath(projectPath) ? readPackageAt(io, projectPath) : readFromFolder(io, projectPath);
    });
    return text ? std::move(text).value() : std::string();
}

Manifest parse(std::string_view text)
{
    Manifest out;
    text::forEachKeyLine(text, [&](const text::KeyLine& line) {
        if (line.key == "format") out.format = line.value;
        else if (line.key == "engine") out.engine = line.value;
        else if (line.key == "id") out.id = line.value;
        else if (line.key == "title") out.title = line.value;
        else if (line.key == "base") out.base = line.value;
        else if (line.key == "language") out.language = line.value;
        else if (line.key == "game") out.game = line.value;
    });
    return out;
}

ManifestSummary readSummary(std::string_view text)
{
    ManifestSummary out;
    text::forEachKeyLine(text, [&](const text::KeyLine& line) {
        if (line.key == "format") {
            if (line.value == "qms") out.format = ProjectFormat::Qms;
            else if (line.value == "classic") out.format = ProjectFormat::Classic;
        } else if (line.key == "engine") {
            // An unreadable version leaves the field as it was, 0.1 unless an earlier line set it.
            if (const std::optional<uint32_t> version = readVersion(line.value)) out.engineVersion = *version;
        } else if (line.key == "id") {
            out.id.set(utf8::cutAt(line.value, decltype(out.id)::kCapacity));
        } else if (line.key == "title") {
            out.title.set(utf8::cutAt(line.value, decltype(out.title)::kCapacity));
        } else if (line.key == "base") {
            if (line.value == "ru") out.baseIsRussian = true;
            else if (line.value == "en") out.baseIsRussian = false;
        }
    });
    return out;
}

} // namespace qm::manifest
