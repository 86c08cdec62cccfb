// The process's own Io: whole-file reads with a limit, exact positional reads,
// owned folders and the non-blocking open of what is not a regular file.
#include "loaders/store/io.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qm {
namespace {

using testing::TempDir;

// The limit is inclusive: the five bytes of "hello" pass with a limit of 5 and fail with 4. Too
// long a file is an error, never a shortened text.
TEST(Io, ReadWholeHonoursTheLimit)
{
    TempDir dir;
    testing::writeFileText(dir.file("a.txt"), "hello");
    Io& io = systemIo();
    EXPECT_EQ(*readWholeText(io, workingFolder(), dir.file("a.txt"), 5), "hello");
    EXPECT_EQ(readWholeText(io, workingFolder(), dir.file("a.txt"), 4).error(), Error::StreamTooLong);
    EXPECT_EQ(readWholeFile(io, workingFolder(), dir.file("missing"), 10).error(), Error::FileNotFound);
    EXPECT_EQ(readWholeFile(io, workingFolder(), dir.path(), 10).error(), Error::NotDir);
}

// Files under /proc report a size of 0 and still have content.
TEST(Io, AFileReportingNoSizeIsReadToItsEndWithinTheLimit)
{
    Io& io = systemIo();
    const Result<std::string> status = readWholeText(io, workingFolder(), "/proc/self/status", 1 << 20);
    ASSERT_TRUE(status.ok()) << errorName(status.error());
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // "Name:".
    EXPECT_EQ(status->rfind("Name:", 0), 0u);
    // The reported size of 0 is within the limit, so the excess can only be noticed while reading.
    EXPECT_EQ(readWholeText(io, workingFolder(), "/proc/self/status", 8).error(), Error::StreamTooLong);
}

TEST(Io, ReadFullyFillsTheBufferOrGivesTheShortReadError)
{
    TempDir dir;
    testing::writeFileText(dir.file("data.bin"), "0123456789");
    Io& io = systemIo();
    const Result<FileHandle> handle = io.openFile(workingFolder(), dir.file("data.bin"));
    ASSERT_TRUE(handle.ok());
    const OwnedFile file(io, *handle);
    uint8_t buf[4];
    // Four bytes from offset 8 would need 12, and the file has 10. The caller chooses the error
    // that a short read gives, here Truncated.
    EXPECT_EQ(readFully(io, file.handle(), 8, buf, Error::Truncated).error(), Error::Truncated);
    ASSERT_TRUE(readFully(io, file.handle(), 2, buf, Error::Truncated).ok());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "2345");
}

TEST(Io, AFifoOpensNeitherAsFileNorAsFolder)
{
    TempDir dir;
    // A plain blocking open of a FIFO for reading waits for a writer. None ever comes here, so
    // such an open would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    Io& io = systemIo();
    EXPECT_EQ(io.openFile(workingFolder(), dir.file("fifo")).error(), Error::NotAFile);
    EXPECT_EQ(io.openDir(workingFolder(), dir.file("fifo")).error(), Error::NotDir);
    EXPECT_EQ(readWholeFile(io, workingFolder(), dir.file("fifo"), 10).error(), Error::NotAFile);
}

TEST(Io, AnOwnedFolderIsClosedWhenItGoesOutOfScope)
{
    TempDir dir;
    Io& io = systemIo();
    int fd = -1;
    {
        Result<OwnedDir> folder = openOwnedDir(io, workingFolder(), dir.path());
        ASSERT_TRUE(folder.ok());
        // The bare descriptor is kept to ask the system about it after its owners are gone.
        fd = folder->handle().value;
        EXPECT_NE(::fcntl(fd, F_GETFD), -1);
        // The move must leave the source closed: both objects end with this block, and the
        // descriptor may be closed only once.
        const OwnedDir moved = std::move(*folder);
        EXPECT_FALSE(folder->isOpen());
        EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    }
    // fcntl gives -1 for a descriptor that is no longer open.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST(Io, LinksAreToldApartFromWhatTheyReach)
{
    TempDir dir;
    testing::writeFileText(dir.file("file"), "x");
    // The target is relative to the link's own folder, so it reaches the file written above.
    ASSERT_EQ(::symlink("file", dir.file("link").c_str()), 0);
    Io& io = systemIo();
    EXPECT_TRUE(io.isLinkAt(workingFolder(), dir.file("link")));
    EXPECT_FALSE(io.isLinkAt(workingFolder(), dir.file("file")));
    EXPECT_FALSE(io.isLinkAt(workingFolder(), dir.file("missing")));
}

} // namespace
} // namespace qm
