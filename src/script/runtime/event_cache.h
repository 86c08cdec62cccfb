// What engine events remember of the classes they ask: for an event (a trait
// method) and a component's class, the method of the class chain that answers
// it, or that the chain has none. An answer holds while the runtime's epoch and the number of methods
// along the chain are those it was found under: maps only grow, so a chain
// that gained no method and a runtime that registered nothing give the same
// look-up again.
#pragma once

#include "script/runtime/runtime_class.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qm {

struct TraitMethod;

struct EventAnswer {
    ClassMethod* method = nullptr;  // none: the chain has no method of the event's name
    bool unanswered = false;        // a script method spelled otherwise than the event: no answer
};

class EventCache {
public:
    // The remembered answer, or none when nothing current is remembered.
    std::optional<EventAnswer> find(const TraitMethod& event, const Class& cls, uint32_t epoch) const
    {
        const Entry& entry = entries_[slotOf(event, cls)];
        if (entry.event != &event || entry.cls != &cls || entry.epoch != epoch ||
            entry.methodCount != cls.methodsAlongChain())
            return std::nullopt;
        return entry.answer;
    }

    void remember(const TraitMethod& event, const Class& cls, uint32_t epoch, EventAnswer answer)
    {
        entries_[slotOf(event, cls)] = Entry{&event, &cls, answer, epoch, cls.methodsAlongChain()};
    }

private:
    struct Entry {
        const TraitMethod* event = nullptr;
        const Class* cls = nullptr;
        EventAnswer answer;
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
