/*
 * Keeps one current parse tree per lower-cased file name, with texts, keys and trees in a single
 * arena that is freed as a whole.
 */
#include "classic/classes/shared_files.h"

#include "classic/classes/parser.h"
#include "script/values/arena.h"

namespace qm::classic {

const File* SharedFiles::find(std::string_view loweredName, std::string_view text) const
{
    const auto found = files_.find(loweredName);
    if (found == files_.end() || found->second->source != text) return nullptr;
    return found->second;
}

Result<const File*> SharedFiles::parse(std::string_view loweredName, std::string_view text, ScriptError& diagnostic)
{
    // Copied before parsing because the tree refers to its text, which must live as long.
    QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(arena_, text));
    QM_TRY_ASSIGN(const File* const file, parseText(arena_, kept, diagnostic));
    if (const auto found = files_.find(loweredName); found != files_.end()) {
        found->second = file;
        return file;
    }
    QM_TRY_ASSIGN(const std::string_view key, arena::copyText(arena_, loweredName));
    return catchOutOfMemory([&]() -> Result<const File*> {
        files_.emplace(key, file);
        return file;
    });
}

void SharedFiles::clear()
{
    // The map goes first, since its keys and trees lie in the arena released next.
    files_.clear();
    arena_.release();
}

} // namespace qm::classic
