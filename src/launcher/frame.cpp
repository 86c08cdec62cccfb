/*
 * Runs one frame of the launcher and supplies texts and the folder check its screens use. frame
 * steps the scrolling, declares the open screen between begin and end, then draws the resulting
 * commands. Clicks are handled during the declaration, so they work even without a canvas or
 * fonts.
 */
#include "launcher/build_id.h"
#include "launcher/launcher.h"
#include "launcher/render_walk.h"
#include "launcher/screens.h"

namespace qm::launcher {

std::string aboutText()
{
    return qm::text::cat("Quillmoor ", buildId(), " \u00B7 open-source engine for Harrowdeep");
}

std::string noPickerText(std::string_view settingsFilePath)
{
    return qm::text::cat("No folder picker found: install zenity or kdialog, or set game_path in ", settingsFilePath);
}

void checkGameFolder(Launcher& launcher)
{
    // Replaces the package list too, so a pointer that namedPackage returned from the old list
    // must not be used afterwards.
    launcher.folder = launcher::checkGameFolder(*launcher.io, launcher.settings.gamePath.view(), launcher.settingsDir);
}

void frame(Launcher& launcher, layout::Dimensions windowSize, float wheel)
{
    layout::Layout& ui = *launcher.layout;
    launcher.windowSize = windowSize;
    launcher.scrolling.step(ui, windowSize, launcher.pointer, launcher.held, wheel);
    ui.begin();
    Widgets widgets{launcher, ui};
    if (launcher.settingsOpen)
        declareSettings(widgets);
    else
        declareHome(widgets);
    const std::span<const layout::RenderCommand> commands = ui.end();
    if (launcher.canvas == nullptr || launcher.fonts == nullptr) return;
    const void* background = launcher.pictures != nullptr ? launcher.pictures->background() : nullptr;
    drawCommands(*launcher.canvas, *launcher.fonts, commands, launcher.scrolling.bars(ui), background);
}

} // namespace qm::launcher
