// The runtime's subscriptions of component methods to events raised by name,
// in the order they were made, kept so that raising an event touches only
// its own subscriptions: an index by event name, and the knowledge that every
// subscribed component was still attached when nothing detached one since.
#pragma once

#include "platform/result.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime_containers.h"
#include "script/values/names.h"

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

// A component method that wants to hear an event raised by name.
struct Subscription {
    std::string_view event;  // a copy in the runtime's classArena
    Object* component = nullptr;
    names::NameId methodId = 0;
};

// Not thread-safe: the main thread's, like the runtime.
class SubscriptionList {
public:
    const Subscription* begin() const { return items_.begin(); }
    const Subscription* end() const { return items_.end(); }
    const Subscription& operator[](uint32_t index) const { return items_[index]; }
    uint32_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Moves whenever a subscription is added or removed: while it stays, every
    // subscription is where it was.
    uint64_t changes() const { return changes_; }

    // Appends the subscription (its event text already in `arena`'s keeping).
    // Errors: OutOfMemory.
    Status push(std::pmr::memory_resource& arena, const Subscription& subscription);

    // Keeps the subscriptions `keep` accepts, in their order.
    template <class Keep>
    void retainIf(Keep&& keep)
    {
        const uint32_t before = items_.size();
        items_.retainIf(keep);
        if (items_.size() == before) return;
        indexFresh_ = false;
        ++changes_;
    }

    // Drops the subscriptions whose component is no longer among its owner's
    // components. Walks the list only when a subscription was added or an
    // attachment changed (attachmentEpoch) since its last walk.
    void dropDetached();

    // The positions, in list order, of the subscriptions to the event (exact
    // bytes); valid until the list next changes. Errors: OutOfMemory (the
    // index is rebuilt after a removal).
    Result<std::span<const uint32_t>> positionsOf(std::string_view event);

private:
    Status rebuildIndex();

    ArenaVector<Subscription> items_;
    // Positions by event name; the keys are texts of subscriptions in the list.
    std::unordered_map<std::string_view, std::vector<uint32_t>> index_;
    bool indexFresh_ = true;
    // The bucket the last look-up found, as events are often raised again.
    std::string_view lastEvent_;
    const std::vector<uint32_t>* lastBucket_ = nullptr;
    uint64_t changes_ = 0;
    // Every component was attached when the attachment epoch was `attachedAt_`.
    bool attachedKnown_ = false;
    uint64_t attachedAt_ = 0;
};

} // namespace qm
