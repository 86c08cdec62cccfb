#include "core/world/scene_services.h"

#include "loaders/texts/dialog.h"

namespace qm {
namespace {

class NoDialogs final : public DialogService {
public:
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
};

} // namespace

SceneServices SceneServices::none()
{
    static NoDialogs dialogs;
    static NoActors actors;
    static NoWalkAreas walkAreas;
    return {&dialogs, &actors, &walkAreas};
}

} // namespace qm
