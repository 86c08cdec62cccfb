/*
 * Merges the level and battle blocks that share a key across modules into one block. gather groups
 * them by key, fold joins each group of two or more into the piece whose source name sorts first,
 * and dropRefused then removes the other pieces. Pieces are held as positions, so no block may be
 * removed before the last fold. Clashes come back as warnings, while a failed Result ends the run
 * and can leave some modules already rewritten.
 */
#include "core/block_merge.h"

#include "core/block_key.h"
#include "script/arena.h"

#include <algorithm>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::levels {
namespace {

using core::SourceWarning;

// Holds indexes and not a pointer, because replaceBlocks gives a module a new decl list and a
// pointer would still lead into the old one.
struct BlockSite {
    size_t module = 0;
    size_t decl = 0;
    size_t block = 0;
    std::string_view source;
};

// The position of a piece that dropRefused takes out once all folds are done.
struct Drop {
    size_t module = 0;
    size_t decl = 0;
    size_t block = 0;
};

// The size is narrowed to 32 bits, so a list must hold fewer than 2^32 items. The copy belongs to
// the arena and is not freed on its own.
template <class T>
Result<List<T>> copyList(std::pmr::memory_resource& arena, std::span<const T> items)
{
    QM_TRY_ASSIGN(T* const copy, arena::allocateArray<T>(arena, items.size()));
    std::uninitialized_copy(items.begin(), items.end(), copy);
    return List<T>{copy, static_cast<uint32_t>(items.size())};
}

// The lists a fold gathers, on the heap of the arena until written back.
struct Fold {
    explicit Fold(std::pmr::memory_resource& arena)
        : fields(&arena), variables(&arena), attachments(&arena), children(&arena), seen(&arena)
    {
    }
    std::string_view archetype;
    std::pmr::vector<BlockField> fields;
    std::pmr::vector<FieldDecl> variables;
    std::pmr::vector<AttachDecl> attachments;
    std::pmr::vector<Block> children;
    // Null until a piece brings its own code; clash refuses a second one, so take never overwrites
    // it.
    ComponentDecl* component = nullptr;
    std::string_view componentSource;
    std::pmr::unordered_map<std::string_view, std::string_view> seen; // item key -> source that brought it
};

// Good for one run: the groups and drops pile up in the members, and run moves the warnings out.
class Collector {
public:
    Collector(std::pmr::memory_resource& arena, std::span<Module* const> modules)
        : arena_(arena), modules_(modules), groups_(&arena), groupOf_(&arena), drops_(&arena)
    {
    }

    Result<std::vector<SourceWarning>> run()
    {
        QM_TRY(gather());
        // A block that is alone under its key stays untouched.
        for (std::pmr::vector<BlockSite>& sites : groups_)
            if (sites.size() >= 2) QM_TRY(fold(sites));
        // Must follow every fold: removing a block shifts those behind it, and the sites not yet
        // folded would then point at the wrong ones.
        QM_TRY(dropRefused());
        return std::move(warnings_);
    }

private:
    // Looks through the module's present lists, so it sees earlier folds. The reference leads into
    // the list of that moment and not into a later replacement.
    Block& blockAt(const BlockSite& site) const
    {
        return modules_[site.module]->decls[static_cast<uint32_t>(site.decl)].blocks[static_cast<uint32_t>(site.block)];
    }

    Status gather()
    {
        for (size_t m = 0; m < modules_.size(); ++m) {
            const Module& module = *modules_[m];
            for (uint32_t d = 0; d < module.decls.size(); ++d) {
                const Decl& decl = module.decls[d];
                for (uint32_t b = 0; b < decl.blocks.size(); ++b) {
                    const Block& block = decl.blocks[b];
                    if (block.kind != "level" && block.kind != "battle") continue;
                    QM_TRY_ASSIGN(const std::string_view key,
                                  blocks::keyText(arena_, block.kind, decl.modulePath, block.name));
                    // The size is read before the append, so a fresh key gets the index of the
                    // group added next; a known key keeps its old index.
                    auto [at, fresh] = groupOf_.try_emplace(key, groups_.size());
                    if (fresh) groups_.emplace_back();
                    groups_[at->second].push_back(BlockSite{m, d, b, module.sourceName});
                }
            }
        }
        return success();
    }

    // The key of one item in the seen table: a letter, a space, the name.
    Result<std::string_view> itemKey(char letter, std::string_view name)
    {
        // The letter keeps four kinds of item apart in one table: a field hp becomes "f hp" and a
        // variable hp "v hp", so the two do not clash.
        const char prefix[2] = {letter, ' '};
        return arena::concat(arena_, {std::string_view(prefix, 2), name});
    }

    // The source that already brought the item, if any.
    Result<std::optional<std::string_view>> seenIn(Fold& fold, char letter, std::string_view name)
    {
        QM_TRY_ASSIGN(const std::string_view key, itemKey(letter, name));
        const auto found = fold.seen.find(key);
        if (found == fold.seen.end()) return std::optional<std::string_view>{};
        return std::optional<std::string_view>{found->second};
    }

    // The message of the first check the piece fails, or none when it folds.
    Result<std::optional<std::string_view>> clash(Fold& fold, const Block& base, const Block& piece,
                                                  std::string_view source, std::string_view baseSource)
    {
        using Message = std::optional<std::string_view>;
        const std::string_view head = base.kind;
        // Only two archetypes that are both given and differ clash. A piece without one fits any
        // fold, and a piece with one can supply it to a fold that has none.
        if (!piece.archetype.empty() && !fold.archetype.empty() && piece.archetype != fold.archetype) {
            QM_TRY_ASSIGN(const std::string_view text,
                          arena::concat(arena_, {head, " ", base.name, ": archetype ", piece.archetype, " here, ",
                                                 fold.archetype, " in ", baseSource}));
            return Message{text};
        }
        auto isIn = [&](std::string_view what, std::string_view name,
                        std::string_view earlier) -> Result<Message> {
            QM_TRY_ASSIGN(const std::string_view text, arena::concat(arena_, {head, " ", base.name, ": ", what, name,
                                                                             " is in ", earlier, " and ", source}));
            return Message{text};
        };
        // The seen table holds only pieces already taken, so a name that occurs twice within this
        // one piece is not reported here.
        for (const BlockField& field : piece.assignments) {
            QM_TRY_ASSIGN(const std::optional<std::string_view> earlier, seenIn(fold, 'f', field.name));
            if (earlier) return isIn("field ", field.name, *earlier);
        }
        for (const FieldDecl& variable : piece.variables) {
            QM_TRY_ASSIGN(const std::optional<std::string_view> earlier, seenIn(fold, 'v', variable.name));
            if (earlier) return isIn("var ", variable.name, *earlier);
        }
        for (const AttachDecl& attach : piece.attachments) {
            QM_TRY_ASSIGN(const std::optional<std::string_view> earlier, seenIn(fold, 'a', attach.componentPath));
            if (earlier) return isIn("attach ", attach.componentPath, *earlier);
        }
        // Children are compared by name alone: two of different kinds with the same name clash,
        // and the kind serves only for the message.
        for (const Block& child : piece.children) {
            QM_TRY_ASSIGN(const std::optional<std::string_view> earlier, seenIn(fold, 'c', child.name));
            if (earlier) {
                QM_TRY_ASSIGN(const std::string_view what, arena::concat(arena_, {child.kind, " "}));
                return isIn(what, child.name, *earlier);
            }
        }
        if (piece.component && fold.component) {
            QM_TRY_ASSIGN(const std::string_view text,
                          arena::concat(arena_, {head, " ", base.name, ": its own code is in ", fold.componentSource,
                                                 " and ", source}));
            return Message{text};
        }
        return Message{};
    }

    // A name repeated within one piece just overwrites its entry with the same source.
    Status enter(Fold& fold, char letter, std::string_view name, std::string_view source)
    {
        QM_TRY_ASSIGN(const std::string_view key, itemKey(letter, name));
        fold.seen[key] = source;
        return success();
    }

    // Checks nothing itself, so it may only run after clash returned no message for this piece and
    // this fold. Items are appended, which leaves the merged lists in the order of the sorted
    // sources.
    Status take(Fold& fold, const Block& piece, std::string_view source)
    {
        // Without this test a piece that gives no archetype would wipe the one already found.
        if (!piece.archetype.empty()) fold.archetype = piece.archetype;
        fold.fields.insert(fold.fields.end(), piece.assignments.begin(), piece.assignments.end());
        fold.variables.insert(fold.variables.end(), piece.variables.begin(), piece.variables.end());
        fold.attachments.insert(fold.attachments.end(), piece.attachments.begin(), piece.attachments.end());
        fold.children.insert(fold.children.end(), piece.children.begin(), piece.children.end());
        if (piece.component) {
            fold.component = piece.component;
            fold.componentSource = source;
        }
        for (const BlockField& field : piece.assignments) QM_TRY(enter(fold, 'f', field.name, source));
        for (const FieldDecl& variable : piece.variables) QM_TRY(enter(fold, 'v', variable.name, source));
        for (const AttachDecl& attach : piece.attachments) QM_TRY(enter(fold, 'a', attach.componentPath, source));
        for (const Block& child : piece.children) QM_TRY(enter(fold, 'c', child.name, source));
        return success();
    }

    Status fold(std::pmr::vector<BlockSite>& sites)
    {
        // Sorting by source name makes the base, and which of two clashing pieces wins,
        // independent of the module order when the names differ: given "b" then "a", the base is
        // "a". Pieces of equal source name stay in the order gather met them.
        std::stable_sort(sites.begin(), sites.end(),
                         [](const BlockSite& a, const BlockSite& b) { return a.source < b.source; });
        const BlockSite& baseSite = sites.front();
        const Block base = blockAt(baseSite);
        Fold fold(arena_);
        fold.archetype = base.archetype;
        // The base goes through the same steps as the rest. It cannot clash, since the table is
        // still empty, no component is set and the archetype is its own.
        for (size_t i = 0; i < sites.size(); ++i) {
            const BlockSite& site = sites[i];
            const Block& piece = blockAt(site);
            // Say a has field x, b has x and y, and c has y. b is refused for x and none of it is
            // entered, so c finds y free and is taken.
            QM_TRY_ASSIGN(const std::optional<std::string_view> message,
                          clash(fold, base, piece, site.source, baseSite.source));
            if (message) {
                // Every refused piece is reported, each against the fold as
                // it stands (without the pieces refused before it).
                warnings_.push_back(SourceWarning{site.source, *message, piece.line});
            } else {
                QM_TRY(take(fold, piece, site.source));
            }
            // Each piece but the base leaves its module, whether it was folded or refused; a
            // refused one adds nothing to the merged block.
            if (i > 0) drops_.push_back(Drop{site.module, site.decl, site.block});
        }
        // Starting from the base keeps everything that is not merged, such as its name, kind and
        // line.
        Block folded = base;
        folded.archetype = fold.archetype;
        QM_TRY_ASSIGN(folded.assignments, copyList<BlockField>(arena_, fold.fields));
        QM_TRY_ASSIGN(folded.variables, copyList<FieldDecl>(arena_, fold.variables));
        QM_TRY_ASSIGN(folded.attachments, copyList<AttachDecl>(arena_, fold.attachments));
        QM_TRY_ASSIGN(folded.children, copyList<Block>(arena_, fold.children));
        folded.component = fold.component;

        Module& module = *modules_[baseSite.module];
        const Decl& decl = module.decls[static_cast<uint32_t>(baseSite.decl)];
        // Copied from the module's present list, which may already hold the result of an earlier
        // fold in the same decl.
        QM_TRY_ASSIGN(List<Block> blocks, copyList<Block>(arena_, decl.blocks.span()));
        // The merged block takes the base's own place, so the positions stored for other groups
        // still hold.
        blocks[static_cast<uint32_t>(baseSite.block)] = folded;
        return replaceBlocks(module, baseSite.decl, blocks);
    }

    // The new list is assigned last, so a failed copy leaves the module as it was.
    Status replaceBlocks(Module& module, size_t declIndex, List<Block> blocks)
    {
        QM_TRY_ASSIGN(List<Decl> decls, copyList<Decl>(arena_, module.decls.span()));
        decls[static_cast<uint32_t>(declIndex)].blocks = blocks;
        module.decls = decls;
        return success();
    }

    // Takes out the folded pieces as well as the refused ones, rewriting each decl concerned once.
    Status dropRefused()
    {
        // Brings the drops of one decl together, which the run search below relies on. Block order
        // within a decl does not matter, as each block is looked up in the whole run.
        std::stable_sort(drops_.begin(), drops_.end(), [](const Drop& a, const Drop& b) {
            return a.module != b.module ? a.module < b.module : a.decl < b.decl;
        });
        for (size_t first = 0; first < drops_.size();) {
            size_t last = first;
            while (last < drops_.size() && drops_[last].module == drops_[first].module &&
                   drops_[last].decl == drops_[first].decl)
                ++last;
            Module& module = *modules_[drops_[first].module];
            // Drops written as module, decl, block: (0,2,1), (1,0,0), (0,2,3) sort to (0,2,1),
            // (0,2,3), (1,0,0). The first run is the two of decl 2 in module 0; of its blocks 0 to
            // 3, blocks 0 and 2 are kept.
            const List<Block> current = module.decls[static_cast<uint32_t>(drops_[first].decl)].blocks;
            std::pmr::vector<Block> kept(&arena_);
            for (uint32_t b = 0; b < current.size(); ++b) {
                // All drops of the decl are tested against the unshifted indexes in one pass;
                // erasing one by one would move the later ones.
                const bool dropped = std::any_of(drops_.begin() + static_cast<ptrdiff_t>(first),
                                                 drops_.begin() + static_cast<ptrdiff_t>(last),
                                                 [&](const Drop& drop) { return drop.block == b; });
                if (!dropped) kept.push_back(current[b]);
            }
            QM_TRY_ASSIGN(const List<Block> blocks, copyList<Block>(arena_, kept));
            QM_TRY(replaceBlocks(module, drops_[first].decl, blocks));
            first = last;
        }
        return success();
    }

    std::pmr::memory_resource& arena_;
    std::span<Module* const> modules_;
    std::pmr::vector<std::pmr::vector<BlockSite>> groups_;
    // From block key to index in groups_.
    std::pmr::unordered_map<std::string_view, size_t> groupOf_;
    std::pmr::vector<Drop> drops_;
    // Returned to the caller, so it uses the default heap and not the arena of the working lists.
    std::vector<SourceWarning> warnings_;
};

} // namespace

Result<std::vector<core::SourceWarning>> collect(std::pmr::memory_resource& arena, std::span<Module* const> modules)
{
    // The containers report exhausted memory by throwing, while the arena helpers return a Result,
    // so the whole run sits inside the wrapper.
    return catchOutOfMemory([&]() -> Result<std::vector<core::SourceWarning>> {
        Collector collector(arena, modules);
        return collector.run();
    });
}

} // namespace qm::levels
