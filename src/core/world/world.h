// The record of one running level (`World`). A World embeds its script
// Runtime, owns every object of the level with its engine record, and carries the per-level state that the
// simulation, battle, renderer and HUD read and write. There is no global
// current World: natives and hooks are handed the World they act in.
//
// Creation, reset and teardown fill and empty these records; here they are
// only laid out with their initial values.
#pragma once

#include "core/world/ai_scratch.h"
#include "core/world/battle_state.h"
#include "core/world/battle_teardown.h"
#include "core/world/camera.h"
#include "core/world/console_state.h"
#include "core/world/deferred_calls.h"
#include "core/world/effect_list.h"
#include "core/world/interaction_state.h"
#include "core/objects/host.h"
#include "core/world/level_sound.h"
#include "core/catalogue/module_list.h"
#include "core/world/resist_entries.h"
#include "core/world/scene_play.h"
#include "core/world/scene_services.h"
#include "core/world/tick_services.h"
#include "core/world/scene_state.h"
#include "core/world/walk_state.h"
#include "core/world/world_services.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/levels/level_geometry.h"
#include "platform/result.h"
#include "script/checker/checker_hooks.h"
#include "script/runtime/runtime.h"
#include "script/traits/traits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::rules {
class RulesState;
}

namespace qm::core {
class BattleClassTable;
}

namespace qm {

struct GameData;    // the level's data provider (the asset store's)
class ModelCache;   // the 3D models of the objects' "mesh" variables (the renderer's)
struct PartyCarry;  // the objects that travel with the party (the level change's)
struct SchemaClass;
struct World;

// Finds another World by level name (the world host, for the script-call
// native): none when nothing matches; creation and restore errors pass up.
struct WorldResolver {
    void* context = nullptr;
    Result<World*> (*resolve)(void* context, std::string_view levelName) = nullptr;
    bool present = false;
};

// The provider's scriptlet and dialog readers, copied from it.
struct DialogSource {
    const void* context = nullptr;
    Result<std::string_view> (*readScriptlets)(const void* context, std::pmr::memory_resource& arena,
                                               std::string_view name) = nullptr;
    Result<std::string_view> (*readDialog)(const void* context, std::pmr::memory_resource& arena,
                                           std::string_view name) = nullptr;
};

// Makes the object named `name` of a project archetype path with a copy of
// the host template, or none; set when the provider gives a level block.
using ArchetypeResolver = Result<Object*> (*)(World& world, std::string_view name, std::string_view archetype,
                                              const ClassRecord& hostTemplate);

// The archetype block each block derives from, and the engine field each
// item of a block of the modules writes, as far as asked, for one checker
// while its block count stays.
struct ArchetypeMemo {
    explicit ArchetypeMemo(std::pmr::memory_resource& memory) : found(&memory), fields(&memory) {}
    // Forgets everything when the checker or its block count differ.
    void keepFor(const void* forChecker, size_t forBlockKeys)
    {
        if (checker == forChecker && blockKeys == forBlockKeys) return;
        found.clear();
        fields.clear();
        checker = forChecker;
        blockKeys = forBlockKeys;
    }
    const void* checker = nullptr;
    size_t blockKeys = 0;
    std::pmr::unordered_map<const Block*, std::optional<core::BlockRef>> found;
    std::pmr::unordered_map<const BlockField*, FieldInfo> fields;
};

// A box that plays its opening animation before its contents window opens.
struct ContainerOpening {
    Object* box = nullptr;
    Object* hero = nullptr;
    uint32_t countdown = 0;  // ticks before the animation is looked at
};

struct WorldFlags {
    uint8_t experienceWindowOpen = 0;  // the panel shows an amount: the battle step holds
    uint8_t fresh = 1;                 // 1 at creation
    uint8_t entryPlacement = 0;        // placements ran at entry: the camera step reads and clears it
    uint8_t gameInterface = 1;         // clicks walk the party with the walk marker and act on arrival
    uint8_t interfaceOff = 0;          // a scene hides the interface: world clicks do nothing
    uint8_t walkPossible = 0;          // the last walk a click planned can be walked
};

// Where an actor of a level left for another stood, laid back when the
// party returns (fighters of levels that cast shadows).
struct RestorePlacement {
    std::string_view actor;  // in the World's string arena
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float angle = 0.0f;
    uint8_t battleGrid = 0;
};

struct WorldOptions {
    PartyCarry* carry = nullptr;
    WorldResolver resolver;
    std::string_view selectedHero;  // empty: keep the default
    BattleBlock* sharedBattleBlock = nullptr;  // none: the World uses its own
    uint8_t runtimeTrace = 1;
};

struct World {
    // The World lists, arenas and Runtime draw on `worldAllocator`; `hostAllocator`
    // is lent for general use. Both and the rules outlive the World.
    World(rules::RulesState& rules, std::pmr::memory_resource& hostAllocator,
          std::pmr::memory_resource& worldAllocator);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    std::pmr::memory_resource& worldAllocator;
    std::pmr::memory_resource& hostAllocator;
    rules::RulesState& rules;  // the rules in force; lent by the application
    // Different for every World the process makes: what keeps a reference
    // into a World across frames compares it, as a later World may take the
    // same address.
    const uint64_t generation;

    std::pmr::string switchTarget;  // a pending level switch; the frame runs it when not empty
    SimulationRequests requests;
    // The running visual effects (emitters, projectiles, flashes, sprites,
    // trails, ...) and their clock.
    EffectLists effects;
    // The level name and every text the World copies; freed whole.
    std::pmr::monotonic_buffer_resource stringArena;
    // Native calls held back while the switch is pending, their arguments
    // copied into stringArena; the level switch runs them in the new World.
    natives::DeferredCalls deferredCalls;
    // The switch asked for is the return from a battle: the new level gets
    // the after-battle events.
    uint8_t afterBattleMark = 0;
    // The level's scripts, classes and objects. Objects and their variables
    // live in its classArena at stable addresses until the World ends.
    Runtime runtime;
    // Load problems by key ("class " and a name, ...), with how often they occurred.
    std::pmr::unordered_map<std::string_view, uint32_t> loadProblems;
    // The runtime class of each script component attached in this World.
    std::pmr::unordered_map<const ComponentDecl*, Class*> componentClasses;
    ArchetypeMemo archetypes;
    // The memo in use: the World's own, or the one of the modules it shares.
    ArchetypeMemo* archetypeMemo = &archetypes;
    // The variables each schema class gives its objects, prepared on first use (in the Runtime's arena).
    std::pmr::unordered_map<const SchemaClass*, const VarMap*> schemaVariables;
    // While an object of a block nested in a level block is made by its
    // classic path: that level block's name, standing in for levelName.
    std::string_view levelNameOverride;
    // The objects' engine records, copies of their classes' records.
    std::pmr::unsynchronized_pool_resource hostPool;
    std::string_view levelName;
    Object* currentLevel = nullptr;  // the level object (host kind 0)
    TickLists tickLists;
    LevelGeometry geometry;
    std::pmr::vector<Object*> pathLinkObjects;  // one per path link of the geometry
    BattleBlock ownBattleBlock;
    GameData* provider = nullptr;
    std::unique_ptr<GameData> ownedProvider;  // the provider made for this World; released by destroy
    ModelCache* modelCache = nullptr;
    DialogSource dialogSource;
    // Classic sources the engine made or loaded, by class name; served first
    // when a class file is resolved.
    std::pmr::unordered_map<std::string_view, std::string_view> generatedSources;
    SceneState scene;
    WalkState walk;
    AiScratch ai;
    World* callingWorld = nullptr;  // the World whose script calls into this one
    LevelSound sound;
    std::pmr::vector<uint64_t> battleRecords;
    BattleBlock* sharedBattleBlock = &ownBattleBlock;
    SelectionRefs references;
    // Names looked for that no object had, with how often; keys in stringArena.
    std::pmr::unordered_map<std::string_view, uint32_t> missingNames;
    std::pmr::string selectedHero;
    BattleState battle;
    std::pmr::vector<TimedRecord> timedRecords;
    uint64_t tickCounter = 0;
    std::pmr::vector<PendingPair> pendingPairs;
    std::string_view battleMusic;  // empty: none
    ArchetypeResolver archetypeResolver = nullptr;
    Object* gameObject = nullptr;  // "game", only when a component was attached to it
    WorldResolver resolver;
    Camera camera;
    ConsoleState console;
    WorldFlags flags;
    // The subsystems above the world model that its code calls.
    WorldServices services = WorldServices::none();
    // The classes of the built-in classic marks, by mark kind, made on first use.
    std::array<Class*, traits::kAbilityCount> markClasses{};
    Class* ambientClass = nullptr;  // the class of ambient-sound objects, made on first use
    // The classic battle class names, lent like the rules; none: only
    // `generic` is a class name under the classic rules.
    const core::BattleClassTable* battleClasses = nullptr;
    // The resistances of the battle's fighters, entered by the fighter set-up.
    core::ResistList resists;
    // The scripted scene that plays, its queues and what it asks of the screen.
    ScenePlay play;
    SceneServices sceneServices = SceneServices::none();
    TickEffects tickEffects;
    // Every object whose host kind is actor, in creation order; only grows.
    std::pmr::vector<Object*> actors;
    std::pmr::vector<Object*> clockedItems;  // items and weapons, filled by the same scan
    std::pmr::vector<RestorePlacement> restorePlacements;  // laid back when the party returns
    uint64_t actorScanPosition = 0;  // objects examined so far
    Object* actingHero = nullptr;    // its walk-to interaction was resolved last
    Object* openSafe = nullptr;      // the safe box on screen
    uint8_t containerWindowOpen = 0;
    uint8_t containerOpeningPending = 0;
    ContainerOpening containerOpening;
    uint8_t playMode = 0;  // opened for play: world clicks act
    // The application's dialog font widths, which the dialog lines are laid
    // out with; none while it has no dialog font. Set at every entry.
    const GlyphWidths* dialogWidths = nullptr;
    uint8_t spriteStore = 0;  // the application holds the inventory and examine pictures
    uint8_t interactionPending = 0;  // the hero's walk-to interaction waits to be resolved
    PendingInteraction interaction;
    ExamineMenu examineMenu;
    ContainerWindow containerWindow;  // shown while containerWindowOpen is set
    TickServices tickServices = TickServices::none();
    // Lets go of an active battle when the World is reset; none: nothing to ask.
    BattleTeardown* battleTeardown = nullptr;
    // The frame count of each sprite asked for, by lower-cased name (keys in stringArena).
    std::pmr::unordered_map<std::string_view, uint32_t> spriteFrameCounts;
};

} // namespace qm
