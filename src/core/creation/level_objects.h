// The objects a new World starts with, before any of their scripts run: the
// level's own (its class files, or its data block with the blocks nested in
// it), then the start objects and the party (the game block's, or the classic
// start scripts and the Campaign row's heroes).
#pragma once

#include "platform/result.h"

#include <string_view>

namespace qm::rules {
class RulesState;
}

namespace qm::rows {
struct CampaignRow;
}

namespace qm {
struct Block;
struct Decl;
struct PartyCarry;
struct World;
}

namespace qm::world {

// The first Campaign row of the rules in force, or none.
const rows::CampaignRow* campaignRow(const rules::RulesState& rules);

// A class file path without the extension of its last element ("a/b.act"
// gives "a/b"); an element that begins with its only dot keeps it.
std::string_view withoutExtension(std::string_view path);

// The first block of kind "game" of the World's registered modules, with
// the module body that holds it; none without one.
struct GameBlock {
    const Decl* decl = nullptr;
    const Block* block = nullptr;
};
GameBlock findGameBlock(const World& world);

// Without a level block key: an object per class file of the level's
// entries, then per mods-folder file whose name no object has. With one: the
// level block's object, the World's current level, and its children.
// Errors: NoLevelBlock (no such block, or no object from it) and those of
// making objects (OutOfMemory, ArchetypeCycle, ...).
Status createLevelObjects(World& world);

// Project content: the game block's nested blocks and its party of hero or
// fighter blocks. Classic content: the start scripts' items, weapons and
// (without a Campaign party) actors, then the Campaign party's heroes.
// Problems with a party entry or a class are warnings. Errors: those of
// making objects.
Status createStartObjects(World& world);

// Each carried party hero that no object stands for yet, made as the level
// population makes carried objects. Errors: OutOfMemory and those of making
// objects.
Status createCarriedHeroes(World& world, const PartyCarry& carry);

} // namespace qm::world
