/*
 * Readies play mode: it links the option values to the menu, lays the options file over them,
 * scans the save slots, opens the main menu and queues the start-up films. The saves folder is
 * found first, because both the options and the slots are read from it. The App keeps pointers
 * into the assets record afterwards, so that record must outlive their use.
 */
#include "app/startup/play_start.h"

#include "app/loop/app.h"
#include "app/startup/saves_folder.h"
#include "app/loop/video_queue.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"

namespace qm::app {
namespace {

OptionLinks linksOf(App& app)
{
    OptionLinks links;
    // Without a mixer the volume links stay null and applyOptions passes over them; shadows and
    // gamma are linked in either case.
    if (app.sound.mixer != nullptr) {
        links.volumes = {&app.sound.mixer->groupVolume(audio::VoiceGroup::Effects),
                         &app.sound.mixer->groupVolume(audio::VoiceGroup::Music),
                         &app.sound.mixer->groupVolume(audio::VoiceGroup::Speech)};
    }
    links.shadows = &app.presentation.shadowsOn;
    links.gamma = &app.presentation.gamma.gamma;
    return links;
}

// The options file lies over the values the earlier start-up set.
void applyOptions(Io& io, const OptionLinks& links, const std::string& folder)
{
    OptionValues values;
    const std::array<float*, 3> fields{&values.sfx, &values.music, &values.voice};
    // The values in force are copied in first, so a key the file lacks is written back unchanged:
    // with music at 0.7 and no "music" line, 0.7 stays. Both arrays keep the order effects, music,
    // voice.
    for (size_t i = 0; i < fields.size(); ++i)
        if (links.volumes[i] != nullptr) *fields[i] = *links.volumes[i];
    values.shadows = *links.shadows;
    values.gamma = *links.gamma;
    readOptionsFile(io, folder, values);
    for (size_t i = 0; i < fields.size(); ++i)
        if (links.volumes[i] != nullptr) *links.volumes[i] = *fields[i];
    *links.shadows = values.shadows;
    *links.gamma = values.gamma;
}

// The menu's placement: the built-in start and spacing, each replaced by
// its tunable (a float truncated, a colour ignored).
ui::MenuMetrics menuMetrics(rules::RulesState* rules)
{
    ui::MenuMetrics metrics;
    if (rules == nullptr) return metrics;
    tunables::Lookup& values = rules->tunables();
    metrics.startY = static_cast<float>(tunables::readInt(values, "MENU_START_Y", static_cast<int64_t>(metrics.startY)));
    metrics.hSpace = static_cast<float>(tunables::readInt(values, "MENU_H_SPACE", static_cast<int64_t>(metrics.hSpace)));
    return metrics;
}

} // namespace

void startPlay(App& app, Io& io, const PlayStartRequest& request)
{
    if (request.assets == nullptr) return;
    PlayAssets& assets = *request.assets;
    const OptionLinks links = linksOf(app);
    assets.linkOptions(links);
    app.run.savesFolder = savesFolder();
    if (app.run.savesFolder) applyOptions(io, links, *app.run.savesFolder);
    assets.scanSaveSlots(app.run.savesFolder);
    ui::MenuState& menu = assets.menu();
    // The scan has just put the names into this same menu record; they are carried across the
    // reset, which returns its other fields to their start values.
    const std::array<std::string, ui::kSlotCount> slotNames = menu.slotNames;
    menu = ui::MenuState{};
    menu.slotNames = slotNames;
    menu.open = true;
    app.ui.menu = &menu;
    app.ui.menuFont = assets.menuFont();
    app.ui.menuAssets = assets.screenAssets();
    // The record is captured by reference and must live as long as the App may call this.
    app.ui.slotThumbnail = [&assets](uint32_t slot) { return assets.slotThumbnail(slot); };
    app.ui.menuTexts = assets.menuTexts();
    app.ui.menuLinks = ui::MenuLinks{links.volumes, links.shadows, links.gamma};
    app.ui.menuMetrics = menuMetrics(app.rules);
    if (!request.capture) {
        queueVideos(app.video, videoTable(app.rules), request.startupVideos);
        playNextVideo(CutsceneParts{app.video, app.sound, app.play, app.platform});
    }
}

} // namespace qm::app
