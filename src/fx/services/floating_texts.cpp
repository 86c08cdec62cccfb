#include "fx/services/floating_texts.h"

#include "fx/hits/explosions.h"
#include "fx/texts/combat_texts.h"

namespace qm::fx {

Status FloatingTexts::show(World& world, Object& object, std::string_view text, uint8_t kind)
{
    return combatText::show(world, object, text, kind);
}

Result<TextEffect> FloatingTexts::make(World& world, const Object& object, std::string_view text, uint8_t kind)
{
    return combatText::made(world, object, text, kind);
}

void ExplosionBlasts::spawnExplosion(World& world, float x, float y, float z)
{
    // The tick's blasts have no one to tell: a blast that does not fit is not shown.
    static_cast<void>(effects::spawnExplosion(world, {x, y, z}));
}

} // namespace qm::fx
