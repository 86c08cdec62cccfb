/*
 * Builds archives in memory, writes them into a temporary folder and checks what opening,
 * searching and reading them gives back. The fixture opens that folder as a directory handle
 * before a test runs, and archive names are then resolved relative to it. Opening validates the
 * header and directory against the file length, so damaged input is refused there with a specific
 * error. Entry bytes are fetched from the file later, at the read call, so a file that shrinks in
 * between fails at that point instead.
 */
#include "fixtures/archive_writer.h"
#include "loaders/store/archive.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

using fixtures::archiveBytes;
using fixtures::archiveFile;
using fixtures::ArchiveFile;

// Turns entry bytes into a string so that a failed comparison prints readable text.
std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Overwrites four bytes in place in the host's byte order. The vector does not grow, so at + 4
// must not exceed its size.
void patchU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// The directory record of entry k, and its fields.
constexpr size_t record(size_t k) { return 32 + 128 * k; }
// A record spans 128 bytes: offset at 0, size at 4, eight carried bytes at 8, and the name in the
// last 112. For entry 1 this gives 32 + 128 = 160 for the offset and 164 for the size.
constexpr size_t offsetField(size_t k) { return record(k); }
constexpr size_t sizeField(size_t k) { return record(k) + 4; }

// The folder is declared before the handle, so destruction runs the other way round and the handle
// goes before the folder it refers to.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { dat = std::move(files::Dir::open(nullptr, folder.path()).value()); }

    // Names are relative to the temporary folder and may contain slashes. A fatal assertion in
    // here ends this helper but not the calling test, which goes on to its next statement.
    void write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // For "common/other.dat" the last slash is at 6, so the folder "common" is created first;
        // a plain name skips this step.
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos) {
            ASSERT_TRUE(files::makePath(folder.file(name.substr(0, slash))).ok());
        }
        ASSERT_TRUE(files::writeWhole(folder.file(name), bytes).ok());
    }

    Result<Archive> open(const std::string& name) { return Archive::open(systemIo(), dirHandleOf(dat), name); }

    testing::TempDir folder;
    files::Dir dat;
};

TEST_F(ArchiveTest, EntriesKeepDirectoryOrderNamesAndBytes)
{
    const ArchiveFile files[] = {
        archiveFile("gfx_3d\\textures\\Wall.3df", "wall"),
        archiveFile("readme.txt", ""),
        archiveFile("Classes\\FT_Guard.ss", "class"),
    };
    write("common/other.dat", archiveBytes(files));
    Result<Archive> archive = open("common/other.dat");
    ASSERT_TRUE(archive.ok()) << errorName(archive.error());
    // Stops the test on a wrong count, because the loop below indexes entries 0 to 2 without a
    // further check.
    ASSERT_EQ(archive->entries().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const ArchiveEntry& entry = archive->entries()[i];
        EXPECT_EQ(entry.name, files[i].name);
        EXPECT_EQ(entry.size, files[i].bytes.size());
        EXPECT_EQ(*archive->readEntry(entry), files[i].bytes);
    }
    // The buffer is shorter than the first entry, so "wall" is cut to "wal" and the count is 3.
    // The empty second entry gives a count of 0, which is a success and not an error.
    uint8_t head[3];
    EXPECT_EQ(*archive->readEntryPrefix(archive->entries()[0], head), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 3), "wal");
    EXPECT_EQ(*archive->readEntryPrefix(archive->entries()[1], head), 0u);
}

TEST_F(ArchiveTest, LookupIgnoresCaseAndAnswersTheFirstInDirectoryOrder)
{
    // The first two names are equal once case is ignored. Asking for "A\b.TXT", the exact spelling
    // of the second, still answers "first": directory order beats an exact match.
    const ArchiveFile files[] = {
        archiveFile("a\\B.txt", "first"),
        archiveFile("A\\b.TXT", "second"),
        archiveFile("c.txt", "third"),
    };
    write("x.dat", archiveBytes(files));
    Result<Archive> archive = open("x.dat");
    ASSERT_TRUE(archive.ok());
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {{"a\\b.txt", "first"}, {"A\\B.TXT", "first"}, {"A\\b.TXT", "first"}, {"C.TXT", "third"}};
    for (const auto& c : cases) {
        const ArchiveEntry* entry = archive->find(c.name);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(text(*archive->readEntry(*entry)), c.bytes) << c.name;
    }
    // Folding covers letter case and nothing else. A slash does not match a backslash, a shortened
    // name does not match as a prefix, and a trailing space counts.
    for (const char* missing : {"a/b.txt", "a\\b.tx", "", "c.txt "}) EXPECT_EQ(archive->find(missing), nullptr) << missing;
}

TEST_F(ArchiveTest, EdgeCasesOfTheFormat)
{
    // No entries, 32 bytes.
    write("empty.dat", archiveBytes({}));
    Result<Archive> empty = open("empty.dat");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->entries().empty());
    EXPECT_EQ(empty->find("x"), nullptr);

    // A 112-byte name without NUL, a name whose first byte is NUL, the 8
    // carried bytes, and an entry ending exactly at the end of the file.
    const std::string full(112, 'n');
    const ArchiveFile files[] = {archiveFile(full, "abc"), archiveFile("", "z")};
    std::vector<uint8_t> bytes = archiveBytes(files);
    const uint64_t reserved = 0x0102030405060708ull;
    // Lands at byte 40, just after the offset and size of entry 0. The value must come back
    // unchanged in the entry.
    std::memcpy(bytes.data() + record(0) + 8, &reserved, 8);
    write("names.dat", bytes);
    Result<Archive> names = open("names.dat");
    ASSERT_TRUE(names.ok()) << errorName(names.error());
    EXPECT_EQ(names->entries()[0].name, full);
    EXPECT_EQ(names->entries()[0].reserved, reserved);
    EXPECT_EQ(names->entries()[1].name, "");
    EXPECT_EQ(names->entries()[1].offset + names->entries()[1].size, bytes.size());

    // A size-0 entry may point anywhere and reads as empty.
    std::vector<uint8_t> zero = archiveBytes(std::vector<ArchiveFile>{archiveFile("zero", "")});
    patchU32(zero, offsetField(0), 0xfffffff0u);
    write("zero.dat", zero);
    Result<Archive> zeroArchive = open("zero.dat");
    ASSERT_TRUE(zeroArchive.ok());
    EXPECT_TRUE(zeroArchive->readEntry(zeroArchive->entries()[0])->empty());
}

TEST_F(ArchiveTest, OpensAFileWhoseNameDiffersInCase)
{
    // Both the folder and the file are asked for in another case than on disk, so the match has to
    // ignore case in each part of the path, even on a case-sensitive file system.
    write("common/other.dat", archiveBytes(std::vector<ArchiveFile>{archiveFile("x", "y")}));
    Result<Archive> archive = open("Common/Other.DAT");
    ASSERT_TRUE(archive.ok()) << errorName(archive.error());
    EXPECT_EQ(archive->entries().size(), 1u);
}

TEST_F(ArchiveTest, DamagedArchivesGiveTheirErrorCodes)
{
    const ArchiveFile two[] = {archiveFile("a", "aaaa"), archiveFile("b", "bbbb")};
    const std::vector<uint8_t> good = archiveBytes(two);
    // Keeps the first size bytes of the valid archive; size must not exceed its length.
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    // Patches a copy, so one case's damage does not carry into the next.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        patchU32(bytes, at, value);
        return bytes;
    };
    // Length problems in the header or directory give Truncated, while entries pointing outside
    // the file give EntryOutOfBounds. A count of 3 needs 32 + 3 * 128 = 416 bytes, more than the
    // two-entry file has. Offset 0xfffffffc plus size 4 is exactly 2^32, which would wrap to 0 in
    // 32-bit arithmetic and look valid, so the sum needs a wider type.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Error error;
    } cases[] = {
        {"empty file", {}, Error::Truncated},
        {"header cut short", cut(31), Error::Truncated},
        {"directory cut short", cut(32 + 128 + 100), Error::Truncated},
        {"count far beyond the file", patched(0, 0xffffffffu), Error::Truncated},
        {"count one beyond the directory", patched(0, 3), Error::Truncated},
        {"entry one byte past the end", patched(sizeField(1), 5), Error::EntryOutOfBounds},
        {"entry offset past the end", patched(offsetField(0), static_cast<uint32_t>(good.size())), Error::EntryOutOfBounds},
        {"offset and size overflow 32 bits", patched(offsetField(0), 0xfffffffcu), Error::EntryOutOfBounds},
        {"size of 4 GiB", patched(sizeField(0), 0xffffffffu), Error::EntryOutOfBounds},
    };
    for (const auto& c : cases) {
        // The same name is overwritten for each case, so the archive opened next holds just this
        // case's bytes.
        write("damaged.dat", c.bytes);
        const Result<Archive> archive = open("damaged.dat");
        ASSERT_FALSE(archive.ok()) << c.what;
        EXPECT_EQ(archive.error(), c.error) << c.what << ": " << errorName(archive.error());
    }
    EXPECT_EQ(open("missing.dat").error(), Error::FileNotFound);
    EXPECT_EQ(open("missing/other.dat").error(), Error::FileNotFound);
    // A path that climbs out gives NotFound, unlike the FileNotFound of a well-formed name that is
    // absent. Callers can tell the two apart.
    EXPECT_EQ(open("../damaged.dat").error(), Error::NotFound);
}

// A FIFO under an archive's name would block a plain open for ever.
TEST_F(ArchiveTest, AFifoOrAFolderUnderAnArchiveNameIsRefusedAtOnce)
{
    ASSERT_TRUE(files::makePath(folder.file("common/folder.dat")).ok());
    // Nothing opens the FIFO for writing, so an open that waited for a writer would hang the test
    // here.
    ASSERT_EQ(::mkfifo(folder.file("common/sprite.dat").c_str(), 0600), 0);
    EXPECT_EQ(open("common/sprite.dat").error(), Error::NotAFile);
    EXPECT_EQ(open("common/folder.dat").error(), Error::NotDir);
    // Opening the FIFO as a directory has to return with an error as well, not wait.
    EXPECT_EQ(systemIo().openDir(dirHandleOf(dat), "common/sprite.dat").error(), Error::NotDir);
}

TEST_F(ArchiveTest, AnEntryShorterOnDiskThanItsDirectoryIsTruncated)
{
    const ArchiveFile files[] = {archiveFile("a", "aaaa"), archiveFile("b", "bbbbbbbb")};
    const std::vector<uint8_t> bytes = archiveBytes(files);
    write("shrinks.dat", bytes);
    Result<Archive> archive = open("shrinks.dat");
    ASSERT_TRUE(archive.ok());
    // The cut comes after the successful open, so the directory still promises 8 bytes for the
    // last entry while 5 remain. Entry "a" lies before the cut and stays readable.
    ASSERT_EQ(::truncate(folder.file("shrinks.dat").c_str(), static_cast<off_t>(bytes.size() - 3)), 0);
    EXPECT_EQ(archive->readEntry(archive->entries()[1]).error(), Error::Truncated);
    EXPECT_EQ(text(*archive->readEntry(archive->entries()[0])), "aaaa");
}

} // namespace
} // namespace qm
