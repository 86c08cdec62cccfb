/*
 * Turns the engine's foundation script into the process-wide traits table and answers look-ups on
 * it. The first look-up triggers the load: the text is parsed, traits and methods are collected,
 * names get their mask bits and interned ids, and the results are copied into an arena that is
 * kept until exit. Any failure on the way ends the process, so look-ups can rely on a complete
 * table. Ability masks are derived from the finished table in a separate step, on first request.
 */
#include "script/traits/traits.h"

#include "platform/log.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/traits/foundation.h"
#include "script/front/parser.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace qm::traits {

namespace {

// Each row pairs an ability with the one or two bit names that make up its mask; an empty second
// name means there is none. A row's position becomes the ability's kind in resolveBits, so moving
// rows renumbers the abilities.
constexpr AbilityDescriptor kAbilityTable[kAbilityCount] = {
    {"DoubleTurn", {"ExtraAction", {}}},
    {"GoesFirst", {"TurnPriority", {}}},
    {"Immobile", {"Immobile", {}}},
    {"Stand", {"StandAngle", {}}},
    {"Guard", {"GuardDamage", {}}},
    {"OpenFrom", {"CanBeStruck", "OnDodge"}},
    {"Arms", {"CanUse", "OnMoveEnd"}},
    {"Monitor", {"Monitor", {}}},
    {"NoKillCredit", {"NoKillCredit", {}}},
    {"Pairs", {"DoubleStrike", {}}},
    {"Heals", {"OnDamageDealt", {}}},
    {"Avenger", {"OnDeath", {}}},
    {"Invisible", {"StartsUnseen", {}}},
    {"Leaves", {"Leaves", {}}},
    {"NoPush", {"CanPush", {}}},
    {"NoHands", {"NoHands", {}}},
    {"BattleOnly", {"CanSelect", {}}},
};

// The table, its parse and its texts live for the whole process.
std::pmr::memory_resource& processArena()
{
    // A monotonic arena frees nothing until it is destroyed, which lets the table hold plain views
    // and spans into it.
    static std::pmr::monotonic_buffer_resource arena(64 * 1024);
    return arena;
}

TraitsTable& tableStorage()
{
    static TraitsTable table;
    return table;
}

struct AbilityStorage {
    Ability items[kAbilityCount];
    bool built = false;
};

AbilityStorage& abilityStorage()
{
    static AbilityStorage storage;
    return storage;
}

// The word's position is cast straight to the enum, so this list must keep the order of
// CombineMode: "veto" is at index 2 and gives the mode with value 2. An unknown word gives
// nothing, which methodOf reports as BadCombine.
std::optional<CombineMode> combineOf(std::string_view word)
{
    constexpr std::string_view kWords[] = {"all", "chain", "veto", "first", "handled", "sum"};
    for (uint8_t i = 0; i < 6; ++i)
        if (kWords[i] == word) return static_cast<CombineMode>(i);
    return std::nullopt;
}

// The arena's storage is raw, so each element is constructed in place. The vector can then go away
// while the span stays valid for the arena's life.
template <class T>
Result<std::span<T>> copyToArena(std::pmr::memory_resource& arena, const std::vector<T>& items)
{
    QM_TRY_ASSIGN(T* const storage, arena::allocateArray<T>(arena, items.size()));
    for (size_t i = 0; i < items.size(); ++i) std::construct_at(storage + i, items[i]);
    return std::span<T>(storage, items.size());
}

// Joins the names with ", ". parameterCount later counts the commas in this text, so the separator
// must keep exactly one.
Result<std::string_view> parameterTextOf(std::pmr::memory_resource& arena, const FnDecl& function)
{
    std::string joined;
    for (const ParamDecl& param : function.params) {
        if (!joined.empty()) joined += ", ";
        joined += param.name;
    }
    return arena::copyText(arena, joined);
}

Result<TraitMethod> methodOf(std::pmr::memory_resource& arena, const TraitMethodDecl& declared)
{
    // Both the engine details and the function are needed below, so a method lacking either is
    // refused before anything is read from it.
    if (!declared.engine || !declared.fn) return Error::NotBuiltIn;
    const EngineMethodInfo& info = *declared.engine;
    TraitMethod method;
    method.name = declared.fn->name;
    QM_TRY_ASSIGN(method.parameterText, parameterTextOf(arena, *declared.fn));
    const std::optional<CombineMode> combine = combineOf(info.combine);
    if (!combine) return Error::BadCombine;
    // A chain folds each answer into the last parameter: a method without one
    // would have nowhere to put it.
    if (*combine == CombineMode::Chain && declared.fn->params.empty()) return Error::BadCombine;
    method.combine = *combine;
    method.when = info.when;
    method.defaultText = info.defaultText;
    method.hasDefault = info.hasDefault;
    // This is a span over the parsed declaration, not a copy: the arena holding the parse must
    // outlive the table.
    method.meanings = info.meanings.span();
    method.native = declared.isNative;
    method.live = info.live;
    method.function = declared.fn;
    return method;
}

// Adds a name once. Its position in the list becomes its bit, so methods of the same name in
// different traits share one bit.
void addBitName(std::vector<std::string_view>& names, std::string_view name)
{
    for (std::string_view known : names)
        if (known == name) return;
    names.push_back(name);
}

} // namespace


} // namespace qm::traits

namespace qm {

// Derived from the joined text: "a, b, c" holds two commas and gives 3. Empty text needs its own
// case, as the formula would give 1.
uint32_t TraitMethod::parameterCount() const
{
    if (parameterText.empty()) return 0;
    uint32_t commas = 0;
    for (char c : parameterText)
        if (c == ',') ++commas;
    return commas + 1;
}

} // namespace qm

namespace qm::traits {

// Fills `out` only as its last step, so a failure leaves it as it was. It must not call table() or
// findTrait: during the first load the table is not yet marked built, and they would start loading
// again.
Status buildTable(std::pmr::memory_resource& arena, std::string_view text, TraitsTable& out,
                  ParseDiagnostic& diagnostic)
{
    ParseOptions options;
    options.foundation = true;
    QM_TRY_ASSIGN(const Module* const module, parseModule(arena, text, foundation::kSourceName, diagnostic, options));

    // Methods first, so the traits can take spans over their final storage.
    std::vector<std::vector<TraitMethod>> methodsPerTrait;
    // Runs parallel to methodsPerTrait: entry t of one belongs to entry t of the other, so both
    // must be pushed together.
    std::vector<Trait> traits;
    for (const Decl& body : module->decls) {
        for (const TraitDecl* declared : body.traits) {
            if (!declared->engine) return Error::NotBuiltIn;
            Trait trait;
            trait.name = declared->name;
            trait.supertraits = declared->supertraits.span();
            trait.hostKind = declared->engine->hostKind;
            trait.doc = declared->engine->doc;
            trait.kind = declared->engine->kind;
            std::vector<TraitMethod> methods;
            for (const TraitMethodDecl& method : declared->methods) {
                QM_TRY_ASSIGN(TraitMethod made, methodOf(arena, method));
                methods.push_back(made);
            }
            traits.push_back(trait);
            methodsPerTrait.push_back(std::move(methods));
        }
    }

    // Bits are numbered in order of first appearance: a mark's own name, then its methods that are
    // not native. If mark M has method a and the next trait, not a mark, has a and b, then M is 0,
    // a is 1 and b is 2.
    std::vector<std::string_view> bitNames;
    for (size_t t = 0; t < traits.size(); ++t) {
        if (traits[t].kind == TraitKind::Mark) addBitName(bitNames, traits[t].name);
        for (const TraitMethod& method : methodsPerTrait[t])
            if (!method.native) addBitName(bitNames, method.name);
    }
    // Checked before any bit is handed out, so every bit stored in a method fits the mask.
    if (bitNames.size() > TraitMask::kBitCount) return Error::TooManyNames;

    for (size_t t = 0; t < traits.size(); ++t) {
        for (TraitMethod& method : methodsPerTrait[t]) {
            // Native methods get an id too, since calls find them by it, but no bit.
            QM_TRY_ASSIGN(method.nameId, names::intern(method.name));
            if (method.native) continue;
            // The pass above listed every method name that is not native, so this search finds one
            // each time.
            for (uint32_t bit = 0; bit < bitNames.size(); ++bit) {
                if (bitNames[bit] != method.name) continue;
                method.bit = bit;
                method.hasBit = true;
                break;
            }
        }
        // The methods are copied only now, with ids and bits filled in; later changes to the
        // vectors would not reach the copies.
        QM_TRY_ASSIGN(traits[t].methods, copyToArena(arena, methodsPerTrait[t]));
    }

    TraitsTable table;
    // Must follow the loop above: the copied traits carry the spans that it set.
    QM_TRY_ASSIGN(table.traits, copyToArena(arena, traits));
    QM_TRY_ASSIGN(table.bitNames, copyToArena(arena, bitNames));
    // These lists are copies taken from the finished traits, so their methods already have the ids
    // that the call look-up indexes by.
    QM_TRY_ASSIGN(table.liveFighterMethods, liveMethodsOf(arena, table.traits, "Fighter"));
    QM_TRY_ASSIGN(table.liveGameMethods, liveMethodsOf(arena, table.traits, "Game"));
    table.built = true;
    out = table;
    return success();
}

// Safe to call before each look-up: once the table is built it returns at once. It returns at all
// only with a built table, since failLoad does not come back.
void load()
{
    TraitsTable& table = tableStorage();
    if (table.built) return;
    ParseDiagnostic diagnostic;
    const Status built = buildTable(processArena(), foundation::shortText(), table, diagnostic);
    if (built) return;
    // Only the parser is given the diagnostic. A failure after parsing leaves it empty, and then
    // just the error's name is printed.
    if (!diagnostic.message.empty() || diagnostic.line != 0)
        log::printLine(text::cat(foundation::kPanicName, ":", diagnostic.line, ": ", diagnostic.message));
    failLoad(built.error());
}

// The look-ups here reach the table through this call, which is why none of them needs a set-up
// step.
const TraitsTable& table()
{
    load();
    return tableStorage();
}

// Never returns; load and the call index depend on that to avoid handing out unfinished data.
void failLoad(Error error)
{
    log::printLine(text::cat(foundation::kPanicName, ": ", errorName(error)));
    std::exit(EXIT_FAILURE);
}

// The match is exact, case included. The pointer stays good for the whole process because the
// loaded table is not replaced.
const Trait* findTrait(std::string_view name)
{
    for (const Trait& trait : table().traits)
        if (trait.name == name) return &trait;
    return nullptr;
}

const Trait* findHostKind(std::string_view hostKind)
{
    // Without this, an empty kind would match the first trait that has no host kind of its own.
    if (hostKind.empty()) return nullptr;
    for (const Trait& trait : table().traits)
        if (trait.hostKind == hostKind) return &trait;
    return nullptr;
}

// Splits at the first dot, so "A.b" asks trait "A" for method "b", and "A.b.c" would ask it for
// "b.c". A text without a dot, an unknown trait and an unknown method all give null.
const TraitMethod* findMethod(std::string_view traitDotMethod)
{
    const size_t dot = traitDotMethod.find('.');
    if (dot == std::string_view::npos) return nullptr;
    const Trait* trait = findTrait(traitDotMethod.substr(0, dot));
    if (!trait) return nullptr;
    const std::string_view methodName = traitDotMethod.substr(dot + 1);
    for (const TraitMethod& method : trait->methods)
        if (method.name == methodName) return &method;
    return nullptr;
}

// The position in bitNames is the bit itself. Only marks and methods that are not native are
// listed, so a name used solely by native methods has no bit.
std::optional<uint32_t> bitOf(std::string_view name)
{
    const std::span<const std::string_view> bitNames = table().bitNames;
    for (uint32_t bit = 0; bit < bitNames.size(); ++bit)
        if (bitNames[bit] == name) return bit;
    return std::nullopt;
}

// Takes the traits as an argument instead of calling table(), because buildTable uses it before
// the table is published. A name that no trait has gives an empty span.
Result<std::span<const TraitMethod>> liveMethodsOf(std::pmr::memory_resource& arena, std::span<const Trait> traits,
                                                   std::string_view name)
{
    std::vector<TraitMethod> live;
    for (const Trait& trait : traits) {
        if (trait.name != name) continue;
        for (const TraitMethod& method : trait.methods)
            if (method.live) live.push_back(method);
    }
    QM_TRY_ASSIGN(const std::span<TraitMethod> copies, copyToArena(arena, live));
    return std::span<const TraitMethod>(copies);
}

std::span<const AbilityDescriptor, kAbilityCount> abilityDescriptors()
{
    return std::span<const AbilityDescriptor, kAbilityCount>(kAbilityTable);
}

// Turns the bit names of each ability into a mask, once. "Arms" sets the two bits of CanUse and
// OnMoveEnd, while "Heals" sets the single bit of OnDamageDealt.
void resolveBits()
{
    AbilityStorage& storage = abilityStorage();
    if (storage.built) return;
    for (uint8_t kind = 0; kind < kAbilityCount; ++kind) {
        const AbilityDescriptor& descriptor = kAbilityTable[kind];
        TraitMask mask;
        for (std::string_view bitName : descriptor.bitNames) {
            if (bitName.empty()) continue;
            const std::optional<uint32_t> bit = bitOf(bitName);
            // A name that the foundation text does not define would leave the ability with an
            // incomplete mask, so the process stops instead.
            if (!bit) {
                log::printLine(text::cat(foundation::kPanicName, " has no ", bitName, " (core/natives)"));
                std::exit(EXIT_FAILURE);
            }
            mask.set(*bit);
        }
        storage.items[kind] = Ability{descriptor.name, mask, kind};
    }
    // Set after the loop, when every entry has been filled.
    storage.built = true;
}

// Resolves the masks on first use, so callers need not call resolveBits themselves.
std::span<const Ability, kAbilityCount> abilities()
{
    resolveBits();
    return std::span<const Ability, kAbilityCount>(abilityStorage().items);
}

} // namespace qm::traits
