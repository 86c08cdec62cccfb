// Interface sounds of the play view's clicks, queued in the World's sound
// queue under the rules' name of the sound, else its classic name.
#pragma once

#include "core/world/world.h"

#include <string_view>

namespace qm::ui::play {

inline void queueInterfaceSound(World& world, std::string_view styled, std::string_view classic)
{
    world.sound.sounds.push_back(SoundRequest{styled.empty() ? classic : styled});
}

} // namespace qm::ui::play
