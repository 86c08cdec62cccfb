// Starting and stopping SDL's video and audio parts, and SDL's text for the
// last failed call (what callers write after "SDL: " or "audio: ").
#pragma once

#include "platform/result.h"

#include <string>

namespace qm::platform {

// Each fails with SdlInit; nothing is logged here (callers decide the line).
Status initVideo();
Status initAudio();
void quitVideo();
void quitAudio();
bool videoRunning();
// The video driver in use ("x11", "wayland", "offscreen", ...); empty when
// the video part is not running.
std::string videoDriver();
bool audioRunning();
// Shuts every part of SDL down (the last step of a run).
void quitAll();

std::string lastError();

} // namespace qm::platform
