/*
 * Defines two functions with empty bodies, so calling either changes nothing.
 */
#include "level/play_state.h"

namespace qm::level {

void PlayState::deinit() {}

void stopSounds(LevelAudio&) {}

} // namespace qm::level
