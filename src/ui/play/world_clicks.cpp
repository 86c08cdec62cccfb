#include "ui/play/world_clicks.h"

namespace qm::ui::play {

Status leftClick(ClickParts&, platform::FPoint) { return success(); }
Status rightClickWorld(ClickParts&, platform::FPoint) { return success(); }
Result<bool> useObject(World&, platform::FPoint, bool, PlayCursor&) { return false; }
Result<bool> walkOrUse(World&, platform::FPoint, uint8_t, PlayCursor&) { return false; }
void showWalkMarker(level::PlayState&, World&, platform::FPoint) {}
void logClickError(Error) {}

} // namespace qm::ui::play
