/*
 * Finds the entity scripts in the classic archives and makes one record of each. A Scan walks an
 * archive's entries, picks them by name and reads them through an EntryWindow; add() copies the
 * text into the arena, searches it for the name id and has makeEntity build the record. The common
 * archive gives class scripts and then heroes, and the listed folders add their heroes after that.
 * The records hold views, so the arena must outlive them.
 */
#include "classic/data/entity_scan.h"

#include "classic/data/name_id.h"
#include "loaders/store/archive.h"
#include "platform/checked.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/values/text_writer.h"

#include <array>

namespace qm::classic {

namespace {

constexpr std::string_view kCommonArchive = "common/other.dat";
constexpr std::string_view kClassesFolder = "classes\\";
constexpr uint32_t kIncludeSearchDepth = 4;

// One kind of class script: which file names belong to it, and how its name and name id are found.
// With throughIncludes the id search also follows the script's includes; without it only the
// script's own text is scanned.
struct PrefixRow {
    std::string_view prefix;
    std::string_view extensions[2];  // the second may be empty
    uint8_t kind;
    bool throughIncludes;
    bool keepsPrefix;
};

// No prefix is the start of another, so an entry can match one row at most. "wp_axe.ss" does not
// end in ".s", as its last two characters are "ss", so the two weapon extensions do not clash
// either.
constexpr std::array<PrefixRow, 5> kPrefixes = {{
    {"ft_", {".ss", ""}, 0, true, false},
    {"cw_", {".s", ""}, 1, false, false},
    {"ca_", {".s", ""}, 2, false, false},
    {"ci_", {".s", ""}, 3, false, false},
    {"wp_", {".s", ".ss"}, 4, true, true},
}};

// The entry's last component without its extension.
std::string_view stem(std::string_view path)
{
    // Both kinds of slash count as separators, and only the last dot starts the extension:
    // "classes\ft_guard.ss" gives "ft_guard", and "a.b.ss" gives "a.b".
    const size_t separator = path.find_last_of("/\\");
    const std::string_view last = separator == std::string_view::npos ? path : path.substr(separator + 1);
    const size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? last : last.substr(0, dot);
}

// The scan reads every class script and most of their includes, which lie
// together in the archive: one read of a window serves every entry inside it,
// in place of one read an entry.
class EntryWindow {
public:
    EntryWindow(Io& io, const Archive& archive) : io_(io), archive_(archive) {}

    // The entry's bytes until the next call; none when they cannot be read.
    // Errors: OutOfMemory.
    Result<std::optional<std::string_view>> text(const ArchiveEntry& entry)
    {
        // The offset is widened first, so the sum is made in 64 bits and does not wrap.
        const uint64_t end = uint64_t{entry.offset} + entry.size;
        if (entry.size > kWindow) return readAlone(entry);
        if (!inWindow(entry.offset, end)) {
            // A miss loads a new window that starts at this entry, which overwrites the text
            // handed out before. With a window from 1000 to 1049576, an entry at 1049000 of 600
            // bytes ends at 1049600 and causes such a reload.
            window_.resize(kWindow);
            Result<size_t> count = io_.readAt(archive_.file(), entry.offset, window_);
            if (!count) {
                // After a failed read the buffer no longer matches start_, so it is emptied to
                // keep later calls from taking it for a hit.
                window_.clear();
                if (count.error() == Error::OutOfMemory) return Error::OutOfMemory;
                return readAlone(entry);
            }
            window_.resize(*count);
            start_ = entry.offset;
            // The read may return fewer bytes than asked for, as it does near the end of the file,
            // so the entry is tested again against what really arrived.
            if (!inWindow(entry.offset, end)) return readAlone(entry);
        }
        return std::optional<std::string_view>(
            std::string_view(reinterpret_cast<const char*>(window_.data()) + (entry.offset - start_), entry.size));
    }

private:
    static constexpr size_t kWindow = size_t{1} << 20;

    bool inWindow(uint64_t from, uint64_t end) const
    {
        // The test for an empty window matters for an entry of size 0 at offset 0, which would
        // otherwise pass both comparisons before anything was read.
        return !window_.empty() && from >= start_ && end <= start_ + window_.size();
    }

    // Large entries and the short reads of a damaged archive go the plain way,
    // which reports what is wrong.
    Result<std::optional<std::string_view>> readAlone(const ArchiveEntry& entry)
    {
        Result<std::vector<uint8_t>> bytes = archive_.readEntry(entry);
        if (!bytes) {
            if (bytes.error() == Error::OutOfMemory) return Error::OutOfMemory;
            return std::optional<std::string_view>();
        }
        // A buffer of its own leaves the window as it was, so the entries that follow can still be
        // served from it.
        alone_ = std::move(*bytes);
        return std::optional<std::string_view>(std::string_view(reinterpret_cast<const char*>(alone_.data()), alone_.size()));
    }

    Io& io_;
    const Archive& archive_;
    std::vector<uint8_t> window_;
    uint64_t start_ = 0;
    std::vector<uint8_t> alone_;
};

class Scan {
public:
    Scan(Io& io, std::pmr::memory_resource& arena, bool engineRules) : io_(io), arena_(arena), engineRules_(engineRules) {}

    Status classScripts(const Archive& archive)
    {
        EntryWindow window(io_, archive);
        for (const ArchiveEntry& entry : archive.entries()) {
            if (!text::startsWithIgnoreCase(entry.name, kClassesFolder)) continue;
            const std::string_view rest = entry.name.substr(kClassesFolder.size());
            for (const PrefixRow& row : kPrefixes) {
                if (!text::startsWithIgnoreCase(rest, row.prefix)) continue;
                std::string_view extension;
                // The size test demands at least one character between prefix and extension:
                // "ft_.ss" has 6 characters, exactly 3 + 3, and is passed over.
                for (const std::string_view candidate : row.extensions)
                    if (!candidate.empty() && rest.size() > row.prefix.size() + candidate.size() &&
                        text::endsWithIgnoreCase(rest, candidate))
                        extension = candidate;
                if (extension.empty()) continue;
                const size_t from = row.keepsPrefix ? 0 : row.prefix.size();
                // For "ft_guard.ss" this takes 11 - 3 - 3 = 5 characters from position 3, "guard".
                // A weapon keeps its prefix, so "wp_axe.s" gives "wp_axe".
                const std::string_view name = rest.substr(from, rest.size() - extension.size() - from);
                QM_TRY(add(archive, window, kCommonArchive, entry, name, row.kind, row.throughIncludes));
                break;
            }
        }
        return success();
    }

    Status heroes(const Archive& archive, std::string_view archiveName)
    {
        EntryWindow window(io_, archive);
        for (const ArchiveEntry& entry : archive.entries()) {
            if (!text::endsWithIgnoreCase(entry.name, ".hro")) continue;
            const size_t separator = entry.name.rfind('\\');
            const std::string_view last = separator == std::string_view::npos ? entry.name : entry.name.substr(separator + 1);
            // The name ends in ".hro", which has no backslash, so the last component has at least
            // 4 characters and the subtraction cannot wrap. "heroes\knight.hro" gives "knight"
            // with kind 5.
            QM_TRY(add(archive, window, archiveName, entry, last.substr(0, last.size() - 4), 5, true));
        }
        return success();
    }

    std::vector<ClassicEntity> take() { return std::move(entities_); }

private:
    Status add(const Archive& archive, EntryWindow& window, std::string_view archiveName, const ArchiveEntry& entry,
               std::string_view name, uint8_t kind, bool throughIncludes)
    {
        QM_TRY_ASSIGN(const std::optional<std::string_view> read, window.text(entry));
        // An unreadable entry is left out without an error, so one bad entry does not cost the
        // whole table.
        if (!read) return success();
        // The text must be copied before the id search: reading an include goes through the same
        // window and can overwrite the bytes that the view points to.
        QM_TRY_ASSIGN(const std::string_view source, arena::copyText(arena_, *read));
        const auto readInclude = [&](const ArchiveEntry& included) -> std::optional<std::string_view> {
            Result<std::optional<std::string_view>> text = window.text(included);
            return text ? *text : std::nullopt;
        };
        // A script without a name id still becomes an entity, with an empty nameId and classicId
        // 0.
        const std::optional<float> nameId =
            throughIncludes ? findNameId(archive, source, kIncludeSearchDepth, readInclude) : scanNameId(source);
        QM_TRY_ASSIGN(const ClassicEntity entity,
                      makeEntity(arena_, kind, archiveName, entry.name, name, nameId, source, engineRules_));
        entities_.push_back(entity);
        return success();
    }

    Io& io_;
    std::pmr::memory_resource& arena_;
    bool engineRules_;
    std::vector<ClassicEntity> entities_;
};

} // namespace

Result<ClassicEntity> makeEntity(std::pmr::memory_resource& arena, uint8_t kind, std::string_view archive,
                                 std::string_view entryPath, std::string_view name, std::optional<float> nameId,
                                 std::string_view source, bool engineRules)
{
    ClassicEntity entity;
    entity.archive = archive;
    QM_TRY_ASSIGN(entity.entryPath, arena::copyText(arena, entryPath));
    QM_TRY_ASSIGN(entity.name, arena::copyText(arena, name));
    if (engineRules) {
        QM_TRY_ASSIGN(entity.baseName, arena::copyText(arena, stem(entryPath)));
    }
    entity.source = source;
    if (nameId) {
        // An id of 12.9 becomes 12. An id of -1.5 becomes -1, which classicId holds as 4294967295.
        entity.nameId = checked::truncateLow32(*nameId);
        entity.classicId = static_cast<uint32_t>(*entity.nameId);
    }
    entity.kind = kind;
    return entity;
}

Status writeOtherDatPath(TextWriter& out, std::string_view folder)
{
    QM_TRY(out.write(folder));
    return out.write("/other.dat");
}

uint8_t entityTableKind(uint8_t scanKind)
{
    // The index is the scan kind: ft_ gives 1, cw_ and wp_ give 2, ca_ and ci_ give 3, and heroes
    // give 0. A kind past the table also gives 0.
    constexpr std::array<uint8_t, 6> kinds = {1, 2, 3, 3, 2, 0};
    return scanKind < kinds.size() ? kinds[scanKind] : 0;
}

Result<std::vector<ClassicEntity>> scanEntities(Io& io, DirHandle dataFolder, std::span<const std::string_view> folders,
                                                std::pmr::memory_resource& arena, bool engineRules)
{
    return catchOutOfMemory([&]() -> Result<std::vector<ClassicEntity>> {
        Scan scan(io, arena, engineRules);
        // Without the common archive there are no class scripts: the scan
        // ends there rather than give a table of heroes alone.
        QM_TRY_ASSIGN(const Archive common, Archive::open(io, dataFolder, kCommonArchive));
        QM_TRY(scan.classScripts(common));
        QM_TRY(scan.heroes(common, kCommonArchive));
        for (const std::string_view folder : folders) {
            std::string path;
            StringWriter writer(path);
            QM_TRY(writeOtherDatPath(writer, folder));
            // Each entity keeps a view of its archive's name, so the path is copied into the
            // arena; the local string is gone after this turn of the loop.
            QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(arena, path));
            Result<Archive> archive = Archive::open(io, dataFolder, kept);
            if (!archive) {
                if (archive.error() == Error::OutOfMemory) return Error::OutOfMemory;
                continue;
            }
            QM_TRY(scan.heroes(*archive, kept));
        }
        return scan.take();
    });
}

} // namespace qm::classic
