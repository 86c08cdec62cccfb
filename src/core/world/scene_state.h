// What scene commands, natives and the frame loop leave each other in a
// World: the requests the frame acts on, the running scriptlet with its
// queues and timers, and the objects the HUD and the input have selected.
// The world simulation gives these their behaviour.
#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm {

struct Object;

// Requests for the frame loop and the level switch.
struct SimulationRequests {
    const void* subject = nullptr;
    int32_t value = 0;
    std::array<uint8_t, 8> flags{};
};

struct SceneTimer {
    std::string_view name;  // in the World's string arena
    int32_t ticksLeft = 0;
};

struct SceneState {
    explicit SceneState(std::pmr::memory_resource& allocator)
        : scriptletQueue(&allocator), dialogQueue(&allocator), timers(&allocator)
    {
    }

    const void* runningScriptlet = nullptr;  // the simulation's scriptlet record
    std::pmr::vector<std::string_view> scriptletQueue;
    std::pmr::vector<std::string_view> dialogQueue;
    std::pmr::vector<SceneTimer> timers;
    std::string_view lastActingHero;  // in the World's string arena
};

// The objects the HUD and the input point at.
struct SelectionRefs {
    Object* selected = nullptr;
    Object* highlighted = nullptr;
    std::array<uint8_t, 4> flags{};
};

} // namespace qm
