// The sample game's L01 as a run makes it: the game written to a temporary
// folder, its classic data read from there and the World created with the
// layers every level gets.
#pragma once

#include "classic/data/classic_data.h"
#include "core/creation/world_create.h"
#include "fixtures/sample_game.h"
#include "level/sim/world_layers.h"
#include "loaders/store/io.h"
#include "platform/files.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace qm::testing {

class SampleLevel {
public:
    // Fails the running test when a step fails (the caller checks
    // HasFatalFailure).
    void open()
    {
        ASSERT_TRUE(testing::copySampleGame(root_.path()).ok());
        Result<files::Dir> dat = files::Dir::open(nullptr, root_.file("dat"));
        ASSERT_TRUE(dat.ok());
        dat_ = std::move(dat).value();
        builder_ = std::make_unique<classic::ClassicDataBuilder>(
            classic::ClassicDataSources{systemIo(), dirHandleOf(dat_), quirks_, {}, &rules_}, nullptr);
        WorldMaker maker;
        maker.rules = &rules_;
        maker.builder = builder_.get();
        maker.layers = level::worldLayers();
        Result<World*> made = world::create(maker, "L01", {});
        ASSERT_TRUE(made.ok()) << errorName(made.error());
        world_.reset(*made);
    }

    World* world() const { return world_.get(); }

private:
    struct Destroy {
        void operator()(World* made) const { world::destroy(made); }
    };

    TempDir root_;
    files::Dir dat_;
    DialogQuirks quirks_ = DialogQuirks::builtIn();
    rules::RulesState rules_;
    std::unique_ptr<classic::ClassicDataBuilder> builder_;
    std::unique_ptr<World, Destroy> world_;
};

} // namespace qm::testing
