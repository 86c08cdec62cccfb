// Arbitrary scenes through the scene step of a small World for 100 ticks:
// the command file up to the first NUL byte, the point file after it. Every
// scene name starts the same scene again; a dialog of three lines (the last
// without a voice) answers every dialog name. The World's actor service is
// the level's own, over the actors hero (a party hero) and sentry, the items
// lantern (in hero's hand), pouch and two ammunition stacks ammo1 and ammo2,
// the anim lamp, the active anims door and gate, and the areas start and
// track; every actor runs its queue each tick. No tick may fail.
#include "classic/scenes/scene_executor.h"
#include "core/classes/world_objects.h"
#include "core/objects/host.h"
#include "core/world/world.h"
#include "level/actors/action_queue.h"
#include "level/actors/actor_anim.h"
#include "level/scenes/scene_actors.h"
#include "level/scenes/scriptlets.h"
#include "loaders/texts/dialog.h"
#include "rules/lookups/rules_state.h"
#include "script/values/names.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Builds a small World by hand, plugs in a canned dialog service, the level's scene actors and its
// animation service, and starts the parsed input as a scene. Each tick then advances the counter,
// steps the scene, runs the actors' queues and counts down the dialog line on show. The dialog
// service and the tick loop share that countdown: the service sets it when lines are timed, and
// the loop ends the line when it runs out. Commands that do not parse end the run early, whereas
// any failure after that point aborts.
class Dialogs final : public qm::DialogService {
public:
    std::vector<qm::DialogLine> lines_ = {
        {"Ann", "...", "", 0, 0, false}, {"Bo", "Who goes there?", "v_0_01.wav", 4, 5, true}, {"Ann", "Me.", "", 0, 0, false}};
    uint32_t ticksLeft = 0;

    qm::Status start(qm::World&, std::string_view, std::string_view) override { return qm::success(); }
    qm::Result<std::span<const qm::DialogLine>> lines(qm::World&, std::string_view) override
    {
        return std::span<const qm::DialogLine>(lines_);
    }
    void layout(qm::World&, qm::DialogText&, std::string_view) override {}
    void timeLines(qm::DialogText&, uint32_t, float) override { ticksLeft = 3; }
};

// One variable for make: its declared kind and its starting value are given separately, so the two
// may differ on purpose.
struct Variable {
    std::string_view name;
    qm::TypeKind kind;
    qm::Value value;
};

// Declares the variables on a new class before creating the object from it, then finds each slot
// by interned name to store the starting value. A variable that has no slot on the object is
// skipped.
qm::Object* make(qm::World& world, std::string_view name, qm::HostKind kind, std::initializer_list<Variable> variables)
{
    qm::Class* cls = *world.runtime.makeClass(name, nullptr);
    for (const Variable& variable : variables)
        (void)cls->declarations.push(world.runtime.worldArena(), qm::ClassDeclaration{variable.name, variable.kind});
    qm::ClassRecord record;
    record.initForExtension("");
    record.kind = kind;
    qm::Object* object = *qm::world::createObject(world, name, cls, record);
    for (const Variable& variable : variables)
        if (qm::VarSlot* slot = object->varById(*qm::names::intern(variable.name))) slot->value = variable.value;
    return object;
}

void populate(qm::World& world)
{
    using qm::TypeKind;
    using qm::Value;
    // The angle's declared kind is a parameter so that hero carries a float and sentry an int,
    // while the stored value is the integer 0 for both.
    const auto actor = [&](std::string_view name, TypeKind angle) {
        return make(world, name, qm::HostKind::Actor,
                    {{"x", TypeKind::Float, Value::ofFloat(100)},
                     {"y", TypeKind::Float, Value::ofFloat(50)},
                     {"z", TypeKind::Float, Value::ofFloat(0)},
                     {"angle", angle, Value::ofInt(0)},
                     {"outside_party", TypeKind::Int, Value::ofInt(0)}});
    };
    // use_anim is declared as Other because its value differs in type between items: lantern gets
    // the string "lift", the others an integer.
    const auto item = [&](std::string_view name, qm::HostKind kind, std::string_view owner, int32_t place, int32_t itemKind,
                          int32_t count, Value useAnim) {
        make(world, name, kind,
             {{"owner", TypeKind::String, Value::ofString(owner)},
              {"place", TypeKind::Int, Value::ofInt(place)},
              {"kind", TypeKind::Int, Value::ofInt(itemKind)},
              {"classic_id", TypeKind::Int, Value::ofInt(5)},
              {"count", TypeKind::Int, Value::ofInt(count)},
              {"two_handed", TypeKind::Int, Value::ofInt(1)},
              {"use_anim", TypeKind::Other, useAnim},
              {"mesh", TypeKind::String, Value::ofString("axe")}});
    };
    actor("hero", TypeKind::Float)->host->heroFlags = 1;
    actor("sentry", TypeKind::Int);
    item("lantern", qm::HostKind::Weapon, "hero", 11, 0, 1, Value::ofString("lift"));
    item("pouch", qm::HostKind::Item, "", 0, 0, 1, Value::ofInt(3));
    // Either stack fits an int32_t, but the two together make 4,000,000,000, above its limit of
    // 2,147,483,647, so adding the counts has to cope with the overflow.
    item("ammo1", qm::HostKind::Item, "hero", 1, 10, 2000000000, Value::ofInt(0));
    item("ammo2", qm::HostKind::Item, "", 0, 10, 2000000000, Value::ofInt(0));
    make(world, "lamp", qm::HostKind::Anim, {});
    // The declared kinds are mixed here too: state is an int on door and a float on gate, and both
    // store the integer 0.
    for (std::string_view name : {"door", "gate"})
        make(world, name, qm::HostKind::ActiveAnim,
             {{"state", name == "door" ? TypeKind::Int : TypeKind::Float, Value::ofInt(0)},
              {"pos_x", TypeKind::Int, Value::ofInt(0)},
              {"pos_y", TypeKind::Float, Value::ofFloat(0)}});
    for (std::string_view name : {"start", "track"}) {
        qm::LevelArea area;
        area.name = name;
        area.points = {{10, 20, 0}, {200, 220, 1.5f}, {400, 100, -1}};
        world.geometry.areas.push_back(std::move(area));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    // Without a NUL byte split is npos, so substr takes the whole input as commands and the point
    // text below is empty.
    auto commands = qm::scriptlets::parseCommands(input.substr(0, split));
    if (!commands) return 0;
    // Points that do not parse become an empty list instead of ending the run, so the commands are
    // still played, with no points to refer to.
    auto points = qm::scriptlets::parsePoints(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
    qm::ScriptletFile file{std::move(*commands), points ? std::move(*points) : std::vector<qm::ScriptletPoint>{}, false};

    qm::rules::RulesState rules;
    qm::World world(rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource());
    Dialogs dialogs;
    world.sceneServices.dialogs = &dialogs;
    qm::level::SceneActors actors;
    world.sceneServices.actors = &actors;
    qm::actorAnim::WorldAnimation animation{world};
    world.services.animation = &animation;
    populate(world);
    // The requested name is ignored. The lambda holds file by reference, so file must stay alive
    // and in place for as long as the scene can ask for another one.
    world.play.loader = [&](std::string_view) -> qm::Result<qm::CachedScriptlet> { return qm::CachedScriptlet{file, false}; };
    if (!qm::scene::startScriptlet(world, "fuzz").ok()) std::abort();
    for (int tick = 0; tick < 100; ++tick) {
        // The counter moves first, so the scene step and the actors' queues see the same tick
        // number.
        ++world.tickCounter;
        if (!qm::scene::step(world).ok()) std::abort();
        // The queues run after the scene step, so an action the step has just queued can begin
        // within the same tick. Objects without a host, or of another kind, are passed over.
        for (qm::Object* object : world.runtime.objects)
            if (object->host && object->host->kind == qm::HostKind::Actor &&
                !qm::level::actionQueue::runActorActions(world, *object).ok())
                std::abort();
        // A count of 3 goes to 2, then 1, then 0, and the third check clears the line. Testing for
        // zero before the decrement keeps the unsigned count from wrapping round, and a line
        // showing with no count left is cleared at once.
        if (world.play.dialog.lineShowing != 0 && (dialogs.ticksLeft == 0 || --dialogs.ticksLeft == 0))
            world.play.dialog.lineShowing = 0;
    }
    return 0;
}
