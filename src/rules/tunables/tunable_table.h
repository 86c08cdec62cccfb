// The tunables map: setting name (bytes, case kept) to a 32-bit payload and
// its kind. Names are copied into the table's own text store, which a refill
// resets while keeping its memory. Finding a name allocates nothing.
#pragma once

#include "platform/result.h"
#include "rules/tunables/tunables_lookup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm::tunables {

class TunableTable final : public Lookup {
public:
    TunableTable();

    // Inserts or replaces. Only OutOfMemory fails; the table is then unchanged.
    Status put(std::string_view name, Value value);
    // Every entry removed; the name store keeps its memory.
    void clear();
    size_t size() const { return count_; }

    std::optional<Value> find(std::string_view name) const override;
    // O(1); does nothing unless tracking is on (it is off at first).
    void noteUsed(std::string_view name) override;
    void setTracking(bool on) { tracking_ = on; }
    // Never 0 while reads are not tracked: every put and clear takes a number
    // no table has had before.
    uint64_t revision() const override { return tracking_ ? 0 : revision_; }
    const std::unordered_set<std::string>& usedNames() const { return used_; }

private:
    struct Slot {
        std::string_view name;  // empty data pointer: a free slot
        uint64_t hash = 0;
        Value value;
    };

    const Slot* lookup(std::string_view name, uint64_t hash) const;
    Result<std::string_view> storeName(std::string_view name);
    bool grow();

    std::vector<Slot> slots_;  // open addressing, power-of-two size
    size_t count_ = 0;
    // Name storage: chunks kept across clear(), filled from the first again.
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<size_t> chunkSizes_;
    size_t chunk_ = 0;
    size_t chunkUsed_ = 0;
    bool tracking_ = false;
    uint64_t revision_;
    std::unordered_set<std::string> used_;
};

} // namespace qm::tunables
