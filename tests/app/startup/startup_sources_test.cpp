// The start-up's sources: the asset records beside the App with their
// teardown slots, and the entity source, which is the catalogue for a
// project (no classic archive is read) and the classic texts and scan for
// the classic game.
#include "app/startup/startup_sources.h"

#include "fixtures/archive_writer.h"
#include "fixtures/sample_archives.h"
#include "loaders/recording_io.h"
#include "loaders/store_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm::app {
namespace {

// Builds small game folders on disk and runs the start-up's entity loader and asset opener against
// them. The entity test writes three classic archives, loads through a recording reader, and
// judges both the catalogue that results and the paths that were touched. The asset test opens its
// sources with and without an archive, then calls the teardown slots by hand and watches the App's
// pointers go null.
void writeClassicData(testing::StoreFolder& folder)
{
    folder.archive("dat/common/lang.dat", {{fixtures::archiveFile("string.tab", "1=hello\n950=3\n")}});
    folder.archive("dat/common/other.dat", {{fixtures::archiveFile("classes\\ft_a.ss", "nameID = 1;")}});
    folder.archive("dat/L01/other.dat", {{fixtures::archiveFile("heroes\\Pilot.hro", "nameID = 9;")}});
}

TEST(StartupSources, EntitySourceOfTheClassicGameAndOfAProject)
{
    using Kind = rules::EntityEntry::Kind;
    struct Case {
        bool project;
        std::vector<std::pair<uint32_t, Kind>> entries;
        std::string_view text1;
        uint8_t language;
        bool readsClassicArchives;
    };
    // In the classic case, string.tab gives text 1 as "hello" and its entry 950 gives language 3.
    // The script under classes becomes Object 1 and the one under heroes becomes Fighter 9.
    const Case cases[] = {
        {false, {{1, Kind::Object}, {9, Kind::Fighter}}, "hello", 3, true},
        {true, {}, "", 0, false},
    };
    for (const Case& c : cases) {
        testing::StoreFolder folder;
        writeClassicData(folder);
        testing::RecordingIo io;
        GameContent content;
        auto dat = openOwnedDir(io, folder.dir(""), "dat");
        ASSERT_TRUE(dat.ok());
        content.folders.dat = std::move(*dat);
        // The archives stay on disk in both cases, so the project's empty results come from not
        // reading them. An empty ProjectContent is enough to select that path.
        if (c.project) content.folders.project = std::make_unique<ProjectContent>();

        loadEntitySource(content, io);
        std::vector<std::pair<uint32_t, Kind>> entries;
        for (const rules::EntityEntry& entry : content.catalogue.entries()) entries.emplace_back(entry.classicId, entry.kind);
        EXPECT_EQ(entries, c.entries) << c.project;
        EXPECT_EQ(content.catalogue.textById(1), c.text1) << c.project;
        EXPECT_EQ(content.catalogue.texts().language, c.language) << c.project;
        // Addresses are compared because the rules must refer to this very catalogue, not to an
        // equal one.
        EXPECT_EQ(&content.rules.catalogue(), &content.catalogue) << c.project;
        // Matching part of the path lets "other.dat" cover both the common archive and L01's.
        const auto touchedArchive = [&](std::string_view name) {
            return std::any_of(io.touched.begin(), io.touched.end(),
                               [&](const std::string& path) { return path.find(name) != std::string::npos; });
        };
        EXPECT_EQ(touchedArchive("lang.dat"), c.readsClassicArchives) << c.project;
        EXPECT_EQ(touchedArchive("other.dat"), c.readsClassicArchives) << c.project;
    }
}

TEST(StartupSources, AssetRecordsAndTheirTeardownSlots)
{
    for (const bool withArchive : {true, false}) {
        testing::StoreFolder folder;
        folder.folder("dat/common");
        if (withArchive) folder.archive("dat/common/other.dat", fixtures::sampleArchives().at("common/other.dat"));
        App app;
        StartupRecords records;
        level::AssetCaches caches;
        openAssetSources(app, records, caches, systemIo(), folder.dir("dat"), nullptr);
        EXPECT_EQ(app.assets.models != nullptr, withArchive);
        EXPECT_EQ(app.assets.textures != nullptr, withArchive);
        EXPECT_EQ(app.assets.sprites, nullptr) << "no renderer";
        EXPECT_EQ(bool(records.textureMaps), withArchive);
        EXPECT_EQ(bool(records.textureSourceCache), withArchive);
        EXPECT_EQ(bool(records.namedAssetCache), withArchive);
        if (!withArchive) continue;

        // The order matters to the checks: after the two texture slots the models must still be
        // there, and only the last slot drops them and empties the caches.
        records.textureMaps();
        records.textureSourceCache();
        EXPECT_EQ(app.assets.textures, nullptr);
        EXPECT_NE(app.assets.models, nullptr);
        records.namedAssetCache();
        EXPECT_EQ(app.assets.models, nullptr);
        EXPECT_FALSE(caches.present());
    }
}

} // namespace
} // namespace qm::app
