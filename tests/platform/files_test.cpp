/*
 * Exercises file access on a real temporary folder and the choice of the user data folder from
 * environment variables. Most tests set up a file, link or FIFO, make one call and then look at
 * the disk with plain system calls, so the result does not rest on the code under test alone. The
 * atomic write gets the closest look: content, mode, links and leftover names are checked after
 * success, and content and names after a failed write. One test runs its write in a child process
 * because it changes limits of the whole process.
 */
#include "platform/env.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qm {
namespace {

using testing::TempDir;

TEST(Files, RelativeOpenListAndPositionalRead)
{
    TempDir dir;
    ASSERT_TRUE(files::makePath(dir.file("x/y")).ok());
    testing::writeFileText(dir.file("x/data.bin"), "0123456789");
    auto base = files::Dir::open(nullptr, dir.file("x"));
    ASSERT_TRUE(base.ok());
    auto listed = base->list();
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 2u);
    // Directory order is not fixed, so the expected kind is chosen by name and not by position.
    for (const files::DirEntry& e : *listed)
        EXPECT_EQ(e.kind, e.name == "y" ? files::EntryKind::Folder : files::EntryKind::File);

    auto file = files::File::open(&*base, "data.bin");
    ASSERT_TRUE(file.ok());
    uint8_t buf[4];
    // The file has 10 bytes: reading at 8 gives the 2 that remain, and reading at 20 gives 0
    // instead of an error. The last read goes back to offset 2, which shows that every offset
    // counts from the start of the file.
    EXPECT_EQ(*file->readAt(8, buf), 2u);
    EXPECT_EQ(*file->readAt(20, buf), 0u);
    EXPECT_EQ(*file->readAt(2, buf), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "2345");
    EXPECT_EQ(files::statAt(base->fd(), "data.bin")->size, 10u);
}

// Sorts the names so that callers can compare against a fixed list. The results are used
// unchecked, so the folder must exist and be readable.
std::vector<std::string> namesIn(const std::string& folder)
{
    const Result<files::Dir> dir = files::Dir::open(nullptr, folder);
    const Result<std::vector<files::DirEntry>> entries = dir->list();
    std::vector<std::string> names;
    for (const files::DirEntry& entry : *entries) names.push_back(entry.name);
    std::ranges::sort(names);
    return names;
}

TEST(Files, WriteAtomicReplacesAndLeavesNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("settings.cfg");
    testing::writeFileText(path, "old");
    // An unusual mode, so that a replacement file created with default permissions would be
    // noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(files::writeAtomic(path, std::string_view("new")).ok());
    EXPECT_EQ(testing::readFileText(path), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"settings.cfg"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type and keeps the permission bits together with setuid, setgid
    // and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A path of 597 characters is refused with NoSpaceLeft, and a missing parent folder is
    // reported instead of being created.
    EXPECT_EQ(files::writeAtomic(std::string(597, 'a'), std::string_view("x")).error(), Error::NoSpaceLeft);
    EXPECT_EQ(files::writeAtomic(dir.file("no/such/folder.cfg"), std::string_view("x")).error(), Error::FileNotFound);
}

// Under a file-size limit the write fails instead of the signal ending the
// process, and the old file stays alone beside no temporary file.
TEST(Files, WriteAtomicPastTheFileSizeLimitFailsAndLeavesNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("shot.png");
    testing::writeFileText(path, "old");
    // The size limit and the signal setting apply to a whole process, so they are changed in a
    // child and cannot reach the tests that follow.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so no destructor runs and the folder the parent still has to
    // inspect is not removed. Its code names the outcome: 0 for the expected error, 100 when the
    // limit could not be set, 101 when the write succeeded and 102 for another error.
    if (child == 0) {
        const struct rlimit limit {1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
        // Must come before the write: by default SIGXFSZ kills the process, and only when it is
        // ignored does the write of 4096 bytes past the 1024 limit return an error.
        files::ignoreFileSizeSignal();
        const Status written = files::writeAtomic(path, std::string(4096, 'x'));
        ::_exit(written.ok() ? 101 : static_cast<int>(written.error() == Error::StreamTooLong ? 0 : 102));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::readFileText(path), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(Files, WriteAtomicNeverWritesThroughALinkAtTheTemporaryName)
{
    TempDir dir;
    const std::string path = dir.file("quillmoor.cfg");
    testing::writeFileText(path, "old");
    testing::writeFileText(dir.file("victim"), "precious");
    // Occupies the obvious temporary name with a link to another file. Opening that name for
    // writing would follow the link and overwrite the victim.
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_TRUE(files::writeAtomic(path, std::string_view("new")).ok());
    EXPECT_EQ(testing::readFileText(dir.file("victim")), "precious");
    struct stat st {};
    // lstat looks at the name itself, so it would reveal a link where a regular file is expected.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(testing::readFileText(path), "new");
    // The planted link is still there afterwards, and no further name has been added.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"quillmoor.cfg", "quillmoor.cfg.tmp", "victim"}));
}

struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name, what it points at ("@": the temp folder)
    const char* target;                                      // where the bytes must land
};

TEST(Files, WriteAtomicThroughALinkUpdatesItsTargetAndKeepsTheLink)
{
    const LinkCase cases[] = {
        {"relative link", {{"quillmoor.cfg", "dotfiles/quillmoor.cfg"}}, "dotfiles/quillmoor.cfg"},
        {"absolute link", {{"quillmoor.cfg", "@/dotfiles/quillmoor.cfg"}}, "dotfiles/quillmoor.cfg"},
        {"chain of links",
         {{"quillmoor.cfg", "dotfiles/link.cfg"}, {"dotfiles/link.cfg", "real.cfg"}},
         "dotfiles/real.cfg"},
        {"dangling link", {{"quillmoor.cfg", "dotfiles/new.cfg"}}, "dotfiles/new.cfg"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(files::makePath(dir.file("dotfiles")).ok());
        // The dangling case leaves its target out, so there the write has to create the file the
        // link points at.
        if (std::string_view(c.target) != "dotfiles/new.cfg") testing::writeFileText(dir.file(c.target), "old");
        for (const auto& [link, to] : c.links) {
            // Turns "@/dotfiles/quillmoor.cfg" into an absolute path in this case's folder. Other
            // targets stay relative, and the system resolves them from the folder holding the
            // link, so "real.cfg" in dotfiles/link.cfg means dotfiles/real.cfg.
            const std::string pointed = to.starts_with('@') ? dir.path() + to.substr(1) : to;
            ASSERT_EQ(::symlink(pointed.c_str(), dir.file(link).c_str()), 0);
        }
        ASSERT_TRUE(files::writeAtomic(dir.file("quillmoor.cfg"), std::string_view("new")).ok());
        EXPECT_EQ(testing::readFileText(dir.file(c.target)), "new");
        for (const auto& [link, to] : c.links) {
            struct stat st {};
            // Checks every link of the chain, since replacing any one of them by a regular file
            // would still give the right content.
            ASSERT_EQ(::lstat(dir.file(link).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
        }
    }
}

// Opening never waits on a FIFO or a device, whatever the caller asked for.
TEST(Files, OnlyRegularFilesOpenAsFiles)
{
    TempDir dir;
    const std::string fifo = dir.file("quillmoor.cfg");
    // Nobody writes to this FIFO, so a blocking open for reading would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        Error error;
    };
    const Case cases[] = {
        {fifo, Error::NotAFile},
        {"/dev/null", Error::NotAFile},
        {dir.path(), Error::NotDir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files::File::open(nullptr, c.path).error(), c.error);
    }
    EXPECT_EQ(files::Dir::open(nullptr, fifo).error(), Error::NotDir);

    // A file that opens reads as before: the descriptor blocks again.
    testing::writeFileText(dir.file("plain"), "bytes");
    auto file = files::File::open(nullptr, dir.file("plain"));
    ASSERT_TRUE(file.ok());
    // release hands the descriptor over, so the test has to close it itself.
    const int fd = file->release();
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
}

TEST(Env, UserDataFolderNeverFallsBackToTheRoot)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME is passed over in favour of HOME. An empty HOME gives no
    // folder at all, where simple joining would give a path directly under the root.
    const Case cases[] = {
        {"/data", "/home/u", "/data/Quillmoor"},
        {nullptr, "/home/u", "/home/u/.local/share/Quillmoor"},
        {"", "/home/u", "/home/u/.local/share/Quillmoor"},
        {"relative/dir", "/home/u", "/home/u/.local/share/Quillmoor"},
        {nullptr, "", nullptr},
        {nullptr, nullptr, nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        testing::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        testing::ScopedEnv home("HOME", c.home);
        auto folder = env::userDataFolder();
        if (c.expected == nullptr) {
            EXPECT_FALSE(folder.has_value());
        } else {
            ASSERT_TRUE(folder.has_value());
            EXPECT_EQ(*folder, c.expected);
        }
    }
    // The home path has 489 characters and "/.local/share/Quillmoor" adds 23, which makes exactly
    // 512, the longest result accepted. One more letter gives 513 and no folder.
    const std::string longHome = "/" + std::string(488, 'h');
    testing::ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    {
        testing::ScopedEnv home("HOME", longHome.c_str());
        EXPECT_EQ(env::userDataFolder()->size(), 512u);
    }
    const std::string tooLong = longHome + "h";
    testing::ScopedEnv home("HOME", tooLong.c_str());
    EXPECT_FALSE(env::userDataFolder().has_value());
}

} // namespace
} // namespace qm
