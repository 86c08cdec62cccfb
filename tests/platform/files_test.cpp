#include "platform/env.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::TempDir;

TEST(Files, ReadWholeHonoursTheLimit)
{
    TempDir dir;
    testing::writeFileText(dir.file("a.txt"), "hello");
    EXPECT_EQ(*files::readWholeText(nullptr, dir.file("a.txt"), 5), "hello");
    EXPECT_EQ(files::readWholeText(nullptr, dir.file("a.txt"), 4).error(), Error::StreamTooLong);
    EXPECT_EQ(files::readWhole(nullptr, dir.file("missing"), 10).error(), Error::FileNotFound);
    EXPECT_EQ(files::readWhole(nullptr, dir.path(), 10).error(), Error::NotDir);
}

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
    for (const files::DirEntry& e : *listed)
        EXPECT_EQ(e.kind, e.name == "y" ? files::EntryKind::Folder : files::EntryKind::File);

    auto file = files::File::open(&*base, "data.bin");
    ASSERT_TRUE(file.ok());
    uint8_t buf[4];
    EXPECT_EQ(*file->readAt(8, buf), 2u);
    EXPECT_EQ(*file->readAt(20, buf), 0u);
    EXPECT_EQ(file->readExactAt(8, buf).error(), Error::Truncated);
    ASSERT_TRUE(file->readExactAt(2, buf).ok());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "2345");
    EXPECT_EQ(files::stat(&*base, "data.bin")->size, 10u);
}

TEST(Files, WriteAtomicReplacesAndLeavesNoTemporary)
{
    TempDir dir;
    const std::string path = dir.file("settings.cfg");
    testing::writeFileText(path, "old");
    ASSERT_TRUE(files::writeAtomic(path, std::string_view("new")).ok());
    EXPECT_EQ(testing::readFileText(path), "new");
    EXPECT_FALSE(files::exists(nullptr, path + ".tmp"));

    EXPECT_EQ(files::writeAtomic(std::string(597, 'a'), std::string_view("x")).error(), Error::NoSpaceLeft);
    EXPECT_EQ(files::writeAtomic(dir.file("no/such/folder.cfg"), std::string_view("x")).error(), Error::FileNotFound);
}

TEST(Env, UserDataFolderNeverFallsBackToTheRoot)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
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
