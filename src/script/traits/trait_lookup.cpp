/*
 * Answers the name look-ups from one index made on first use. A byte of flags per id turns away
 * names that match no method of the wanted kind, and only the rest pay for a walk comparing text.
 * The index points into the traits table, which lasts as long as the process.
 */
#include "script/traits/trait_lookup.h"

#include "script/traits/traits.h"

#include <new>
#include <vector>

namespace qm::traits {

namespace {

// Names are few and ids small: one byte per id up to the largest id of a
// trait method tells at once whether a name is worth a closer look.
constexpr uint8_t kNativeName = 1;
constexpr uint8_t kGameLive = 2;
constexpr uint8_t kFighterLive = 4;

struct Index {
    std::vector<uint8_t> kinds;                 // by id
    std::vector<NativeMethodRef> natives;        // in table order
    std::vector<const TraitMethod*> fighterLives;
};

// Flags are added with OR because one id can be native, a Game method and a Fighter method at
// once. Growing fills the gap with zeros, meaning no kind.
void mark(Index& index, names::NameId id, uint8_t kind)
{
    if (id >= index.kinds.size()) index.kinds.resize(size_t{id} + 1, 0);
    index.kinds[id] |= kind;
}

Index build()
{
    Index index;
    const TraitsTable& table = traits::table();
    try {
        for (const Trait& trait : table.traits)
            for (const TraitMethod& method : trait.methods)
                if (method.native) {
                    index.natives.push_back(NativeMethodRef{&trait, &method});
                    mark(index, method.nameId, kNativeName);
                }
        // Game methods need no list of their own: their flag alone decides, while Fighter methods
        // must also match byte for byte.
        for (const TraitMethod& method : table.liveGameMethods) mark(index, method.nameId, kGameLive);
        for (const TraitMethod& method : table.liveFighterMethods) {
            index.fighterLives.push_back(&method);
            mark(index, method.nameId, kFighterLive);
        }
    } catch (const std::bad_alloc&) {
        // Ends the process, so a half-filled index is never returned.
        failLoad(Error::OutOfMemory);
    }
    return index;
}

const Index& index()
{
    static const Index built = build();
    return built;
}

// An id past the end belongs to a name that marked nothing, so it has no kinds.
uint8_t kindsOf(const Index& index, names::NameId id) { return id < index.kinds.size() ? index.kinds[id] : 0; }

} // namespace

NativeMethodRef findNativeMethod(names::NameId id, std::string_view name)
{
    const Index& lookup = index();
    if ((kindsOf(lookup, id) & kNativeName) == 0) return {};
    // The flag speaks for the id only; the spelling still has to match, and the first match in
    // table order wins.
    for (const NativeMethodRef& candidate : lookup.natives)
        if (candidate.method->name == name) return candidate;
    return {};
}

bool hiddenFromComponents(names::NameId id, std::string_view name)
{
    const Index& lookup = index();
    const uint8_t kinds = kindsOf(lookup, id);
    if ((kinds & kGameLive) != 0) return true;
    if ((kinds & kFighterLive) == 0) return false;
    for (const TraitMethod* method : lookup.fighterLives)
        if (method->name == name) return true;
    return false;
}

} // namespace qm::traits
