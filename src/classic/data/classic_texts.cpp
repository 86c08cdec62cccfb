/*
 * Loads the string table at start-up and reads the interface language out of it. loadTexts goes
 * from archive to entry to bytes to parsed map, and gives up with no result at the first step that
 * fails.
 */
#include "classic/data/classic_texts.h"

#include "loaders/store/archive.h"

namespace qm::classic {

uint8_t languageIndexOf(std::string_view text)
{
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Testing after each digit keeps the value below 2560, so it cannot overflow however long
        // the text is. "12x" gives 12 and "300" gives 0.
        if (value >= 256) return 0;
    }
    return static_cast<uint8_t>(value);
}

uint8_t languageIndex(const texts::IdTextMap& byId)
{
    const auto found = byId.find(kLanguageTextId);
    return found == byId.end() ? 0 : languageIndexOf(found->second);
}

std::optional<ClassicTexts> loadTexts(Io& io, DirHandle dataFolder)
{
    Result<std::optional<ClassicTexts>> loaded = catchOutOfMemory([&]() -> Result<std::optional<ClassicTexts>> {
        Result<Archive> archive = Archive::open(io, dataFolder, "common/lang.dat");
        if (!archive) return std::optional<ClassicTexts>();
        const ArchiveEntry* entry = archive->find("string.tab");
        if (entry == nullptr) return std::optional<ClassicTexts>();
        Result<std::vector<uint8_t>> bytes = archive->readEntry(*entry);
        if (!bytes) return std::optional<ClassicTexts>();
        ClassicTexts texts;
        // The bytes are stored before parsing because the map's texts point into them. Moving the
        // struct later keeps the vector's buffer, so those texts stay valid.
        texts.bytes = std::move(*bytes);
        Result<texts::IdTextMap> parsed = texts::parseKeyValues(texts.bytes);
        if (!parsed) return std::optional<ClassicTexts>();
        texts.byId = std::move(*parsed);
        texts.language = languageIndex(texts.byId);
        return std::optional<ClassicTexts>(std::move(texts));
    });
    return loaded ? std::move(*loaded) : std::nullopt;
}

} // namespace qm::classic
