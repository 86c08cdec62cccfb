/*
 * Builds one folder holding a sample of each kind of path and checks what gamePath::classify says
 * of it. isUsable must agree with classify: true for whatever is not Kind::None. Both run on a
 * RecordingIo, which shows that the path itself is looked up first and that no folder stays open.
 */
#include "loaders/store/game_path.h"

#include "loaders/store/io.h"
#include "loaders/recording_io.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::TempDir;
using testing::writeFileText;

TEST(GamePath, WhatAPathNames)
{
    const TempDir temp;
    const std::string t = temp.path();
    writeFileText(t + "/pack.qmp", "QMP1");
    writeFileText(t + "/PACK2.QMP", "QMP1");
    writeFileText(t + "/plain.txt", "x");
    ASSERT_TRUE(files::makePath(t + "/project/src").ok());
    writeFileText(t + "/project/quillmoor.mod", "format = qms\n");
    // A manifest without a src folder beside it does not make a project.
    ASSERT_TRUE(files::makePath(t + "/manifest-only").ok());
    writeFileText(t + "/manifest-only/quillmoor.mod", "");
    ASSERT_TRUE(files::makePath(t + "/classic/dat").ok());
    ASSERT_TRUE(files::makePath(t + "/dat-file").ok());
    // Here dat is a regular file; only a folder of that name makes a classic game.
    writeFileText(t + "/dat-file/dat", "");
    // Fits two kinds at once: the .qmp ending wins over the dat folder inside.
    ASSERT_TRUE(files::makePath(t + "/folder.qmp/dat").ok());
    ASSERT_TRUE(files::makePath(t + "/empty").ok());

    using Kind = gamePath::Kind;
    const std::pair<std::string, Kind> cases[] = {
        {"", Kind::None},
        {t + "/pack.qmp", Kind::Package},
        {t + "/PACK2.QMP", Kind::Package},
        {t + "/missing.qmp", Kind::None},
        {t + "/plain.txt", Kind::None},
        {t + "/project", Kind::Project},
        {t + "/manifest-only", Kind::None},
        {t + "/classic", Kind::ClassicGame},
        {t + "/classic/", Kind::ClassicGame},
        {t + "/dat-file", Kind::None},
        {t + "/folder.qmp", Kind::Package},
        {t + "/empty", Kind::None},
        {t + "/no-such-folder", Kind::None},
    };
    for (const auto& [path, kind] : cases) {
        SCOPED_TRACE(path);
        // A new one for each path, so touched and openFolders start from nothing.
        testing::RecordingIo io;
        EXPECT_EQ(gamePath::classify(io, path), kind);
        EXPECT_EQ(gamePath::isUsable(io, path), kind != Kind::None);
        // Every look-up goes through the Io, and whatever it opened it closed.
        if (!path.empty()) {
            EXPECT_EQ(io.touched.front(), path);
        }
        EXPECT_EQ(io.openFolders, 0);
    }
}

} // namespace
} // namespace qm
