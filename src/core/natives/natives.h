// The engine functions that scripts call: the one table of registrations, in
// the order every world makes them, and the call that enters them into a
// world's runtime with that world as their context word.
//
// Natives give scripts no file, process or network access; the table's golden
// copy under tests/core shows any addition in review.
#pragma once

#include "platform/result.h"
#include "script/runtime/native.h"
#include "script/runtime/runtime.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm {
struct World;
} // namespace qm

namespace qm::natives {

// One registration: the classic name, the descriptor it is made with (the two
// delay natives share one) and the function.
struct Registration {
    std::string_view classicName;
    uint8_t descriptor = 0;  // an index into descriptors()
    NativeFn fn = nullptr;
};

inline constexpr size_t kRegistrationCount = 145;
inline constexpr size_t kDescriptorCount = 144;

// In registration order.
std::span<const Registration> registrations();
std::span<const NativeDescriptor> descriptors();
const NativeDescriptor& descriptorOf(const Registration& registration);

// Makes every registration in table order, each with the world as context.
// Fails only with OutOfMemory.
Status registerAll(Runtime& runtime, World* world);
// The same into the world's own runtime.
Status registerAll(World& world);

// The answer of a native whose family is not built yet: int 0, no error. The
// six that a pending level switch holds back (LEVEL_Load, LEVEL_LoadAB,
// PlaceHeroes, PlaceActor, FadeIn, DisableHeroes) first ask deferIfSwitching
// of their world.
void answerZero(NativeResult& result, void* context, Runtime& runtime, Object* caller, const Value* args,
                uint32_t count);

} // namespace qm::natives
