// The background camera file gives either the depth mapping or the camera, by
// whether it has a usable "tl" line.
#include "loaders/levels/bg_camera.h"

#include "fixtures/level_writer.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Runs camera texts through levelFiles::parseCameraFile and checks which of the result's two
// optional parts is filled, and with which numbers. Expect holds the wanted pair, and expectSame
// compares it with the parser's answer for both tests. A text may yield a depth fit, a camera or
// neither; no case expects both.
struct Expect {
    std::optional<DepthFit> fit;
    std::optional<BackgroundCamera> camera;
};

// Presence is asserted before values, so a missing part is never dereferenced. A failed ASSERT
// leaves only this function, so the caller's loop still runs its remaining cases.
void expectSame(const CameraFile& got, const Expect& want, const char* what)
{
    ASSERT_EQ(got.depthFit.has_value(), want.fit.has_value()) << what;
    if (want.fit) {
        EXPECT_EQ(got.depthFit->gscale, want.fit->gscale) << what;
        EXPECT_EQ(got.depthFit->g0, want.fit->g0) << what;
        EXPECT_EQ(got.depthFit->g1, want.fit->g1) << what;
    }
    ASSERT_EQ(got.camera.has_value(), want.camera.has_value()) << what;
    if (want.camera) {
        const BackgroundCamera& c = *got.camera;
        const BackgroundCamera& w = *want.camera;
        EXPECT_EQ((std::array{c.vx, c.vy, c.vz, c.tx, c.ty, c.tz, c.tl}),
                  (std::array{w.vx, w.vy, w.vz, w.tx, w.ty, w.tz, w.tl}))
            << what;
    }
}

TEST(BackgroundCameraFile, DepthFitOrCamera)
{
    // A key replaces only its own value: g0 1, g1 2, g0 3 ends as g0 3 and g1 2, with gscale at
    // its default of 200. A numeric tl decides the outcome: above zero gives the camera, with
    // unnamed fields at 0, and zero or less gives neither part, even after a gscale line. A tl
    // without a number counts as no tl at all.
    const struct {
        const char* what;
        const char* text;
        Expect want;
    } cases[] = {
        {"empty file: depth fit defaults", "", {DepthFit{}, std::nullopt}},
        {"one gscale line", "gscale 150\n", {DepthFit{150, 57088, 27904}, std::nullopt}},
        {"later lines override", "g0 1\ng1 2\ng0 3 ignored fields\r\n", {DepthFit{200, 3, 2}, std::nullopt}},
        {"tl of zero: neither", "gscale 1\ntl 0\n", {std::nullopt, std::nullopt}},
        {"negative tl: neither", "tl -3\n", {std::nullopt, std::nullopt}},
        {"camera keys before tl count", "g0 9\ntl 5\nvx 1\n",
         {std::nullopt, BackgroundCamera{1, 0, 0, 0, 0, 0, 5}}},
        {"last tl wins", "vy 2\ntl 5\ntz 3\ntl 7\n", {std::nullopt, BackgroundCamera{0, 2, 0, 0, 0, 3, 7}}},
        {"tl that is no number is skipped", "g1 4\ntl far\n", {DepthFit{200, 57088, 4}, std::nullopt}},
        {"line without a value is skipped", "gscale\ntl\n", {DepthFit{}, std::nullopt}},
        {"tabs and carriage returns cut fields", "\tvx\t-1.5\r\ntl\t2\r\n",
         {std::nullopt, BackgroundCamera{-1.5f, 0, 0, 0, 0, 0, 2}}},
        {"keys keep their case", "GSCALE 3\nTL 4\n", {DepthFit{}, std::nullopt}},
        {"unknown keys are skipped", "fov 60\ngscale 10\n", {DepthFit{10, 57088, 27904}, std::nullopt}},
    };
    for (const auto& c : cases) expectSame(levelFiles::parseCameraFile(c.text), c.want, c.what);
}

TEST(BackgroundCameraFile, WrittenCameraReadsBack)
{
    // The seven values all differ, so two swapped fields would show up.
    const std::pair<std::string_view, float> settings[] = {{"vx", 10}, {"vy", -900.5f}, {"vz", 700},
                                                            {"tx", 1},  {"ty", 2},       {"tz", 3}, {"tl", 35}};
    expectSame(levelFiles::parseCameraFile(fixtures::cameraText(settings)),
               {std::nullopt, BackgroundCamera{10, -900.5f, 700, 1, 2, 3, 35}}, "written");
}

} // namespace
} // namespace qm
