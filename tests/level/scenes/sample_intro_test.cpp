// The sample game's L01 opens with its intro scene, ticked as a run ticks it:
// the traveller joins the party, is placed on the start area, walks over the
// wall through the link "patrol" to the gate (longer than a second), the
// three dialog lines are shown, the lantern goes to his backpack and the
// warden's greeting calls the level back; then the scene ends.
#include "core/camera/projection.h"
#include "core/creation/world_create.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "fixtures/courtyard.h"
#include "level/sample_level.h"
#include "level/sim/world_tick.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace {

class SampleIntro : public ::testing::Test {
protected:
    void SetUp() override
    {
        sample_.open();
        ASSERT_FALSE(HasFatalFailure());
        world_ = sample_.world();
    }

    // The background picture's point under an object's position.
    ProjectedPoint onPicture(const Object& object) const
    {
        const objectVars::Position at = objectVars::position(object);
        return projection::project(world_->camera, {at.x, at.y, at.z});
    }

    testing::SampleLevel sample_;
    World* world_ = nullptr;
};

TEST_F(SampleIntro, TheTravellerCrossesTheWallHearsTheWardenAndTakesTheLantern)
{
    log::Capture capture;  // puts the level back when done
    log::setLevel(static_cast<uint8_t>(log::LogLevel::Info));
    World& world = *world_;
    Object* const traveller = world.runtime.findObject("Traveller");
    ASSERT_NE(traveller, nullptr);
    ASSERT_NE(traveller->host, nullptr);
    EXPECT_EQ(traveller->host->kind, HostKind::Actor);
    EXPECT_EQ(objectVars::meshName(*traveller), "knight");
    // In the party beside the hunter and the start script's scout.
    const world::Party party = world::party(world);
    ASSERT_EQ(party.count, 3u);
    EXPECT_EQ(party.members[0], traveller);
    EXPECT_EQ(party.members[1], world.runtime.findObject("hunter"));
    EXPECT_EQ(party.members[2], world.runtime.findObject("scout"));

    // post_init started the scene; its first tick puts the party on the
    // start area's first point and sets the walk going.
    ASSERT_EQ(world.play.scriptlet.active, 1);
    EXPECT_EQ(world.play.scriptlet.name, "intro");
    ASSERT_TRUE(level::tick(world).ok());
    EXPECT_EQ(world.play.screen.cutscene, 1);
    const ProjectedPoint start = onPicture(*traveller);
    EXPECT_NEAR(start.x, 200.0f, 8.0f);
    EXPECT_NEAR(start.y, 300.0f, 8.0f);

    // Clear of the door's, the lamp's and the pillar's squares all the way,
    // and still walking after a second of ticks.
    namespace yard = fixtures::courtyard;
    constexpr int32_t kPillarX = 440, kPillarY = 200, kPillarWidth = 16, kPillarHeight = 160;
    const auto inside = [](const ProjectedPoint& p, int32_t x, int32_t y, int32_t width, int32_t height) {
        return p.x >= static_cast<float>(x) && p.x < static_cast<float>(x + width) && p.y >= static_cast<float>(y) &&
               p.y < static_cast<float>(y + height);
    };
    uint32_t arrival = 0;
    uint32_t ticks = 1;
    std::vector<std::string> said;
    const Object* const lantern = world.runtime.findObject("lantern");
    ASSERT_NE(lantern, nullptr);
    for (; ticks < 3000 && world.play.scriptlet.active != 0; ++ticks) {
        ASSERT_TRUE(level::tick(world).ok()) << ticks;
        const ProjectedPoint at = onPicture(*traveller);
        EXPECT_FALSE(inside(at, yard::kDoorX, yard::kDoorY, yard::kDoorWidth, yard::kDoorHeight)) << ticks;
        EXPECT_FALSE(inside(at, yard::kLampX, yard::kLampY, yard::kLampSide, yard::kLampSide)) << ticks;
        EXPECT_FALSE(inside(at, kPillarX, kPillarY, kPillarWidth, kPillarHeight)) << ticks;
        if (arrival == 0 && isIdle(traveller->host->actor)) arrival = ticks;
        const ShownLine& line = world.play.dialog.line;
        if (line.showing != 0 && (said.empty() || said.back() != line.text)) {
            EXPECT_NE(arrival, 0u) << "the lines wait for the traveller";
            said.emplace_back(line.text);
        }
    }
    ASSERT_EQ(world.play.scriptlet.active, 0) << "the scene ends";
    EXPECT_GT(arrival, 30u) << "the walk takes longer than a second";
    const ProjectedPoint gate = onPicture(*traveller);
    EXPECT_NEAR(gate.x, 520.0f, 8.0f);
    EXPECT_NEAR(gate.y, 180.0f, 8.0f);
    EXPECT_EQ(world.play.screen.cutscene, 0);
    EXPECT_EQ(said, (std::vector<std::string>{"The gate is shut until dawn. Turn back, traveller.",
                                              "Unless you carry the seal.", "I do."}));

    EXPECT_EQ(varString<"owner">(*lantern), "Traveller");
    EXPECT_EQ(varInt<"place">(*lantern), inventory::kBackpack);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"info: patrol: print 0", "info: patrol: print 1",
                                                         "info: patrol: print 2", "info: patrol: print 3",
                                                         "info: warden: print 1", "info: L01: print 1"}));
}

} // namespace
} // namespace qm
