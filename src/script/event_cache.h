// What engine events remember of the classes they ask: for an event (a trait
// method) and a component's class, the method of the class chain that answers
// it. An answer holds while the runtime's epoch and the number of methods
// along the chain are those it was found under: maps only grow, so a chain
// that gained no method and a runtime that registered nothing give the same
// look-up again.
#pragma once

#include "script/runtime_class.h"

#include <array>
#include <cstdint>

namespace qm {

struct TraitMethod;

class EventCache {
public:
    // The remembered method, or none when nothing current is remembered.
    ClassMethod* find(const TraitMethod& event, const Class& cls, uint32_t epoch) const
    {
        const Entry& entry = entries_[slotOf(event, cls)];
        if (entry.event != &event || entry.cls != &cls || entry.epoch != epoch ||
            entry.methodCount != cls.methodsAlongChain())
            return nullptr;
        return entry.method;
    }

    void remember(const TraitMethod& event, const Class& cls, uint32_t epoch, ClassMethod& method)
    {
        entries_[slotOf(event, cls)] = Entry{&event, &cls, &method, epoch, cls.methodsAlongChain()};
    }

private:
    struct Entry {
        const TraitMethod* event = nullptr;
        const Class* cls = nullptr;
        ClassMethod* method = nullptr;
        uint32_t epoch = 0;
        uint32_t methodCount = 0;
    };
    static constexpr size_t kEntries = 64;
    static size_t slotOf(const TraitMethod& event, const Class& cls)
    {
        const auto mixed = (reinterpret_cast<uintptr_t>(&event) >> 3) * 31u + (reinterpret_cast<uintptr_t>(&cls) >> 4);
        return (mixed ^ (mixed >> 6)) % kEntries;
    }

    std::array<Entry, kEntries> entries_{};
};

} // namespace qm
