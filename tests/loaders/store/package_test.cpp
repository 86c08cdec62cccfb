/*
 * Writes packages byte by byte or through the fixtures, opens them by name in a temporary folder
 * and checks the index, the entry data and the errors. A package is a 12-byte header ("QMP1",
 * entry count, index size), the index, then the data. An index record is a 16-bit name length, the
 * name and six 64-bit numbers, the first two being offset and size, so it takes 50 bytes plus the
 * name. Opening checks the header and index; readEntry fetches the data later and can still fail.
 */
#include "fixtures/bytes.h"
#include "fixtures/package_writer.h"
#include "loaders/store/package.h"
#include "platform/files.h"
#include "loaders/recording_io.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace qm {
namespace {

using fixtures::packageBytes;
using fixtures::packageFile;
using fixtures::PackageFile;

std::string bytesText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override { mods = std::move(files::Dir::open(nullptr, folder.path()).value()); }

    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(files::writeWhole(folder.file(name), bytes).ok());
    }

    Result<Package> open(const std::string& name) { return Package::open(systemIo(), dirHandleOf(mods), name); }

    // Declared before mods, so the folder handle is destroyed first.
    testing::TempDir folder;
    files::Dir mods;
};

TEST_F(PackageTest, EntriesKeepIndexOrderNamesNumbersAndBytes)
{
    // The last entry has neither name nor data, and both are allowed.
    const PackageFile files[] = {
        packageFile("quillmoor.mod", "id = sample"),
        packageFile("src/assets/textures/Wall.3df", "wall"),
        packageFile("", ""),
    };
    write("game.qmp", packageBytes(files));
    Result<Package> package = open("game.qmp");
    ASSERT_TRUE(package.ok()) << errorName(package.error());
    ASSERT_EQ(package->entries().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(package->entries()[i].name, files[i].name);
        EXPECT_EQ(*package->readEntry(package->entries()[i]), files[i].bytes);
    }
    // Asserted first because the next line dereferences it. Look-up ignores case but needs the
    // whole name, so the one without its extension finds nothing.
    ASSERT_NE(package->find("SRC/assets/textures/wall.3DF"), nullptr);
    EXPECT_EQ(bytesText(*package->readEntry(*package->find("SRC/assets/textures/wall.3DF"))), "wall");
    EXPECT_EQ(package->find("src/assets/textures/wall"), nullptr);
}

TEST_F(PackageTest, EdgeCasesOfTheFormat)
{
    // A header with no entries and no index is a complete package of 12 bytes.
    fixtures::Bytes bare;
    bare.str("QMP1").u32(0).u32(0);
    write("bare.qmp", bare.data());
    Result<Package> empty = open("bare.qmp");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->entries().empty());

    // Extra index bytes after the last entry are ignored; the four further
    // numbers are carried as they are.
    fixtures::Bytes padded;
    // The index is one record of 50 + 1 bytes and 7 bytes of padding, 58 in all, so the data
    // starts at 12 + 58 = 70.
    padded.str("QMP1").u32(1).u32(50 + 1 + 7);
    padded.u16(1).str("a").u64(12 + 58).u64(2).u64(1).u64(2).u64(3).u64(4).zeros(7).str("hi");
    write("padded.qmp", padded.data());
    Result<Package> package = open("padded.qmp");
    ASSERT_TRUE(package.ok()) << errorName(package.error());
    const PackageIndexEntry& entry = package->entries()[0];
    EXPECT_EQ(bytesText(*package->readEntry(entry)), "hi");
    EXPECT_EQ(entry.extra, (std::array<uint64_t, 4>{1, 2, 3, 4}));
}

TEST_F(PackageTest, DamagedPackagesAreBadPackages)
{
    const PackageFile files[] = {packageFile("a", "aaaa"), packageFile("b", "bbbb")};
    const std::vector<uint8_t> good = packageBytes(files);
    // The header (12), the first record (50 + a one-byte name), then the second record's name
    // length (2) and name (1) make 66. Its size field follows 8 bytes later.
    const size_t secondNumbers = 12 + 51 + 2 + 1;  // the second entry's offset field
    // Copies the low bytes of value over a fresh copy of the good package, which relies on a
    // little-endian machine.
    auto patched = [&](size_t at, uint64_t value, size_t width) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + at, &value, width);
        return bytes;
    };
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    // Each case damages one thing in a package that would otherwise open. In the last, the offset
    // 2^64 - 2 plus the size 4 wraps round to 2, so a check that simply adds them would find the
    // entry inside the file.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty file", {}},
        {"header cut short", cut(11)},
        {"wrong magic", patched(0, 0x31706d71, 4)},  // "qmp1"
        {"index cut short", cut(12 + 60)},
        {"index size of 4 GiB", patched(8, 0xffffffffu, 4)},
        {"entry count of 4 billion", patched(4, 0xffffffffu, 4)},
        {"one entry, no index", fixtures::Bytes().str("QMP1").u32(1).u32(0).take()},
        {"more entries than the index holds", patched(4, 3, 4)},
        {"name running past the index", patched(12, 0xffff, 2)},
        {"data one byte past the end", patched(secondNumbers + 8, 5, 8)},
        {"offset past the end", patched(secondNumbers, good.size() + 1, 8)},
        {"offset and size overflow", patched(secondNumbers, 0xfffffffffffffffeull, 8)},
    };
    for (const auto& c : cases) {
        write("damaged.qmp", c.bytes);
        const Result<Package> package = open("damaged.qmp");
        ASSERT_FALSE(package.ok()) << c.what;
        EXPECT_EQ(package.error(), Error::BadPackage) << c.what << ": " << errorName(package.error());
    }
    EXPECT_EQ(open("missing.qmp").error(), Error::FileNotFound);
    // A name that leaves the folder is refused as NotFound, unlike a plain missing file, which is
    // FileNotFound.
    EXPECT_EQ(open("../game.qmp").error(), Error::NotFound);
}

TEST_F(PackageTest, HeaderNumbersBeyondTheFileAreRefusedBeforeTheIndexIsRead)
{
    // The file has 50 bytes after its header. An index of 51 is one too many. Two entries need at
    // least 2 * 50 = 100 index bytes, so 99 is too few for them as well as more than the file
    // holds.
    const struct {
        const char* what;
        uint32_t count;
        uint32_t indexSize;
    } cases[] = {
        {"index of 4 GiB", 1, 0xffffffffu},
        {"index one byte longer than the file", 0, 51},
        {"4 billion entries", 0xffffffffu, 50},
        {"more entries than 50-byte records fit", 2, 99},
    };
    for (const auto& c : cases) {
        fixtures::Bytes bytes;
        bytes.str("QMP1").u32(c.count).u32(c.indexSize).zeros(50);
        write("claims.qmp", bytes.data());
        testing::RecordingIo io;
        const Result<Package> package = Package::open(io, dirHandleOf(mods), "claims.qmp");
        ASSERT_FALSE(package.ok()) << c.what;
        EXPECT_EQ(package.error(), Error::BadPackage) << c.what;
        // The header is the only read: 12 bytes from offset 0. The claimed sizes are refused
        // before anything is read on their account.
        EXPECT_EQ(io.reads, (std::vector<testing::RecordingIo::Read>{{0, 12}})) << c.what;
    }
}

TEST_F(PackageTest, EntryDataShorterOnDiskIsABadPackage)
{
    const PackageFile files[] = {packageFile("a", "aaaa"), packageFile("b", "bbbbbbbb")};
    const std::vector<uint8_t> bytes = packageBytes(files);
    write("shrinks.qmp", bytes);
    Result<Package> package = open("shrinks.qmp");
    ASSERT_TRUE(package.ok());
    // Cut only after opening, as open itself refuses an entry that runs past the end. Three of the
    // second entry's eight bytes are gone, and the short read is reported as BadPackage.
    ASSERT_EQ(::truncate(folder.file("shrinks.qmp").c_str(), static_cast<off_t>(bytes.size() - 3)), 0);
    EXPECT_EQ(package->readEntry(package->entries()[1]).error(), Error::BadPackage);
}

} // namespace
} // namespace qm
