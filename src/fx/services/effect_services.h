// The effects' fills of the world's seams, made once per run and shared by
// every World.
#pragma once

#include "fx/services/floating_texts.h"
#include "fx/services/scene_effects.h"
#include "fx/services/weapon_effects.h"

namespace qm::fx {

struct EffectServices {
    WeaponEffects weapons;
    SceneEffects scenes;
    FloatingTexts texts;
    ExplosionBlasts blasts;
};

} // namespace qm::fx
