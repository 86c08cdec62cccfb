/*
 * Checks the translation between engine paths and archive entries in both directions, and the
 * template filling that joins path parts. These are pure string operations on caller-supplied
 * buffers, so no files are involved. The two directions are not exact inverses: "voice/hello.mp3"
 * leads to an entry "hello.mp3" in common/voice.dat, and that entry maps back to
 * "music/hello.mp3". Results are limited to 256 bytes, and a longer one counts as not mapped
 * instead of being cut.
 */
#include "loaders/store/classic_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// When mapped is false the two expected names stay empty and are not compared.
struct ToClassicCase {
    std::string enginePath;
    bool mapped;
    std::string archive;
    std::string entry;
};

TEST(ClassicPaths, EnginePathsMapToArchiveEntries)
{
    // 240 characters leave room to hit the limit exactly. "gfx_3d\textures\" adds 16 and gives
    // 256, so one more character fails. For a level name the archive is the longer result: 240 +
    // 10 for "/other.dat" fits, while 247 + 10 = 257 does not, even though the entry name would be
    // just 250.
    const std::string long240(240, 'x');
    // Fixed level files take the level's name in place of their own, so walk.wm in L01 becomes
    // L01.wm, while paths under "sprites/" and "files/" keep their names with slashes turned to
    // backslashes. Prefixes must match in case, but the font row accepts ".FNT" as well as ".fnt".
    // A prefix that matches without its required extension, such as "music/theme.wav", is not
    // mapped.
    const ToClassicCase cases[] = {
        {"levels/L01/walk.wm", true, "L01/other.dat", "L01.wm"},
        {"levels/L01/walk2.wm2", true, "L01/other.dat", "L01.wm2"},
        {"levels/L01/grid.cm", true, "L01/other.dat", "L01.cm"},
        {"levels/L01/areas.ar", true, "L01/other.dat", "L01.ar"},
        {"levels/L01/paths.ap", true, "L01/other.dat", "L01.ap"},
        {"levels/L01/lights.lts", true, "L01/other.dat", "L01.lts"},
        {"levels/L01/background.bkg", true, "L01/sprite.dat", "background\\L01.bkg"},
        {"levels/L01/background.", true, "L01/sprite.dat", "background\\L01."},
        {"levels/L01/sprites/a/b.spr", true, "L01/sprite.dat", "a\\b.spr"},
        {"levels/L01/files/a/b.txt", true, "L01/other.dat", "a\\b.txt"},
        {"textures/wall.3df", true, "common/other.dat", "gfx_3d\\textures\\wall.3df"},
        {"effects/fire/a.dsc", true, "common/other.dat", "gfx_3d\\effects\\fire\\a.dsc"},
        {"models/hero/body.mod", true, "common/other.dat", "gfx_3d\\hero\\body.mod"},
        {"fonts/a_1.fnt", true, "common/other.dat", "a_1.fnt"},
        {"fonts/A.FNT", true, "common/other.dat", "A.FNT"},
        {"other/readme.txt", true, "common/other.dat", "readme.txt"},
        {"sprites/ui/panel.spr", true, "common/sprite.dat", "ui\\panel.spr"},
        {"sounds/door.wav", true, "common/sound.dat", "door.wav"},
        {"music/theme.mp3", true, "common/voice.dat", "theme.mp3"},
        {"music/theme.wav", false, "", ""},
        {"voice/hello.mp3", true, "common/voice.dat", "hello.mp3"},
        {"fonts/a_1.txt", false, "", ""},
        // Engine-side comparisons are exact.
        {"Levels/L01/walk.wm", false, "", ""},
        {"TEXTURES/x.3df", false, "", ""},
        {"levels/L01/Walk.wm", false, "", ""},
        {"levels/L01/walk.wm/x", false, "", ""},
        {"levels/L01/unknown", false, "", ""},
        {"levels/L01", false, "", ""},
        {"levels//walk.wm", false, "", ""},
        {"unknown/x", false, "", ""},
        // A level name must stay one folder inside the data folder.
        {"levels/../walk.wm", false, "", ""},
        {"levels/./walk.wm", false, "", ""},
        {"levels/..\\..\\x/walk.wm", false, "", ""},
        {"levels/C:/walk.wm", false, "", ""},
        // Results that do not fit 256 bytes are not mapped, and no later row is tried.
        {"other/" + long240 + "1234567890123456", true, "common/other.dat", long240 + "1234567890123456"},
        {"other/" + long240 + "12345678901234567", false, "", ""},
        {"textures/" + long240, true, "common/other.dat", "gfx_3d\\textures\\" + long240},
        {"textures/" + long240 + "x", false, "", ""},
        {"levels/" + long240 + "/walk.wm", true, long240 + "/other.dat", long240 + ".wm"},
        {"levels/" + long240 + "1234567/walk.wm", false, "", ""},
    };
    for (const ToClassicCase& c : cases) {
        ClassicScratch scratch;
        const ClassicPath path = classicPaths::toClassic(c.enginePath, scratch);
        EXPECT_EQ(path.mapped, c.mapped) << c.enginePath;
        // A wrong mapped flag has been reported above, and comparing the names too would just add
        // noise.
        if (!path.mapped || !c.mapped) continue;
        EXPECT_EQ(path.archive, c.archive) << c.enginePath;
        EXPECT_EQ(path.entry, c.entry) << c.enginePath;
    }
}

// No value in enginePath means the archive has no counterpart on the engine side, as with a
// lang.dat.
struct ToEngineCase {
    std::string archive;
    std::string entry;
    std::optional<std::string> enginePath;
};

TEST(ClassicPaths, ArchiveEntriesMapBackToEnginePaths)
{
    // Here archive names, folder prefixes and extensions are compared ignoring case, and either
    // slash may separate the archive's folder. The part carried over keeps its case:
    // "GFX_3D\Textures\Wall.3df" becomes "textures/Wall.3df". Specific rows win over general ones,
    // so an .mp3 in voice.dat goes to "music/" and other sounds to "voice/". In "L01/other.dat"
    // the entry "l01.WM2" is recognised as the level's own file and gets the fixed name walk2.wm2.
    const ToEngineCase cases[] = {
        {"common/voice.dat", "hello.mp3", "music/hello.mp3"},
        {"common/voice.dat", "hello.wav", "voice/hello.wav"},
        {"common/voice.dat", "Greet\\HELLO.MP3", "music/Greet/HELLO.MP3"},
        {"common/sound.dat", "doors\\open.wav", "sounds/doors/open.wav"},
        {"Common\\Sound.DAT", "x.wav", "sounds/x.wav"},
        {"common/other.dat", "gfx_3d\\textures\\wall.3df", "textures/wall.3df"},
        {"common/other.dat", "GFX_3D\\Textures\\Wall.3df", "textures/Wall.3df"},
        {"common/other.dat", "gfx_3d\\effects\\a.dsc", "effects/a.dsc"},
        {"common/other.dat", "gfx_3d\\hero.mod", "models/hero.mod"},
        {"common/other.dat", "a_1.fnt", "fonts/a_1.fnt"},
        {"common/other.dat", "readme.txt", "other/readme.txt"},
        {"common/other.dat", "classes\\ft_a.ss", "other/classes/ft_a.ss"},
        {"common/other.dat", "x{l}y.txt", "other/xy.txt"},
        {"common/sprite.dat", "ui\\panel.spr", "sprites/ui/panel.spr"},
        {"common/lang.dat", "string.tab", std::nullopt},
        {"common/other.datx", "readme.txt", std::nullopt},
        {"L01/other.dat", "L01.wm", "levels/L01/walk.wm"},
        {"L01/other.dat", "l01.WM2", "levels/L01/walk2.wm2"},
        {"L01/other.dat", "L01.lts", "levels/L01/lights.lts"},
        {"L01/other.dat", "notes\\a.txt", "levels/L01/files/notes/a.txt"},
        {"L01\\Sprite.dat", "background\\L01.bkg", "levels/L01/background.bkg"},
        {"L01/sprite.dat", "guard.spr", "levels/L01/sprites/guard.spr"},
        {"L01/lang.dat", "x", std::nullopt},
        {"nofolder.dat", "x", std::nullopt},
    };
    for (const ToEngineCase& c : cases) {
        PathBuffer out;
        const auto path = classicPaths::toEngine(out, c.archive, c.entry);
        // Fatal on a mismatch, because the comparison below reads the expected value without
        // checking that there is one.
        ASSERT_EQ(path.has_value(), c.enginePath.has_value()) << c.archive << " " << c.entry;
        if (path) {
            EXPECT_EQ(*path, *c.enginePath) << c.archive << " " << c.entry;
        }
    }
}

TEST(ClassicPaths, FillReplacesTheLevelAndChangesOnlyTheLastPartAfterItsLastMark)
{
    PathBuffer out;
    const std::string_view parts[] = {"a/{l}/", "x/{l}/y/z"};
    // Both marks become "L1". Slashes change only after the last mark of the last part, so "/y/z"
    // turns into "\y\z" while "a/" and "x/" keep theirs.
    EXPECT_EQ(classicPaths::fill(out, parts, "L1", '/', '\\'), "a/L1/x/L1\\y\\z");
    const std::string_view plain[] = {"p/", "q/r"};
    // The last part has no mark, so it is converted from its start; the earlier part "p/" is left
    // alone.
    EXPECT_EQ(classicPaths::fill(out, plain, "", '/', '\\'), "p/q\\r");
    const std::string fits(256, 'a');
    const std::string_view exact[] = {fits};
    // 256 bytes fill the buffer completely and are accepted, with no room kept for a terminator.
    // The one extra byte below makes the whole result fail.
    EXPECT_EQ(classicPaths::fill(out, exact, "", 0, 0)->size(), 256u);
    const std::string_view over[] = {fits, "b"};
    EXPECT_FALSE(classicPaths::fill(out, over, "", 0, 0).has_value());
}

} // namespace
} // namespace qm
