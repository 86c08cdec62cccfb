/*
 * Folds "level" and "battle" blocks with the same key text, spread over several modules, into one
 * block each, and warns about pieces that clash. A Collector first groups the blocks by key, then
 * rebuilds the base block of each group of two or more, and finally removes the other pieces from
 * their declarations. Sites are kept as indexes into the modules, so removal has to wait until all
 * folds are done. New lists are built in the caller's arena and put in place of the modules' old
 * ones, so the arena must outlive the modules' use of them.
 */
#include "core/catalogue/block_merge.h"

#include "script/values/arena.h"
#include "script/checker/registry_map.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::levels {
namespace {

using core::SourceWarning;

// Holds indexes and not pointers because each fold swaps in new declaration and block lists; the
// indexes stay right as long as no block is removed.
struct BlockSite {
    uint32_t group = 0;
    size_t module = 0;
    size_t decl = 0;
    size_t block = 0;
    std::string_view source;
};

// A block to remove once all groups are folded.
struct Drop {
    size_t module = 0;
    size_t decl = 0;
    size_t block = 0;
};

// An item in the seen table: its letter (f field, v var, a attach, c nested
// block) and its name.
struct ItemKey {
    char letter;
    std::string_view name;
    friend bool operator==(const ItemKey&, const ItemKey&) = default;
};

struct ItemKeyHash {
    size_t operator()(const ItemKey& key) const
    {
        // The letter enters the hash so that a field and a variable of one name usually part
        // early; equality still decides.
        return static_cast<size_t>(registry::hashText(key.name)) * 31u + static_cast<unsigned char>(key.letter);
    }
};

// The three texts of a block key, kind + " " + owner + "::" + name, equal
// when the key texts are (byte for byte, whatever the split).
struct KeyParts {
    std::string_view kind;
    std::string_view owner;
    std::string_view name;

    template <class Visit>
    void forEachPiece(Visit&& visit) const
    {
        visit(kind);
        visit(std::string_view(" "));
        visit(owner);
        visit(std::string_view("::"));
        visit(name);
    }
    // Equal key texts hash alike however they are split: short keys are
    // written out and hashed whole, long ones hashed byte by byte.
    uint64_t hash() const
    {
        char buffer[256];
        // Keys with equal texts have equal sizes and so take the same branch here; otherwise the
        // two ways of hashing would disagree about them.
        if (size() <= sizeof buffer) {
            size_t at = 0;
            forEachPiece([&](std::string_view piece) {
                // An empty view may carry a null pointer, which memcpy must not be given even for
                // zero bytes.
                if (!piece.empty()) std::memcpy(buffer + at, piece.data(), piece.size());
                at += piece.size();
            });
            return std::hash<std::string_view>()(std::string_view(buffer, at));
        }
        uint64_t value = 1469598103934665603ull;
        // Only the bytes feed the value, not the piece boundaries, so the split leaves no trace in
        // the hash.
        forEachPiece([&](std::string_view piece) {
            for (const char c : piece) {
                value ^= static_cast<unsigned char>(c);
                value *= 1099511628211ull;
            }
        });
        return value;
    }
    // The 3 counts the separators, one space and two colons. It must match forEachPiece, or the
    // buffer in hash could overflow.
    size_t size() const { return kind.size() + owner.size() + name.size() + 3; }
    friend bool operator==(const KeyParts& a, const KeyParts& b)
    {
        // Cheap tests come first, and the texts are written out only for equal sizes. Owner "a::b"
        // with name "c" equals owner "a" with name "b::c", as both write "a::b::c" after the kind.
        if (a.kind == b.kind && a.owner == b.owner && a.name == b.name) return true;
        if (a.size() != b.size()) return false;
        std::string left;
        std::string right;
        a.forEachPiece([&](std::string_view piece) { left.append(piece); });
        b.forEachPiece([&](std::string_view piece) { right.append(piece); });
        return left == right;
    }
};

// A group in the key table: its key's hash and its first site (where the
// key's texts are read again).
struct KeySlot {
    // Marks an empty slot through the group number, since any hash value, 0 included, can belong
    // to a real key.
    static constexpr uint32_t kFree = UINT32_MAX;
    uint64_t hash = 0;
    uint32_t group = kFree;
    uint32_t firstSite = 0;
};

template <class T>
Result<List<T>> copyList(std::pmr::memory_resource& arena, std::span<const T> items)
{
    QM_TRY_ASSIGN(T* const copy, arena::allocateArray<T>(arena, items.size()));
    // Constructs the copies in place, as the arena's memory holds no objects yet to assign to.
    std::uninitialized_copy(items.begin(), items.end(), copy);
    return List<T>{copy, static_cast<uint32_t>(items.size())};
}

// What one group's fold gathers; reused from group to group.
struct Fold {
    // Clearing keeps the vectors' capacity for the next group. The seen table must be emptied as
    // well, or items of one group would clash with those of another.
    void reset(std::string_view baseArchetype)
    {
        archetype = baseArchetype;
        fields.clear();
        variables.clear();
        attachments.clear();
        children.clear();
        // Points at the one component the fold may have; null until a piece brings one.
        component = nullptr;
        componentSource = {};
        seen.clear();
    }

    std::string_view archetype;
    std::vector<BlockField> fields;
    std::vector<FieldDecl> variables;
    std::vector<AttachDecl> attachments;
    std::vector<Block> children;
    ComponentDecl* component = nullptr;
    std::string_view componentSource;
    std::unordered_map<ItemKey, std::string_view, ItemKeyHash> seen; // item -> source that brought it
};

class Collector {
public:
    Collector(std::pmr::memory_resource& arena, std::span<Module* const> modules) : arena_(arena), modules_(modules) {}

    Result<std::vector<SourceWarning>> run()
    {
        // Fills sites_ and groupSizes_, on which everything below rests.
        QM_TRY(gather());
        // Sites of the groups with two pieces or more, group by group in the
        // order the groups first appeared, each group in collection order.
        std::vector<uint32_t> start(groupSizes_.size() + 1, 0);
        // Running totals give each group its range, and groups of one take no room: sizes 1, 3, 2
        // give starts 0, 0, 3, 5.
        for (size_t g = 0; g < groupSizes_.size(); ++g)
            start[g + 1] = start[g] + (groupSizes_[g] >= 2 ? groupSizes_[g] : 0);
        // No key occurs twice, so the modules stay untouched.
        if (start.back() == 0) return std::vector<SourceWarning>{};
        std::vector<BlockSite> grouped(start.back());
        // The next free place of each group; start itself must stay unchanged for the folds below.
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (const BlockSite& site : sites_)
            if (groupSizes_[site.group] >= 2) grouped[fill[site.group]++] = site;
        for (size_t g = 0; g < groupSizes_.size(); ++g) {
            if (groupSizes_[g] < 2) continue;
            QM_TRY(fold(std::span(grouped).subspan(start[g], groupSizes_[g])));
        }
        // Must follow the last fold: removing a block earlier would shift the indexes held by
        // sites still to be folded.
        QM_TRY(dropRefused());
        return std::move(warnings_);
    }

private:
    // Goes through the module each time, so it reads the current lists, including those that
    // earlier folds put in.
    Block& blockAt(const BlockSite& site) const
    {
        return modules_[site.module]->decls[static_cast<uint32_t>(site.decl)].blocks[static_cast<uint32_t>(site.block)];
    }

    // Groups blocks by their key text (blocks::keyText) without writing
    // it: the table hashes the key's bytes piece by piece and compares two
    // keys' bytes only when their hashes meet.
    Status gather()
    {
        size_t count = 0;
        forEachLevel([&](size_t, size_t, size_t, const Decl&, const Block&) { ++count; });
        // Fewer than two blocks cannot share a key. The groups stay empty, and run then returns
        // without warnings.
        if (count < 2) return success();
        // A power of two at least twice the block count: 5 blocks need 10, giving 16 slots. The
        // table is thus at most half full, so probing always reaches a free slot, and the mask can
        // stand in for a division.
        size_t capacity = 4;
        while (capacity < count * 2) capacity *= 2;
        std::vector<KeySlot> slots(capacity);
        const size_t mask = capacity - 1;
        sites_.reserve(count);
        forEachLevel([&](size_t m, size_t d, size_t b, const Decl& decl, const Block& block) {
            const KeyParts parts{block.kind, decl.modulePath, block.name};
            const uint64_t hash = parts.hash();
            size_t index = hash & mask;
            // Steps past slots held by other keys. The stored hash is compared first, so key texts
            // are read again only when hashes agree.
            while (slots[index].group != KeySlot::kFree &&
                   !(slots[index].hash == hash && partsAt(sites_[slots[index].firstSite]) == parts))
                index = (index + 1) & mask;
            KeySlot& slot = slots[index];
            if (slot.group == KeySlot::kFree) {
                // The current size of sites_ is the index this block gets from the push_back
                // below, so the slot must be filled before that call.
                slot = KeySlot{hash, static_cast<uint32_t>(groupSizes_.size()), static_cast<uint32_t>(sites_.size())};
                groupSizes_.push_back(0);
            }
            ++groupSizes_[slot.group];
            sites_.push_back(BlockSite{slot.group, m, d, b, modules_[m]->sourceName});
        });
        return success();
    }

    KeyParts partsAt(const BlockSite& site) const
    {
        const Decl& decl = modules_[site.module]->decls[static_cast<uint32_t>(site.decl)];
        const Block& block = decl.blocks[static_cast<uint32_t>(site.block)];
        return KeyParts{block.kind, decl.modulePath, block.name};
    }

    template <class Visit>
    void forEachLevel(Visit&& visit) const
    {
        // Module, declaration, block order defines the collection order, which numbers the groups
        // and breaks ties between equal source names in fold.
        for (size_t m = 0; m < modules_.size(); ++m) {
            const Module& module = *modules_[m];
            for (uint32_t d = 0; d < module.decls.size(); ++d) {
                const Decl& decl = module.decls[d];
                for (uint32_t b = 0; b < decl.blocks.size(); ++b) {
                    const Block& block = decl.blocks[b];
                    // Only blocks directly in a declaration are visited; nested blocks travel with
                    // their parent.
                    if (block.kind == "level" || block.kind == "battle") visit(m, d, b, decl, block);
                }
            }
        }
    }

    // The source that already brought the item, if any.
    std::optional<std::string_view> seenIn(char letter, std::string_view name) const
    {
        const auto found = fold_.seen.find(ItemKey{letter, name});
        if (found == fold_.seen.end()) return std::nullopt;
        return found->second;
    }

    // The message of the first check the piece fails, or none when it folds.
    Result<std::optional<std::string_view>> clash(const Block& base, const Block& piece, std::string_view source,
                                                  std::string_view baseSource)
    {
        using Message = std::optional<std::string_view>;
        // Checks run in a fixed order: archetype, fields, variables, attachments, nested blocks,
        // own code. The first failure gives the message, and the fold is not changed here, so a
        // refused piece leaves no trace in it.
        const std::string_view head = base.kind;
        // An archetype missing on either side is no clash, so a later piece may supply the one the
        // base lacks.
        if (!piece.archetype.empty() && !fold_.archetype.empty() && piece.archetype != fold_.archetype) {
            QM_TRY_ASSIGN(const std::string_view text,
                          arena::concat(arena_, {head, " ", base.name, ": archetype ", piece.archetype, " here, ",
                                                 fold_.archetype, " in ", baseSource}));
            return Message{text};
        }
        auto isIn = [&](std::string_view what, std::string_view name,
                        std::string_view earlier) -> Result<Message> {
            // Field "light" of battle "docks", brought first by "a" and again by "b", reads
            // "battle docks: field light is in a and b".
            QM_TRY_ASSIGN(const std::string_view text, arena::concat(arena_, {head, " ", base.name, ": ", what, name,
                                                                             " is in ", earlier, " and ", source}));
            return Message{text};
        };
        for (const BlockField& field : piece.assignments)
            if (const std::optional<std::string_view> earlier = seenIn('f', field.name))
                return isIn("field ", field.name, *earlier);
        for (const FieldDecl& variable : piece.variables)
            if (const std::optional<std::string_view> earlier = seenIn('v', variable.name))
                return isIn("var ", variable.name, *earlier);
        for (const AttachDecl& attach : piece.attachments)
            if (const std::optional<std::string_view> earlier = seenIn('a', attach.componentPath))
                return isIn("attach ", attach.componentPath, *earlier);
        for (const Block& child : piece.children) {
            // Nested blocks are told apart by name alone, so two of different kinds but the same
            // name clash.
            if (const std::optional<std::string_view> earlier = seenIn('c', child.name)) {
                QM_TRY_ASSIGN(const std::string_view what, arena::concat(arena_, {child.kind, " "}));
                return isIn(what, child.name, *earlier);
            }
        }
        // Code of its own cannot be joined, so a block may get it from one piece only.
        if (piece.component && fold_.component) {
            QM_TRY_ASSIGN(const std::string_view text,
                          arena::concat(arena_, {head, " ", base.name, ": its own code is in ", fold_.componentSource,
                                                 " and ", source}));
            return Message{text};
        }
        return Message{};
    }

    // Call only after clash has passed the piece. Lists are appended whole, so the base's items
    // come first and the others follow in source order.
    void take(const Block& piece, std::string_view source)
    {
        if (!piece.archetype.empty()) fold_.archetype = piece.archetype;
        fold_.fields.insert(fold_.fields.end(), piece.assignments.begin(), piece.assignments.end());
        fold_.variables.insert(fold_.variables.end(), piece.variables.begin(), piece.variables.end());
        fold_.attachments.insert(fold_.attachments.end(), piece.attachments.begin(), piece.attachments.end());
        fold_.children.insert(fold_.children.end(), piece.children.begin(), piece.children.end());
        if (piece.component) {
            fold_.component = piece.component;
            fold_.componentSource = source;
        }
        // Names are recorded only once the whole piece is in, so clash compares a piece with those
        // before it and not with itself.
        for (const BlockField& field : piece.assignments) fold_.seen[ItemKey{'f', field.name}] = source;
        for (const FieldDecl& variable : piece.variables) fold_.seen[ItemKey{'v', variable.name}] = source;
        for (const AttachDecl& attach : piece.attachments) fold_.seen[ItemKey{'a', attach.componentPath}] = source;
        for (const Block& child : piece.children) fold_.seen[ItemKey{'c', child.name}] = source;
    }

    Status fold(std::span<BlockSite> sites)
    {
        // Sorting by source name makes the base the piece with the lowest name, whatever the order
        // of the modules. Pieces of one source keep their collection order because the sort is
        // stable.
        std::stable_sort(sites.begin(), sites.end(),
                         [](const BlockSite& a, const BlockSite& b) { return a.source < b.source; });
        const BlockSite& baseSite = sites.front();
        const Block base = blockAt(baseSite);
        fold_.reset(base.archetype);
        // The base itself goes through first. The fold then holds nothing but the base's own
        // archetype, so it cannot clash.
        for (size_t i = 0; i < sites.size(); ++i) {
            const BlockSite& site = sites[i];
            const Block& piece = blockAt(site);
            QM_TRY_ASSIGN(const std::optional<std::string_view> message,
                          clash(base, piece, site.source, baseSite.source));
            if (message) {
                // Every refused piece is reported, each against the fold as
                // it stands (without the pieces refused before it).
                warnings_.push_back(SourceWarning{site.source, *message, piece.line});
            } else {
                take(piece, site.source);
            }
            // Every piece after the base leaves its declaration, folded or refused: a folded one
            // now lives in the base, a refused one has its warning.
            if (i > 0) drops_.push_back(Drop{site.module, site.decl, site.block});
        }
        // Starts from the base so that members the fold does not gather, such as its line, carry
        // over.
        Block folded = base;
        folded.archetype = fold_.archetype;
        // If an allocation fails from here on, this group's blocks are still as they were, though
        // groups folded earlier have already been replaced.
        QM_TRY_ASSIGN(folded.assignments, copyList<BlockField>(arena_, fold_.fields));
        QM_TRY_ASSIGN(folded.variables, copyList<FieldDecl>(arena_, fold_.variables));
        QM_TRY_ASSIGN(folded.attachments, copyList<AttachDecl>(arena_, fold_.attachments));
        QM_TRY_ASSIGN(folded.children, copyList<Block>(arena_, fold_.children));
        folded.component = fold_.component;

        Module& module = *modules_[baseSite.module];
        const Decl& decl = module.decls[static_cast<uint32_t>(baseSite.decl)];
        // Read from the module only now, so that blocks of the same declaration folded by earlier
        // groups are kept in the copy.
        QM_TRY_ASSIGN(List<Block> blocks, copyList<Block>(arena_, decl.blocks.span()));
        blocks[static_cast<uint32_t>(baseSite.block)] = folded;
        return replaceBlocks(module, baseSite.decl, blocks);
    }

    Status replaceBlocks(Module& module, size_t declIndex, List<Block> blocks)
    {
        // The whole declaration list is copied to change one entry, and the module is switched
        // over only when the copy succeeded. The number and order of declarations stay the same,
        // so stored indexes remain right.
        QM_TRY_ASSIGN(List<Decl> decls, copyList<Decl>(arena_, module.decls.span()));
        decls[static_cast<uint32_t>(declIndex)].blocks = blocks;
        module.decls = decls;
        return success();
    }

    // Removes all recorded pieces, including those whose content was folded into a base.
    Status dropRefused()
    {
        // Brings the drops of each declaration together with their block indexes rising, which
        // both the run search and the single walk below rely on.
        std::sort(drops_.begin(), drops_.end(), [](const Drop& a, const Drop& b) {
            if (a.module != b.module) return a.module < b.module;
            return a.decl != b.decl ? a.decl < b.decl : a.block < b.block;
        });
        for (size_t first = 0; first < drops_.size();) {
            // Finds the end of the run for one declaration. Its removals must happen in one go, as
            // a second pass would meet shifted indexes.
            size_t last = first;
            while (last < drops_.size() && drops_[last].module == drops_[first].module &&
                   drops_[last].decl == drops_[first].decl)
                ++last;
            Module& module = *modules_[drops_[first].module];
            const List<Block> current = module.decls[static_cast<uint32_t>(drops_[first].decl)].blocks;
            // The size is exact because each site belongs to one group and is recorded at most
            // once, so a run never names a block twice.
            QM_TRY_ASSIGN(Block* const kept, arena::allocateArray<Block>(arena_, current.size() - (last - first)));
            uint32_t count = 0;
            size_t next = first; // drops are sorted by block index
            for (uint32_t b = 0; b < current.size(); ++b) {
                // Blocks and drops advance together: of blocks 0 to 4 with drops 1 and 3, blocks
                // 0, 2 and 4 are kept in their order.
                if (next < last && drops_[next].block == b) {
                    ++next;
                    continue;
                }
                std::construct_at(kept + count++, current[b]);
            }
            QM_TRY(replaceBlocks(module, drops_[first].decl, List<Block>{kept, count}));
            first = last;
        }
        return success();
    }

    std::pmr::memory_resource& arena_;
    // The modules are changed through these pointers.
    std::span<Module* const> modules_;
    std::vector<uint32_t> groupSizes_; // groups numbered in the order their keys first appear
    // In collection order; KeySlot::firstSite indexes this list.
    std::vector<BlockSite> sites_;
    std::vector<Drop> drops_;
    Fold fold_;
    std::vector<SourceWarning> warnings_;
};

} // namespace

Result<std::vector<core::SourceWarning>> collect(std::pmr::memory_resource& arena, std::span<Module* const> modules)
{
    // The vectors and the seen table report lack of memory by throwing, unlike the arena calls,
    // which return a Result, so the whole run sits inside the wrapper. A Collector serves one run,
    // as its groups, sites and drops are not reset.
    return catchOutOfMemory([&]() -> Result<std::vector<core::SourceWarning>> {
        Collector collector(arena, modules);
        return collector.run();
    });
}

} // namespace qm::levels
