/*
 * Builds real files and folders in a temporary folder and checks which of their paths are accepted
 * as a game. A table pairs each path with the expected answer, and a recording Io shows which path
 * was looked up first and whether folders were left open.
 */
#include "app/config/game_path.h"

#include "loaders/io.h"
#include "loaders/recording_io.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::TempDir;
using testing::writeFileText;

TEST(GamePath, WhatCountsAsUsable)
{
    const TempDir temp;
    const std::string t = temp.path();
    writeFileText(t + "/pack.qmp", "QMP1");
    writeFileText(t + "/PACK2.QMP", "QMP1");
    writeFileText(t + "/plain.txt", "x");
    ASSERT_TRUE(files::makePath(t + "/project/src").ok());
    writeFileText(t + "/project/quillmoor.mod", "format = qms\n");
    ASSERT_TRUE(files::makePath(t + "/manifest-only").ok());
    writeFileText(t + "/manifest-only/quillmoor.mod", "");
    ASSERT_TRUE(files::makePath(t + "/classic/dat").ok());
    ASSERT_TRUE(files::makePath(t + "/dat-file").ok());
    writeFileText(t + "/dat-file/dat", "");
    ASSERT_TRUE(files::makePath(t + "/folder.qmp/dat").ok());
    ASSERT_TRUE(files::makePath(t + "/empty").ok());

    // A package must exist and end in .qmp, in either case. A folder passes through a dat folder
    // inside it, so folder.qmp passes as a folder, while dat-file fails because its dat is a plain
    // file.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {t + "/pack.qmp", true},
        {t + "/PACK2.QMP", true},
        {t + "/missing.qmp", false},
        {t + "/plain.txt", false},
        {t + "/project", true},
        {t + "/manifest-only", false},
        {t + "/classic", true},
        {t + "/classic/", true},
        {t + "/dat-file", false},
        {t + "/folder.qmp", true},
        {t + "/empty", false},
        {t + "/no-such-folder", false},
    };
    for (const auto& [path, usable] : cases) {
        SCOPED_TRACE(path);
        // Made anew for each case, so touched and openFolders speak of one path only.
        testing::RecordingIo io;
        EXPECT_EQ(app::isUsableGamePath(io, path), usable);
        // Every look-up goes through the Io, and whatever it opened it closed.
        if (!path.empty()) EXPECT_EQ(io.touched.front(), path);
        EXPECT_EQ(io.openFolders, 0);
    }
}

} // namespace
} // namespace qm
