/*
 * Looks up tunables by name and turns their 32-bit payloads into the integer or float asked for,
 * then writes the results into the view, sound and presentation state. Both readers mark the name
 * as used before the lookup, so a name that ends in its fallback is marked too.
 */
#include "app/startup_tunables.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qm::tunables {

int64_t readInt(Lookup& table, std::string_view name, int64_t fallback)
{
    table.noteUsed(name);
    const std::optional<Value> value = table.find(name);
    if (!value) return fallback;
    switch (value->kind) {
    // The payload holds the bits of a signed number: 0xFFFFFFFF reads as -1 and stays -1 when
    // widened to 64 bits.
    case Kind::Int: return std::bit_cast<int32_t>(value->payload);
    case Kind::Float: {
        const float f = std::bit_cast<float>(value->payload);
        // 2^63 is exact in float; a NaN fails the test and reads as 0 too.
        if (!(std::fabs(f) < 9223372036854775808.0f)) return 0;
        return static_cast<int64_t>(f);
    }
    case Kind::Other: break;
    }
    return fallback;
}

float readFloat(Lookup& table, std::string_view name, float fallback)
{
    table.noteUsed(name);
    const std::optional<Value> value = table.find(name);
    if (!value) return fallback;
    switch (value->kind) {
    case Kind::Int: return static_cast<float>(std::bit_cast<int32_t>(value->payload));
    case Kind::Float: return std::bit_cast<float>(value->payload);
    case Kind::Other: break;
    }
    return fallback;
}

} // namespace qm::tunables

namespace qm::app {

void applyStartupTunables(tunables::Lookup& table, ui::ViewState& view, SoundPart& sound,
                          PresentationPart& presentation)
{
    // Clamping comes before the narrowing: 256 becomes 2, where a cast first would wrap it to 0.
    view.gridMode = static_cast<uint8_t>(std::clamp<int64_t>(tunables::readInt(table, "grid_mode", 0), 0, 2));
    if (sound.source != nullptr) {
        SoundPlacement& placement = sound.placement;
        placement.volumeStart = tunables::readFloat(table, "sound_volume_start", 320.0f);
        placement.volumeFalloff = tunables::readFloat(table, "sound_volume_falloff", 0.004f);
        placement.panStart = tunables::readFloat(table, "sound_pan_start", 320.0f);
        placement.panFactor = tunables::readFloat(table, "sound_pan_factor", 0.0008f);
        placement.dialogSoundControl = tunables::readInt(table, "dialog_sound_control", 1) != 0;
        sound.soundOn = true;
    }
    // The switch is inverted: a missing name reads 0 and leaves shadows on, as does a float of
    // 0.5, truncated to 0.
    presentation.shadowsOn = tunables::readInt(table, "disable_shadows", 0) == 0;
}

} // namespace qm::app
