// The whole loop over the sample game: a running level captured, printed,
// read back and laid onto a fresh World of the level, then captured and
// printed again, gives the same text, with an object made at run time and a
// variable changed.
#include "classic/data/classic_data.h"
#include "core/classes/world_objects.h"
#include "core/creation/world_host.h"
#include "level/sim/world_layers.h"
#include "loaders/store/io.h"
#include "platform/files.h"
#include "saves/save_text.h"
#include "script/runtime/runtime.h"
#include "support/sample_game.h"
#include "support/save_stacks.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qm {
namespace {

// Owns what a running host points at. open() must succeed before anything else is used. The
// builder is declared after the rules, quirks and folder it is given, so it is destroyed before
// them.
class SampleHost {
public:
    // Not a constructor, because the fatal asserts return from the function, which must be a plain
    // void one. A caller has to check afterwards whether it failed.
    void open()
    {
        ASSERT_TRUE(testing::copySampleGame(root_.path()).ok());
        Result<files::Dir> dat = files::Dir::open(nullptr, root_.file("dat"));
        ASSERT_TRUE(dat.ok());
        // The folder moves into the member first, so that the handle given to the builder belongs
        // to a Dir that outlives this function and not to a local.
        dat_ = std::move(dat).value();
        builder_ = std::make_unique<classic::ClassicDataBuilder>(
            classic::ClassicDataSources{systemIo(), dirHandleOf(dat_), quirks_, {}, &rules_}, nullptr);
        host.maker.rules = &rules_;
        host.maker.builder = builder_.get();
        host.maker.layers = level::worldLayers();
    }

    // Runs before any member is destroyed, while the rules and the builder that host.maker points
    // at still exist.
    ~SampleHost() { world::deinit(host); }

    // Returns a value, so it cannot use the fatal asserts: a failed print is recorded and gives an
    // empty text.
    std::string capture()
    {
        LevelSnapshot snapshot = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
        const Status captured = world::captureSnapshot(host, snapshot);
        EXPECT_TRUE(captured.ok()) << errorName(captured.error());
        const Result<std::string> text = saves::saveText(snapshot);
        EXPECT_TRUE(text.ok());
        return text.valueOr("");
    }

    WorldHost host;

private:
    testing::TempDir root_;
    files::Dir dat_;
    DialogQuirks quirks_ = DialogQuirks::builtIn();
    rules::RulesState rules_;
    std::unique_ptr<classic::ClassicDataBuilder> builder_;
};

TEST(SaveRoundTrip, ALevelSavedAndRestoredSavesTheSameText)
{
    SampleHost sample;
    sample.open();
    // An assert inside open() leaves just open(), so the test must stop itself here.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Result<World*> started = world::restart(sample.host, "L01", {}, nullptr);
    ASSERT_TRUE(started.ok()) << errorName(started.error());
    World& running = **started;
    const Result<Object*> made = world::createObjectFromFile(running, "heroes\\traveller.hro");
    ASSERT_TRUE(made.ok() && *made);
    VarSlot* changed = nullptr;
    // Takes the first variable that holds an int, whichever it is, so the test does not hang on a
    // name from the sample game.
    for (auto& entry : (*made)->variables.entries())
        if (!changed && entry.value.value.isInt()) changed = &entry.value;
    ASSERT_NE(changed, nullptr);
    changed->value = Value::ofInt(777);

    const std::string first = sample.capture();
    // Shows that the change reached the text; otherwise two texts that both lack it would compare
    // as equal.
    EXPECT_NE(first.find(" i:777\n"), std::string::npos) << first;

    saves::SaveReadFailure failure;
    Result<LevelSnapshot> read = saves::readSnapshot(first, *std::pmr::new_delete_resource(), "", &failure);
    ASSERT_TRUE(read.ok()) << errorName(failure.error) << " at line " << failure.line;
    // The snapshot moves into the host before the level's record is looked up, because the record
    // pointer leads into it and must hold through the restart.
    sample.host.keptSnapshot = std::move(read).value();
    LevelRecord* const saved = sample.host.keptSnapshot->currentLevel();
    ASSERT_NE(saved, nullptr);
    WorldOptions options;
    options.selectedHero = sample.host.keptSnapshot->hero;
    // Restarts the same host with the saved record; the first text was captured beforehand, while
    // the earlier world was running.
    const Result<World*> restored = world::restart(sample.host, "L01", options, saved);
    ASSERT_TRUE(restored.ok()) << errorName(restored.error());

    // The same, save for the empty stacks of the traveller's rounds that the
    // restore hands the other party members.
    const testing::SaveWithoutStacks second = testing::withoutEmptyStacks(sample.capture());
    EXPECT_EQ(second.text, first);
    // The stacks taken out of the second text are checked by name, so one more or one fewer fails
    // the test and is not hidden by the filter.
    EXPECT_EQ(second.stacks, (std::vector<std::string>{"hunter_am_3011", "scout_am_3011"}));
}

} // namespace
} // namespace qm
