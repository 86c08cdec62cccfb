/*
 * Copies start-up tunables into the view, sound and presentation parts, with a default for each.
 * The sound source must be set before the call, or the placement is skipped.
 */
#include "app/startup/startup_tunables.h"

#include "level/view/grid_reveal.h"

#include <algorithm>

namespace qm::app {

void applyStartupTunables(tunables::Lookup& table, ui::ViewState& view, SoundPart& sound,
                          PresentationPart& presentation)
{
    // The clamp runs in 64 bits before the narrowing, so 256 becomes 2 and not 0, and -1 becomes
    // 0.
    view.gridMode = static_cast<uint8_t>(std::clamp<int64_t>(tunables::readInt(table, "grid_mode", 0), 0, 2));
    view::gridReveal::setMode(view.gridMode);
    if (sound.source != nullptr) {
        level::AudioConfig& placement = sound.placement;
        placement.volumeStart = tunables::readFloat(table, "sound_volume_start", 320.0f);
        placement.volumeFalloff = tunables::readFloat(table, "sound_volume_falloff", 0.004f);
        placement.panStart = tunables::readFloat(table, "sound_pan_start", 320.0f);
        placement.panFactor = tunables::readFloat(table, "sound_pan_factor", 0.0008f);
        placement.dialogSoundControl = tunables::readInt(table, "dialog_sound_control", 1) != 0;
        sound.soundOn = true;
    }
    // The tunable's sense is inverted: the default 0 leaves shadows on.
    presentation.shadowsOn = tunables::readInt(table, "disable_shadows", 0) == 0;
}

} // namespace qm::app
