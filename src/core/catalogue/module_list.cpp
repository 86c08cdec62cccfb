/*
 * Searches the parsed modules block by block for a kind and name; the result points into the trees
 * and copies nothing.
 */
#include "core/catalogue/module_list.h"

#include "platform/text.h"

namespace qm::modules {

std::optional<core::BlockRef> findBlock(const core::ModuleList& list, std::span<const std::string_view> kinds,
                                        std::string_view name)
{
    if (!list.loaded) return std::nullopt;
    for (const Module* module : list.modules) {
        for (const Decl& decl : module->decls) {
            for (const Block& block : decl.blocks) {
                for (const std::string_view kind : kinds) {
                    // Kinds are tried within each block, so position wins over kind order: with
                    // kinds {a, b}, a matching b block standing before an a block is the one
                    // returned.
                    if (block.kind == kind && text::equalsIgnoreCase(block.name, name))
                        return core::BlockRef{&decl, &block};
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<core::BlockRef> findBlock(const core::ModuleList& list, std::initializer_list<std::string_view> kinds,
                                        std::string_view name)
{
    return findBlock(list, std::span<const std::string_view>(kinds.begin(), kinds.size()), name);
}

} // namespace qm::modules
