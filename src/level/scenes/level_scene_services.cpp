/*
 * Connects the World's scene service interfaces to the level's own functions. Each override
 * forwards its arguments unchanged, except that layout also takes the glyph widths from the World.
 * The two accessors each hand out one shared object.
 */
#include "level/scenes/level_scene_services.h"

#include "core/world/world.h"
#include "level/scenes/dialog_text.h"
#include "level/scenes/dialogs.h"
#include "level/scenes/scriptlets.h"

namespace qm::level {
namespace {

class LevelDialogs final : public DialogService {
public:
    Status start(World& world, std::string_view name, std::string_view id) override
    {
        return dialogs::start(world, name, id);
    }
    Result<std::span<const DialogLine>> lines(World& world, std::string_view id) override
    {
        return dialogs::lines(world, id);
    }
    void layout(World& world, DialogText& text, std::string_view line) override
    {
        // The widths may be null, in which case nothing is measured.
        dialogText::layout(text, world.dialogWidths, line);
    }
    void timeLines(DialogText& text, uint32_t length, float seconds) override
    {
        dialogText::timeLines(text, length, seconds);
    }
};

class LevelScriptlets final : public ScriptletService {
public:
    Status start(World& world, std::string_view name) override { return scene::startScriptlet(world, name); }
};

} // namespace

DialogService& dialogService()
{
    // Made on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static LevelDialogs service;
    return service;
}

ScriptletService& scriptletService()
{
    static LevelScriptlets service;
    return service;
}

} // namespace qm::level
