/*
 * Serves one level's scripts, texts, images and dialog from archives that are opened once and then
 * held. create() checks the level name, opens the archives and moves them into a ClassicData,
 * whose methods search them directly or hand them to the loaders. A script is looked for in the
 * level's own archive before the common one, while readFromArchive opens the archives of other
 * folders on each call. The script and archive reads return an empty optional when nothing is
 * found and keep errors for reads that failed.
 */
#include "classic/data/classic_data.h"

#include "classic/classes/layer.h"
#include "classic/data/entity_scan.h"
#include "classic/data/level_sprites.h"
#include "loaders/store/archive.h"
#include "loaders/store/asset_store.h"
#include "loaders/store/folder_walk.h"
#include "loaders/store/level_files.h"
#include "loaders/store/path_buffer.h"
#include "platform/text.h"
#include "script/values/text_writer.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qm::classic {
namespace {

// Paths below the data folder use "/", while entry names inside the archives use a backslash, as
// in kStartPrefix.
constexpr std::string_view kCommonOther = "common/other.dat";
constexpr std::string_view kCommonLang = "common/lang.dat";
constexpr std::string_view kStartPrefix = "gamestart\\";
// readScript tries these in this order and adds the backslash itself, so the order decides which
// entry wins when two of them hold the same name.
constexpr std::array<std::string_view, 3> kScriptPrefixes = {"classes", "scriptlets", "gamestart"};

using OptionalBytes = std::optional<std::vector<uint8_t>>;

Result<std::string> otherDatPath(std::string_view folder)
{
    std::array<char, kPathBufferSize> buffer;
    BufferWriter writer(buffer);
    const Status written = writeOtherDatPath(writer, folder);
    // A path too long for the buffer is reported as NoSpaceLeft, the error that create() promises;
    // other errors pass through unchanged.
    if (!written) return written.error() == Error::BufferTooSmall ? Error::NoSpaceLeft : written.error();
    return std::string(writer.text());
}

Result<OptionalBytes> readFound(const Archive& archive, const ArchiveEntry* entry)
{
    // No entry is a success with an empty optional, which callers can tell from a failed read.
    if (entry == nullptr) return OptionalBytes();
    QM_TRY_ASSIGN(std::vector<uint8_t> bytes, archive.readEntry(*entry));
    return OptionalBytes(std::move(bytes));
}

// A class script entry: one over the class text limit is refused unread.
Result<OptionalBytes> readScriptEntry(const Archive& archive, const ArchiveEntry* entry)
{
    if (entry == nullptr) return OptionalBytes();
    if (entry->size > kClassTextLimit) return Error::StreamTooLong;
    QM_TRY_ASSIGN(std::vector<uint8_t> bytes, archive.readEntry(*entry));
    return OptionalBytes(std::move(bytes));
}

// The archives are moved in and live as long as the provider, but io_ and quirks_ are references
// that the caller must keep alive. The name lists hold views and not copies, so the constructor
// fills them from the member archives; its own parameters have been moved from by then.
class ClassicData final : public GameData {
public:
    ClassicData(const ClassicDataSources& sources, std::string level, Archive levelArchive, AssetStore store,
                Archive commonOther, Archive lang)
        : io_(sources.io), dat_(sources.dat), quirks_(sources.quirks), mods_(sources.mods), level_(std::move(level)),
          levelArchive_(std::move(levelArchive)), store_(std::move(store)), commonOther_(std::move(commonOther)),
          lang_(std::move(lang))
    {
        for (const ArchiveEntry& entry : levelArchive_.entries()) levelEntryNames_.push_back(entry.name);
        // Only the part behind the prefix is kept: "gamestart\intro.s" gives "intro.s". readScript
        // finds that name again through its last prefix, unless the level's archive or an earlier
        // prefix has an entry of the same name.
        for (const ArchiveEntry& entry : commonOther_.entries())
            if (text::startsWithIgnoreCase(entry.name, kStartPrefix))
                startScripts_.push_back(entry.name.substr(kStartPrefix.size()));
        // The list is made once, so files added to the mods folders later do not show up in
        // modFiles(), while findOverride passes the folders on at each call.
        modFiles_ = listModFiles(io_, mods_, levelName());
    }

    std::span<const std::string_view> levelEntryNames() const override { return levelEntryNames_; }
    std::span<const std::string_view> startScripts() const override { return startScripts_; }
    std::span<const std::string> modFiles() const override { return modFiles_; }

    Result<OptionalBytes> readScript(std::string_view name) override
    {
        // An entry in the level's archive settles the result. If it is too large or cannot be
        // read, that error is returned and the common archive is not tried.
        if (const ArchiveEntry* entry = levelArchive_.find(name)) return readScriptEntry(levelArchive_, entry);
        // A name of 20 characters needs 28, 31 and 30 characters behind the three prefixes, so it
        // can be too long for "scriptlets" and still fit behind "gamestart".
        for (const std::string_view prefix : kScriptPrefixes) {
            // A prefix the name does not fit behind is passed over; the
            // shorter ones after it may still hold the name.
            if (prefix.size() + 1 + name.size() > kArchiveNameSize) continue;
            const std::string entryName = text::cat(prefix, "\\", name);
            if (const ArchiveEntry* entry = commonOther_.find(entryName)) return readScriptEntry(commonOther_, entry);
        }
        return OptionalBytes();
    }

    Result<OptionalBytes> readFromArchive(std::optional<std::string_view> folder, std::string_view entryName) override
    {
        std::vector<std::string> listed;
        // Without a folder, each folder that listDirs gives is searched, in the order it gives
        // them.
        if (!folder) {
            QM_TRY_ASSIGN(listed, fs::listDirs(io_, dat_));
        } else {
            listed.emplace_back(*folder);
        }
        for (const std::string& each : listed) {
            const Result<std::string> path = otherDatPath(each);
            if (!path) continue;
            const Result<Archive> archive = Archive::open(io_, dat_, *path);
            // An archive that does not open only rules out its own folder, so a folder without
            // "other.dat" does not end the search. For the same reason a single named folder
            // without the archive gives an empty result and not an error.
            if (!archive) {
                if (archive.error() == Error::OutOfMemory) return Error::OutOfMemory;
                continue;
            }
            // The first archive that has the entry ends the search, even when reading the entry
            // then fails.
            if (const ArchiveEntry* entry = archive->find(entryName)) return readFound(*archive, entry);
        }
        return OptionalBytes();
    }

    Result<std::optional<vars::VarsFile>> readVars(std::string_view name) override
    {
        return vars::readVars(commonOther_, name);
    }

    std::optional<std::vector<uint8_t>> findOverride(std::string_view name) override
    {
        // The qualifier is needed: inside the class the plain name finds this one-parameter member
        // and hides the free function.
        return classic::findOverride(io_, mods_, levelName(), name);
    }

    uint32_t spriteFrameCount(std::string_view name) override
    {
        return levelSpriteFrameCount(store_, levelName(), name);
    }

    std::optional<BackgroundSize> readBackgroundImage() override
    {
        return levelFiles::readBackgroundSize(store_, levelName());
    }
    Result<GeometryRead> readLevelGeometry() override { return levelFiles::readGeometry(store_, levelName()); }
    bool hasVoice(std::string_view name) override { return voices::exists(store_, name); }
    Result<ScriptletFile> readScriptlets(std::string_view name) override
    {
        return scriptlets::readClassic(commonOther_, name);
    }
    Result<std::vector<DialogLine>> readDialog(std::string_view name, uint8_t language) override
    {
        return dialog::readClassic(lang_, name, language, quirks_);
    }
    Result<LevelBackground> readBackground() override { return levelFiles::readBackground(store_, levelName()); }

private:
    // Checked when the provider was made.
    SafePath levelName() const { return *SafePath::checkName(level_); }

    Io& io_;
    DirHandle dat_;
    const DialogQuirks& quirks_;
    ModsFolders mods_;
    std::string level_;
    Archive levelArchive_;
    AssetStore store_;
    Archive commonOther_;
    Archive lang_;
    std::vector<std::string_view> levelEntryNames_;
    std::vector<std::string_view> startScripts_;
    std::vector<std::string> modFiles_;
};

Result<std::unique_ptr<GameData>> create(const ClassicDataSources& sources, std::string_view level)
{
    if (sources.rules != nullptr) sources.rules->countClassicFallback();
    // The check comes before any path is built from the name. levelName() also depends on it,
    // since it repeats the check on the stored copy and takes the value without testing for an
    // error.
    QM_TRY_ASSIGN(const SafePath safeLevel, SafePath::checkName(level));
    Io& io = sources.io;
    QM_TRY_ASSIGN(const std::string otherPath, otherDatPath(level));
    QM_TRY_ASSIGN(Archive levelArchive, Archive::open(io, sources.dat, otherPath));

    AssetStore store(io);
    store.addMount(Mount::archives(sources.dat));
    QM_TRY_ASSIGN(const std::string spritePath, levelFiles::spriteDatPath(safeLevel));
    QM_TRY_ASSIGN(const Archive* sprites, store.openArchive(spritePath));
    // Null is a successful call that found no archive, so it has to be turned into an error here.
    // A level without sprites thus fails when it is made and not at its first sprite read.
    if (sprites == nullptr) return Error::FileNotFound;

    QM_TRY_ASSIGN(Archive commonOther, Archive::open(io, sources.dat, kCommonOther));
    QM_TRY_ASSIGN(Archive lang, Archive::open(io, sources.dat, kCommonLang));
    // The level name is copied because the view belongs to the caller, while the provider needs
    // the name for as long as it lives.
    return std::unique_ptr<GameData>(std::make_unique<ClassicData>(sources, std::string(level), std::move(levelArchive),
                                                                   std::move(store), std::move(commonOther),
                                                                   std::move(lang)));
}

} // namespace

Result<std::unique_ptr<GameData>> createClassicData(const ClassicDataSources& sources, std::string_view level)
{
    return catchOutOfMemory([&] { return create(sources, level); });
}

Result<std::unique_ptr<GameData>> ClassicDataBuilder::create(std::string_view level)
{
    // The project's result is final: when its builder fails, the error is returned and the classic
    // sources are not tried here.
    if (project_ != nullptr) return project_->create(level);
    return createClassicData(sources_, level);
}

} // namespace qm::classic
