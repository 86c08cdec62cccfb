/*
 * Appends, prunes and looks up event subscriptions while keeping the cached index honest. A push
 * extends a fresh index in place, whereas a removal shifts positions and so leaves the index to be
 * rebuilt by the next look-up. Detached components are pruned separately, guarded by the
 * attachment epoch.
 */
#include "script/runtime/subscription_list.h"

namespace qm {

Status SubscriptionList::push(std::pmr::memory_resource& arena, const Subscription& subscription)
{
    QM_TRY(items_.push(arena, subscription));
    ++changes_;
    // The new component has not been checked, so the next dropDetached must walk the list even if
    // the epoch stands still.
    attachedKnown_ = false;
    if (indexFresh_) {
        const Status indexed = catchOutOfMemory([&]() -> Status {
            index_[subscription.event].push_back(items_.size() - 1);
            return success();
        });
        // The index is only a shortcut: without room it is rebuilt when next asked.
        if (!indexed) indexFresh_ = false;
    }
    return success();
}

void SubscriptionList::dropDetached()
{
    const uint64_t epoch = attachmentEpoch();
    if (attachedKnown_ && attachedAt_ == epoch) return;
    retainIf([](const Subscription& subscription) {
        return subscription.component && subscription.component->attached();
    });
    attachedKnown_ = true;
    attachedAt_ = epoch;
}

Result<std::span<const uint32_t>> SubscriptionList::positionsOf(std::string_view event)
{
    if (!indexFresh_) QM_TRY(rebuildIndex());
    if (lastBucket_ && lastEvent_ == event) return std::span<const uint32_t>(*lastBucket_);
    const auto found = index_.find(event);
    if (found == index_.end()) return std::span<const uint32_t>();
    // Takes the map's key, not the caller's text, which may be gone by the next look-up.
    lastEvent_ = found->first;
    lastBucket_ = &found->second;
    return std::span<const uint32_t>(found->second);
}

Status SubscriptionList::rebuildIndex()
{
    index_.clear();
    // Clearing the map destroyed the bucket this pointed to.
    lastBucket_ = nullptr;
    const Status built = catchOutOfMemory([&]() -> Status {
        for (uint32_t i = 0; i < items_.size(); ++i) index_[items_[i].event].push_back(i);
        return success();
    });
    if (!built) {
        // A partial index is thrown away and stays marked stale, so the next look-up tries again.
        index_.clear();
        return built;
    }
    indexFresh_ = true;
    return success();
}

} // namespace qm
