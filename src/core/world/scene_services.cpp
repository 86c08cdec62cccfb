/*
 * Supplies scene services that do nothing, so that scene code can call through its four pointers
 * without testing them for null. Commands report success and leave the World as it was, which lets
 * a scene carry on past them. A separate helper logs dialogs that failed.
 */
#include "core/world/scene_services.h"

#include "loaders/texts/dialog.h"
#include "platform/log.h"
#include "platform/text.h"

namespace qm {
namespace {

class NoScriptlets final : public ScriptletService {
public:
    Status start(World&, std::string_view) override { return success(); }
};

class NoDialogs final : public DialogService {
public:
    Status start(World&, std::string_view, std::string_view) override { return success(); }
    // Unlike the other calls this one must hand back data, so it reports an error instead of
    // success with an empty span.
    Result<std::span<const DialogLine>> lines(World&, std::string_view) override { return Error::NotFound; }
    void layout(World&, DialogText&, std::string_view) override {}
    void timeLines(DialogText&, uint32_t, float) override {}
};

class NoActors final : public ActorService {
public:
    Status runCommand(World&, Scriptlet&, std::string_view, std::span<const SceneArg>) override { return success(); }
    void endRepeats(World&, Object&, std::string_view) override {}
    Status appendSceneEndActions(World&, Object&) override { return success(); }
};

class NoWalkAreas final : public WalkAreaService {
public:
    Status setAreaWalkable(World&, std::string_view, bool, int32_t) override { return success(); }
    Status testFloorChange(World&, std::string_view, int32_t) override { return success(); }
};

} // namespace

SceneServices SceneServices::none()
{
    // The statics outlive the call, so the returned pointers stay valid, and every caller shares
    // the same stateless objects.
    static NoDialogs dialogs;
    static NoActors actors;
    static NoWalkAreas walkAreas;
    static NoScriptlets scriptlets;
    return {&dialogs, &actors, &walkAreas, &scriptlets};
}

void warnDialog(std::string_view name, Error error)
{
    // The log writes control bytes of the name as \xNN.
    log::warn(text::cat("dialog ", name, ": ", errorName(error)));
}

} // namespace qm
