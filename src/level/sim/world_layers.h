// What the levels above the world model give every new World before its
// natives: the classic layer of its Runtime, the loaders of its scenes and
// dialogs over the level's provider, the simulation's actor animation and
// its scene actor, dialog and scriptlet services, and the
// battle system's text motion, stance and actions.
#pragma once

#include "core/creation/world_create.h"
#include "core/world/battle_teardown.h"
#include "core/world/tick_services.h"
#include "core/world/world_services.h"

namespace qm::classic {
class SharedFiles;
}

namespace qm::level {

// What the Worlds share; each part is borrowed and outlives them.
struct SharedLayerParts {
    // The class script files parsed there, taken when their texts are the same.
    classic::SharedFiles* sharedFiles = nullptr;
    // The installed game's language, in which dialogs are read.
    uint8_t textLanguage = 0;
    // The battle system's steps; none: the stand-in that changes nothing.
    BattleSteps* battle = nullptr;
    // Lets go of an active battle when a World is reset; none: nothing to ask.
    BattleTeardown* battleTeardown = nullptr;
    // The run's battle log; none: no log.
    TextWriter* battleLog = nullptr;
    // The battle system's floating text motion and hand stance; none: the stand-ins.
    TextMotion* textMotion = nullptr;
    WeaponStance* stance = nullptr;
    // The visual effects' spawners: strike effects, floating texts, the
    // blasts of the tick and the effects scenes start; none: the stand-ins.
    StrikeEffects* strikeEffects = nullptr;
    CombatTexts* combatTexts = nullptr;
    Blasts* blasts = nullptr;
    EffectSpawns* effectSpawns = nullptr;
    // The frame counts of the run's effect sprites; none: effects keep their own.
    SpriteFrames* spriteFrames = nullptr;
    // The battle's spawning, damage and fighter steps; none: the stand-in.
    BattleActions* battleActions = nullptr;
    // The interface's panel of a member's experience gain; none: the stand-in.
    ExperiencePanel* experience = nullptr;
};

// The seam filled for World creation. `parts` is borrowed; it outlives the
// Worlds. Errors of its prepare: OutOfMemory.
WorldLayers worldLayers(const SharedLayerParts* parts = nullptr);

// The same with shared class files alone.
WorldLayers worldLayers(classic::SharedFiles* sharedFiles);

} // namespace qm::level
