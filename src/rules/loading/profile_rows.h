// AI profiles as rows: the index of `ai_profile` blocks by qualified name, a
// profile's fields gathered along its base chain, the AiScoring row of each
// profile and the AiProfile row of each block that names one; and the
// `exp_levels` and `hero_attack` items of a game block.
#pragma once

#include "platform/result.h"
#include "rules/loading/made_rows.h"
#include "script/front/ast_decl.h"

#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::rows {

// A profile chain holds the named profile and at most this many bases.
inline constexpr uint32_t kMaxProfileBases = 16;

struct ProfileEntry {
    std::string_view moduleName;
    const Block* block = nullptr;
    // The entry's base as last resolved, valid while `baseVersion` is the
    // index's version: chains shared by many profiles are looked up once.
    mutable const ProfileEntry* base = nullptr;
    mutable uint32_t baseVersion = 0;
    // Set on every profile of a chain found looping or too deep once that was
    // told: a chain is told once, however many profiles walk it.
    mutable bool chainTold = false;
};

// Qualified name ("<module>::<name>", or the name outside modules) → the last
// `ai_profile` block of that name.
class ProfileIndex {
public:
    explicit ProfileIndex(std::pmr::memory_resource& arena) : arena_(arena) {}

    // Indexes the declaration's own `ai_profile` blocks. Errors: OutOfMemory.
    Status add(const Decl& decl);
    const ProfileEntry* find(std::string_view qualifiedName) const;
    // The profile `name` names from `moduleName`: found exactly, else as
    // "<moduleName>::<name>".
    const ProfileEntry* findFrom(std::string_view name, std::string_view moduleName) const;
    // The base an entry's block names (none when it names none or it is not found).
    const ProfileEntry* baseOf(const ProfileEntry& entry) const;

private:
    std::pmr::memory_resource& arena_;
    std::unordered_map<std::string_view, ProfileEntry> entries_;
    uint32_t version_ = 1;  // moves on with every block indexed
    mutable std::string qualified_;  // reused to build "<module>::<name>"
};

// One field of a profile: names are unique in a field list.
struct ProfileField {
    std::string_view name;
    Expr* value = nullptr;
};

// Gathers the fields of the profile `name` (found exactly, else as
// "<moduleName>::<name>") into `fields`: its bases' fields first, its own
// replacing same-named ones in place. A base not found, or past the chain's
// limit, is warned about once and left out. Gives whether the profile was
// found. Errors: OutOfMemory.
Result<bool> collectProfileFields(std::pmr::memory_resource& arena, const ProfileIndex& index, std::string_view name,
                                  std::string_view moduleName, std::vector<ProfileField>& fields);

// The AiScoring row of an `ai_profile` block.
Status deriveScoringRow(std::pmr::memory_resource& arena, const ProfileIndex& index, std::string_view moduleName,
                        const Block& block, PendingRows& pending);
// The AiProfile row of a `fighter`, `hero` or `game` block with an
// `ai_profile` item (none, with a warning, when no such profile exists).
Status deriveProfileRow(std::pmr::memory_resource& arena, const ProfileIndex& index, std::string_view moduleName,
                        const Block& block, PendingRows& pending);

// A game block's `exp_levels` item: one ExpLevel row per element of a list.
Status deriveExpLevels(std::pmr::memory_resource& arena, const Block& block, const BlockField& item,
                       PendingRows& pending);
// A game block's `hero_attack` item: the row of a call, else a Setting row.
Status deriveHeroAttack(std::pmr::memory_resource& arena, const Block& block, const BlockField& item,
                        PendingRows& pending);
// A call value passed on as a row: HeroAttack gets `weapon` 0 first unless it names one.
Status deriveCallRow(std::pmr::memory_resource& arena, Expr& call, PendingRows& pending);

} // namespace qm::rows
