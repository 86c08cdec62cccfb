/*
 * Drawing steps of a battle view, none of which draws: each takes the play state, the renderer and
 * one or two points, leaves them untouched and returns a default-constructed Status.
 */
#include "level/view_battle.h"

namespace qm::view {

Status drawWalkGridDebug(level::PlayState&, platform::Renderer&, platform::FPoint) { return Status(); }
Status drawGridLines(level::PlayState&, platform::Renderer&, platform::FPoint) { return Status(); }
Status drawBattleMarks(level::PlayState&, platform::Renderer&, platform::FPoint, platform::FPoint)
{
    return Status();
}
Status drawClickMarker(level::PlayState&, platform::Renderer&, platform::FPoint) { return Status(); }
Status drawSpeakerRing(level::PlayState&, platform::Renderer&, platform::FPoint) { return Status(); }

} // namespace qm::view
