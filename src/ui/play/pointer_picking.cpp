#include "ui/play/pointer_picking.h"

namespace qm::ui::play {

Hover hoverKind(World&, const HoverQuery&) { return {}; }
Object* fighterAtPointer(World&, platform::FPoint) { return nullptr; }
Object* heroAtPointer(World&, float, float) { return nullptr; }
Object* areaAtPointer(const World&, float, float) { return nullptr; }
Object* itemAtPointer(const World&, float, float) { return nullptr; }

} // namespace qm::ui::play
