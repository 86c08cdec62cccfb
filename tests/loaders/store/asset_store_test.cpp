/*
 * Mounts archives, folders and packages in an asset store and checks which one answers an engine
 * path, and with what bytes. A lookup walks the mounts in the order they were added and stops at
 * the first that finds the path, so the order of the addMount calls is part of each expectation.
 * Archive mounts first translate the engine path to an archive and an entry, then open that
 * archive on demand and remember the outcome, including a miss. Several tests use a recording file
 * layer to show when the disk is left alone.
 */
#include "loaders/store/asset_store.h"
#include "loaders/store/classic_paths.h"
#include "loaders/recording_io.h"
#include "loaders/store_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace qm {
namespace {

using fixtures::archiveFile;
using fixtures::ArchiveFile;
using fixtures::packageFile;
using fixtures::PackageFile;
using testing::asText;
using testing::StoreFolder;

// Folds the error into the text, so one string comparison covers both outcomes. An empty asset
// gives "" and a missing one "error: NotFound", which keeps the two distinct.
std::string readText(AssetStore& store, std::string_view path)
{
    const Result<std::vector<uint8_t>> bytes = store.readFile(path);
    return bytes ? asText(*bytes) : std::string("error: ") + std::string(errorName(bytes.error()));
}

TEST(AssetStore, AThousandMixedCaseEntriesReadBackByEnginePaths)
{
    StoreFolder game;
    std::vector<ArchiveFile> files;
    for (int i = 0; i < 1000; ++i) {
        char name[96];
        // Four name shapes take turns, so textures, models, fonts and other files each get 250
        // entries and go through different mapping rules. Folder and extension case is mixed on
        // purpose.
        switch (i % 4) {
        case 0: std::snprintf(name, sizeof(name), "GFX_3D\\Textures\\Wall_%04d.3DF", i); break;
        case 1: std::snprintf(name, sizeof(name), "gfx_3d\\Hero%d\\Body.Mod", i); break;
        case 2: std::snprintf(name, sizeof(name), "Fonts\\Menu_%d.FNT", i); break;
        default: std::snprintf(name, sizeof(name), "Classes\\Sub%d\\CA_Door%d.s", i % 7, i); break;
        }
        // A run of i % 53 letters followed by the number itself makes each content unique, so
        // reading the wrong entry shows up. Entry 0 has an empty run and holds just "0"; entry 2
        // holds "cc2".
        std::string bytes(static_cast<size_t>(i % 53), static_cast<char>('a' + i % 26));
        bytes += std::to_string(i);
        files.push_back(archiveFile(name, bytes));
    }
    game.archive("dat/common/other.dat", files);

    AssetStore store(systemIo());
    store.addMount(Mount::archives(game.dir("dat")));
    for (const ArchiveFile& file : files) {
        PathBuffer buffer;
        // Derives the engine path from the archive's own name, then reads through the opposite
        // mapping, so the loop checks that both directions agree for these names.
        const auto enginePath = classicPaths::toEngine(buffer, "common/other.dat", file.name);
        ASSERT_TRUE(enginePath.has_value()) << file.name;
        const Result<std::vector<uint8_t>> bytes = store.readFile(*enginePath);
        ASSERT_TRUE(bytes.ok()) << *enginePath;
        EXPECT_EQ(*bytes, file.bytes) << *enginePath;
    }
    // Engine paths written by hand, in other letter cases than the archive's.
    EXPECT_EQ(readText(store, "textures/wall_0000.3df"), "0");
    EXPECT_EQ(readText(store, "models/hero1/body.mod"), asText(files[1].bytes));
    // This path and the next reach one entry: "other/" and "fonts/" both map into common/other.dat
    // and leave "fonts\menu_2.fnt" as the name to find.
    EXPECT_EQ(readText(store, "other/fonts/menu_2.fnt"), asText(files[2].bytes));
    EXPECT_EQ(readText(store, "fonts/fonts/MENU_2.fnt"), asText(files[2].bytes));
    EXPECT_EQ(readText(store, "other/CLASSES/sub3/ca_door3.S"), asText(files[3].bytes));
    // The loop ends at 999, so this name has the right shape but no entry.
    EXPECT_EQ(readText(store, "textures/wall_1000.3df"), "error: NotFound");
}

// Three mounts that each hold textures/wall.3df, in every order.
TEST(AssetStore, TheFirstMountInListOrderWins)
{
    StoreFolder game;
    const ArchiveFile archived[] = {archiveFile("gfx_3d\\textures\\wall.3df", "archive")};
    game.archive("dat/common/other.dat", archived);
    game.text("project/textures/Wall.3df", "folder");
    const PackageFile packed[] = {packageFile("src/assets/textures/wall.3df", "package")};
    game.package("mods/game.qmp", packed);
    const Result<Package> package = Package::open(systemIo(), game.dir("mods"), "game.qmp");
    ASSERT_TRUE(package.ok());

    const DirHandle dat = game.dir("dat");
    const DirHandle project = game.dir("project");
    // Makes a new mount over the same three sources on each call, so the six stores differ in
    // nothing but order.
    auto mountOf = [&](char kind) {
        if (kind == 'a') return Mount::archives(dat);
        if (kind == 'f') return Mount::directory({.dir = project});
        return Mount::package(*package);
    };
    const struct {
        const char* order;
        const char* winner;
    } cases[] = {
        {"afp", "archive"}, {"apf", "archive"}, {"fap", "folder"},
        {"fpa", "folder"},  {"paf", "package"}, {"pfa", "package"},
    };
    for (const auto& c : cases) {
        AssetStore store(systemIo());
        // One letter is one mount: "fap" adds folder, archives, package, and the folder's copy is
        // expected.
        for (const char* kind = c.order; *kind != '\0'; ++kind) store.addMount(mountOf(*kind));
        EXPECT_EQ(readText(store, "textures/wall.3df"), c.winner) << c.order;
    }
}

TEST(AssetStore, ResolveTellsWhereAPathWasFound)
{
    StoreFolder game;
    const ArchiveFile archived[] = {archiveFile("sounds\\x.wav", "a"), archiveFile("door.wav", "door")};
    game.archive("dat/common/sound.dat", archived);
    game.text("loose/sub/File.txt", "loose");
    const PackageFile packed[] = {packageFile("src/assets/voice/hi.mp3", "hi")};
    game.package("p.qmp", packed);
    const Result<Package> package = Package::open(systemIo(), game.dir(""), "p.qmp");
    ASSERT_TRUE(package.ok());

    AssetStore store(systemIo());
    store.addMount(Mount::archives(game.dir("dat")));
    store.addMount(Mount::directory({.prefix = "other/", .dir = game.dir("loose")}));
    store.addMount(Mount::package(*package));

    // One buffer serves the lookups in turn, and each result is checked before the next call takes
    // the buffer again.
    PathBuffer buffer;
    const ResolvedAsset archived2 = store.resolve("sounds/door.wav", buffer);
    ASSERT_TRUE(archived2.found);
    EXPECT_EQ(archived2.kind, ResolvedKind::ArchiveEntry);
    // "sounds/" selects common/sound.dat and is dropped from the entry name, so the match is
    // "door.wav".
    EXPECT_EQ(archived2.archiveEntry->name, "door.wav");

    const ResolvedAsset loose = store.resolve("other/SUB/file.TXT", buffer);
    ASSERT_TRUE(loose.found);
    EXPECT_EQ(loose.kind, ResolvedKind::LooseFile);
    // The name is relative to the mount's folder, without the "other/" prefix, and has the
    // spelling found on disk instead of the one asked for.
    EXPECT_EQ(loose.name, "sub/File.txt");
    // Compares addresses, so the result must refer to the store's own mount, here the second in
    // the list. The archive mount ahead of it also covers "other/" but has no such entry, so the
    // walk goes on.
    EXPECT_EQ(loose.mount, &store.mounts()[1]);

    const ResolvedAsset packaged = store.resolve("voice/HI.mp3", buffer);
    ASSERT_TRUE(packaged.found);
    EXPECT_EQ(packaged.kind, ResolvedKind::PackageEntry);
    // A package keeps assets under "src/assets/", which the lookup puts in front of the engine
    // path.
    EXPECT_EQ(packaged.packageEntry->name, "src/assets/voice/hi.mp3");

    EXPECT_FALSE(store.resolve("other/sub/missing.txt", buffer).found);
    EXPECT_FALSE(store.resolve("", buffer).found);
}

TEST(AssetStore, AFolderMountComparesItsPrefixExactlyAndTheRestIgnoringCase)
{
    StoreFolder game;
    game.text("tex/wall.3df", "wall");
    AssetStore store(systemIo());
    store.addMount(Mount::directory({.prefix = "textures/", .dir = game.dir("tex")}));
    EXPECT_EQ(readText(store, "textures/WALL.3DF"), "wall");
    EXPECT_EQ(readText(store, "textures/wall.3df"), "wall");
    // The prefix decides whether the mount is asked at all and is compared byte for byte, so a
    // capital T is enough to miss.
    EXPECT_EQ(readText(store, "Textures/wall.3df"), "error: NotFound");
    EXPECT_EQ(readText(store, "textures"), "error: NotFound");
    // The prefix matches but leaves an empty name, which is not a file. The line before lacks the
    // slash and does not match the prefix.
    EXPECT_EQ(readText(store, "textures/"), "error: NotFound");
}

TEST(AssetStore, AnEmptyFileInAnEmptyHidesMountHidesLaterMounts)
{
    StoreFolder game;
    const ArchiveFile archived[] = {archiveFile("x.wav", "archived x"), archiveFile("y.wav", "archived y")};
    game.archive("dat/common/sound.dat", archived);
    game.text("override/x.wav", "");
    game.text("override/y.wav", "loose y");
    AssetStore store(systemIo());
    // This mount must come first: it can hide only what later mounts would have answered.
    store.addMount(Mount::directory({.prefix = "sounds/", .dir = game.dir("override"), .emptyHides = true}));
    store.addMount(Mount::archives(game.dir("dat")));

    // The archive does hold x.wav, so NotFound shows that the empty file ended the walk instead of
    // being skipped.
    EXPECT_EQ(readText(store, "sounds/x.wav"), "error: NotFound");
    EXPECT_EQ(readText(store, "sounds/y.wav"), "loose y");
    PathBuffer buffer;
    const ResolvedAsset hidden = store.resolve("sounds/x.wav", buffer);
    // A hidden path counts as found, since that is what stops the walk. Code that uses resolve
    // directly must therefore look at the kind as well before reading.
    EXPECT_TRUE(hidden.found);
    EXPECT_EQ(hidden.kind, ResolvedKind::Hidden);
    uint8_t head[4];
    // No value means there is no asset. A count of 0 would have meant an empty one.
    EXPECT_FALSE(store.readPrefix("sounds/x.wav", head).has_value());

    // Without the flag an empty file is simply an empty asset.
    AssetStore plain(systemIo());
    plain.addMount(Mount::directory({.prefix = "sounds/", .dir = game.dir("override")}));
    plain.addMount(Mount::archives(game.dir("dat")));
    EXPECT_EQ(readText(plain, "sounds/x.wav"), "");
}

TEST(AssetStore, AStemMatchMountFindsAFileByItsNameWithoutExtension)
{
    StoreFolder game;
    game.text("art/WALL.png", "png wall");
    game.text("art/.hidden", "dot");
    game.text("art/sub/floor.png", "nested");
    AssetStore store(systemIo());
    store.addMount(Mount::directory({.prefix = "textures/", .dir = game.dir("art"), .stemMatch = true}));
    // The asked extension is dropped and "wall" is compared with the file's stem "WALL" ignoring
    // case, so a .3df request is answered by a .png.
    EXPECT_EQ(readText(store, "textures/wall.3df"), "png wall");
    // Folders after the prefix are ignored, so "deep/Wall" also looks for "wall" directly in the
    // mount's folder.
    EXPECT_EQ(readText(store, "textures/deep/Wall"), "png wall");
    // A leading dot does not start an extension, so the stem here is the whole name ".hidden".
    EXPECT_EQ(readText(store, "textures/.HIDDEN"), "dot");
    // The search does not descend: floor.png exists, but in a subfolder.
    EXPECT_EQ(readText(store, "textures/floor.3df"), "error: NotFound");
}

TEST(AssetStore, AMissingArchiveIsTriedOnce)
{
    StoreFolder game;
    game.folder("dat");
    testing::RecordingIo io;
    AssetStore store(io);
    store.addMount(Mount::archives(game.dir("dat")));
    // Works on the mount's own set, so what is remembered here also affects the read through the
    // store below.
    ArchiveSet& set = *store.firstArchiveSet();

    const Result<const Archive*> first = set.get(io, "common/sound.dat");
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error(), Error::FileNotFound);
    // Forgets the paths of the first attempt, so what is recorded from here on belongs to the
    // repeated lookups.
    io.clear();
    const Result<const Archive*> again = set.get(io, "COMMON/Sound.dat");
    ASSERT_TRUE(again.ok());
    // The first miss reports an error; a repeated one succeeds with a null pointer. Callers must
    // test both before using the archive.
    EXPECT_EQ(*again, nullptr);
    EXPECT_TRUE(io.touched.empty());
    EXPECT_EQ(store.readFile("sounds/x.wav").error(), Error::NotFound);
    EXPECT_TRUE(io.touched.empty());
}

TEST(AssetStore, AnOpenedArchiveIsKeptAndSharedAcrossLetterCases)
{
    StoreFolder game;
    const ArchiveFile archived[] = {archiveFile("x.wav", "x")};
    game.archive("dat/common/sound.dat", archived);
    testing::RecordingIo io;
    AssetStore store(io);
    store.addMount(Mount::archives(game.dir("dat")));
    const Result<const Archive*> opened = store.openArchive("common/sound.dat");
    ASSERT_TRUE(opened.ok());
    ASSERT_NE(*opened, nullptr);
    // Equal pointers show that the other spelling finds the archive already open and does not
    // create a second one.
    EXPECT_EQ(*store.openArchive("Common/SOUND.dat"), *opened);
    io.clear();
    EXPECT_EQ(readText(store, "sounds/x.wav"), "x");
    // The archive was opened before the record was cleared, so this read has to reuse it.
    EXPECT_TRUE(io.opened.empty());
}

TEST(AssetStore, ReadPrefixReadsTheStartOfEachKind)
{
    StoreFolder game;
    const ArchiveFile archived[] = {archiveFile("gfx_3d\\textures\\a.3df", "archive bytes"), archiveFile("b.wav", "")};
    game.archive("dat/common/other.dat", archived);
    // Takes the one-element tail of the array, so sound.dat holds just the empty b.wav.
    game.archive("dat/common/sound.dat", std::span<const ArchiveFile>(archived + 1, 1));
    game.text("loose/c.txt", "loose bytes");
    const PackageFile packed[] = {packageFile("src/assets/d.txt", "pk")};
    game.package("p.qmp", packed);
    const Result<Package> package = Package::open(systemIo(), game.dir(""), "p.qmp");
    ASSERT_TRUE(package.ok());
    AssetStore store(systemIo());
    store.addMount(Mount::archives(game.dir("dat")));
    store.addMount(Mount::directory({.prefix = "other/", .dir = game.dir("loose")}));
    store.addMount(Mount::package(*package));

    const struct {
        const char* path;
        // Separates an empty asset, with a count of 0, from a missing one, with no count.
        std::optional<std::string> head;
    } cases[] = {
        {"textures/a.3df", "archi"},
        {"sounds/b.wav", ""},
        {"other/c.txt", "loose"},
        {"d.txt", "pk"},
        {"missing.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        uint8_t head[5];
        const std::optional<size_t> count = store.readPrefix(c.path, head);
        ASSERT_EQ(count.has_value(), c.head.has_value()) << c.path;
        if (count) {
            // The buffer is not initialised, so no more than count bytes may be looked at: "pk"
            // fills 2 of the 5.
            EXPECT_EQ(std::string(reinterpret_cast<char*>(head), *count), *c.head) << c.path;
        }
    }
    EXPECT_EQ(readText(store, "sounds/b.wav"), "");
}

TEST(AssetStore, NamesBeyondTheLookupBuffersAreNotFound)
{
    StoreFolder game;
    // "src/assets/" and a 261-byte path fill the 272-byte package name exactly.
    const std::string fits = "a/" + std::string(259, 'p');
    // 11 + 261 = 272 bytes for the first name and 273 for the second. Both are in the package, so
    // a NotFound for the longer one comes from its length.
    const PackageFile packed[] = {packageFile("src/assets/" + fits, "fits"),
                                  packageFile("src/assets/" + fits + "q", "too long")};
    game.package("p.qmp", packed);
    const Result<Package> package = Package::open(systemIo(), game.dir(""), "p.qmp");
    ASSERT_TRUE(package.ok());
    // A loose file whose resolved name would pass 256 bytes.
    const std::string segment(200, 's');
    // 200 + 1 + 55 = 256 bytes is the longest resolved name accepted; the next file has 257. Both
    // exist on disk.
    game.text("loose/" + segment + "/" + std::string(55, 'f'), "256");
    game.text("loose/" + segment + "/" + std::string(56, 'f'), "257");

    AssetStore store(systemIo());
    store.addMount(Mount::package(*package));
    store.addMount(Mount::directory({.dir = game.dir("loose")}));
    EXPECT_EQ(readText(store, fits), "fits");
    EXPECT_EQ(readText(store, fits + "q"), "error: NotFound");
    EXPECT_EQ(readText(store, segment + "/" + std::string(55, 'f')), "256");
    EXPECT_EQ(readText(store, segment + "/" + std::string(56, 'f')), "error: NotFound");
}

TEST(AssetStore, AnArchiveEntryShorterOnDiskIsTruncated)
{
    StoreFolder game;
    const ArchiveFile archived[] = {archiveFile("x.wav", "xxxxxxxx")};
    game.archive("dat/common/sound.dat", archived);
    AssetStore store(systemIo());
    store.addMount(Mount::archives(game.dir("dat")));
    // The directory has to be read while the file is whole. Opening after the cut would find an
    // entry past the end and be refused at once.
    ASSERT_TRUE(store.openArchive("common/sound.dat").ok());
    // Header and one record take 160 bytes, so 4 of the entry's 8 bytes remain.
    ASSERT_EQ(::truncate(game.file("dat/common/sound.dat").c_str(), 32 + 128 + 4), 0);
    // The failure surfaces as Truncated and is not turned into NotFound, because the entry was
    // found and just could not be read in full.
    EXPECT_EQ(store.readFile("sounds/x.wav").error(), Error::Truncated);
}

} // namespace
} // namespace qm
