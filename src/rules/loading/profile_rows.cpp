/*
 * Resolves `ai_profile` blocks through their chains of bases and derives the rows that rest on
 * them, along with the ExpLevel, hero-attack and call rows of a game block. ProfileIndex::add has
 * to see the declarations first; after that collectProfileFields finds a profile, walks its bases
 * and merges their fields. deriveScoringRow and deriveProfileRow both start from that merged list
 * and divide it between an AiScoring and an AiProfile row. Made rows are appended to the caller's
 * pending list, and bad input gives a warning and no row.
 */
#include "rules/loading/profile_rows.h"

#include "platform/log.h"
#include "platform/text.h"
#include "rules/reader/convert.h"
#include "script/values/names.h"

#include <algorithm>
#include <array>
#include <string>

namespace qm::rows {
namespace {

bool isLiteral(const Expr& value, ValueTag tag)
{
    return value.kind == ExprKind::Literal && value.literal.value.tag == tag;
}

// Items without a value are passed over, so a later one of the same name can still be found.
const BlockField* firstItem(const Block& block, std::string_view name)
{
    for (const BlockField& item : block.assignments)
        if (item.name == name && item.value != nullptr) return &item;
    return nullptr;
}

// A block's name qualified by its module: "<module>::<name>", or the name.
Result<std::string_view> qualifiedName(std::pmr::memory_resource& arena, std::string_view moduleName,
                                       std::string_view name)
{
    if (moduleName.empty()) return name;
    return names::joinColons(arena, moduleName, name);
}

// The text a profile names: a string literal's, or a name's or path's whole text.
std::optional<std::string_view> nameText(const Expr& value)
{
    // A path is given whole, not by its last part, because the text serves as a key of the profile
    // index.
    if (isLiteral(value, ValueTag::String)) return value.literal.value.asString();
    if (value.kind == ExprKind::Path) return value.path.text;
    return std::nullopt;
}

// Replaces the value but keeps the place, so a field stays where the deepest base that has it put
// it.
void putField(const BlockField& item, std::vector<ProfileField>& fields)
{
    for (ProfileField& field : fields) {
        if (field.name != item.name) continue;
        field.value = item.value;
        return;
    }
    fields.push_back({item.name, item.value});
}

Status addMade(std::pmr::memory_resource& arena, std::string_view kind, uint32_t line,
               std::span<const NamedArg> named, PendingRows& pending)
{
    QM_TRY_ASSIGN(Expr* const row, makeCall(arena, kind, line, named));
    pending.push_back(row);
    return success();
}

// Room for the fields of most profiles, so that a row is gathered without regrowing.
constexpr size_t kTypicalFields = 8;

} // namespace

Status ProfileIndex::add(const Decl& decl)
{
    for (const Block& block : decl.blocks) {
        if (block.kind != "ai_profile") continue;
        QM_TRY_ASSIGN(const std::string_view name, qualifiedName(arena_, decl.modulePath, block.name));
        // A later block of the same qualified name takes the place of the earlier one. The entry
        // points to the block, so the declarations must outlive the index.
        entries_[name] = {decl.modulePath, &block};
        // Makes the bases remembered by baseOf out of date, since the new block may be the base
        // that an earlier lookup missed or may replace it.
        ++version_;
    }
    return success();
}

const ProfileEntry* ProfileIndex::find(std::string_view qualifiedName) const
{
    const auto found = entries_.find(qualifiedName);
    return found == entries_.end() ? nullptr : &found->second;
}

// Tries the name as written, then inside the module: `guard` from module `wolves` is looked up as
// "guard" and, if that is missing, as "wolves::guard". A profile without a module therefore wins
// over the module's own.
const ProfileEntry* ProfileIndex::findFrom(std::string_view name, std::string_view moduleName) const
{
    const ProfileEntry* entry = find(name);
    if (entry == nullptr && !moduleName.empty()) {
        // A scratch string kept between calls to save allocations. It changes inside a const
        // method, so one index must not be searched from two threads at once.
        qualified_.assign(moduleName).append("::").append(name);
        entry = find(qualified_);
    }
    return entry;
}

const ProfileEntry* ProfileIndex::baseOf(const ProfileEntry& entry) const
{
    if (entry.block->archetype.empty()) return nullptr;
    // The base is looked up once for each version of the index. A base that was not found is
    // remembered too, as null.
    if (entry.baseVersion != version_) {
        // The base's name is read from the module of the profile that names it, not from that of
        // the block which started the search.
        entry.base = findFrom(entry.block->archetype, entry.moduleName);
        entry.baseVersion = version_;
    }
    return entry.base;
}

// The chain is walked in a loop from the named profile to its deepest base
// found, then its fields are laid down from that base up.
Result<bool> collectProfileFields(std::pmr::memory_resource& arena, const ProfileIndex& index, std::string_view name,
                                  std::string_view moduleName, std::vector<ProfileField>& fields)
{
    // The named profile and at most kMaxProfileBases bases.
    std::array<const ProfileEntry*, kMaxProfileBases + 1> chain;
    // Only the first `length` entries of the chain are set, so every search below stops there.
    size_t length = 0;
    const ProfileEntry* entry = index.findFrom(name, moduleName);
    while (entry != nullptr) {
        chain[length++] = entry;
        if (entry->block->archetype.empty()) break;
        // Kept for the messages, because `entry` moves on to the base in the next step.
        const Block& last = *entry->block;
        entry = index.baseOf(*entry);
        if (entry == nullptr) {
            log::warn(text::cat("ai_profile ", last.name, ": base ", last.archetype, ": no such ai_profile block"));
            break;
        }
        const bool loops = std::find(chain.begin(), chain.begin() + length, entry) != chain.begin() + length;
        // Both cases are tested before the base is stored, which keeps the write at the top of the
        // loop inside the array. For A with base B and B with base A, the walk holds A, B and then
        // meets A again; a full array means that one more base was named than is allowed.
        if (loops || length == chain.size()) {
            const bool told = std::any_of(chain.begin(), chain.begin() + length,
                                          [](const ProfileEntry* walked) { return walked->chainTold; });
            // Marking every profile walked keeps the same trouble from being told again when
            // another block reaches it through any of them.
            for (size_t at = 0; at < length; ++at) chain[at]->chainTold = true;
            if (!told) {
                log::warn(loops ? text::cat("ai_profile ", last.name, ": base ", last.archetype, ": the bases loop")
                                : text::cat("ai_profile ", last.name, ": base ", last.archetype, ": more than ",
                                            std::to_string(kMaxProfileBases), " bases"));
            }
            // The profiles walked so far are still used; only the rest of the chain is dropped.
            break;
        }
    }
    // From the deepest base up, so that a nearer profile overrides. A base with mode = guard,
    // range = 5 under a profile with mode = hunt gives mode = hunt, range = 5, in the base's
    // order.
    for (size_t at = length; at-- > 0;)
        for (const BlockField& item : chain[at]->block->assignments)
            if (item.value != nullptr) putField(item, fields);
    // A word such as `mode = guard` or `score = ai_scoring::Avenge` travels as
    // its text; only the values in force are made, not those of every level.
    for (ProfileField& field : fields)
        if (field.value->kind == ExprKind::Path) {
            // Replaces the value in the gathered list only; the block keeps its path node for
            // other profiles built on it.
            QM_TRY_ASSIGN(field.value, makeStringLiteral(arena, field.value->path.text, field.value->line));
        }
    // False only when the named profile itself was not found. A profile without fields gives true
    // and an empty list.
    return length != 0;
}

// The block gives the name and the line, while the fields come from the index under that name,
// bases included.
Status deriveScoringRow(std::pmr::memory_resource& arena, const ProfileIndex& index, std::string_view moduleName,
                        const Block& block, PendingRows& pending)
{
    QM_TRY_ASSIGN(const std::string_view name, qualifiedName(arena, moduleName, block.name));
    std::vector<ProfileField> fields;
    fields.reserve(kTypicalFields);
    // The name is already qualified, so no module is passed for a second try.
    QM_TRY_ASSIGN(const bool found, collectProfileFields(arena, index, name, {}, fields));
    if (!found) return success();

    const uint32_t line = block.line;
    std::vector<NamedArg> named;
    // The spare places cover the arguments added besides the fields, so the list is filled without
    // regrowing.
    named.reserve(fields.size() + 4);
    QM_TRY_ASSIGN(Expr* const eval, makeStringLiteral(arena, name, line));
    named.push_back({"eval", eval});
    // In force when the field is missing or is not a truth value.
    bool followLock = true;
    std::optional<std::string_view> score;
    for (const ProfileField& field : fields) {
        const Expr& value = *field.value;
        if (field.name == "weapons") {
            // The field changes its name here: `weapons` in a profile is `keep` in the row.
            named.push_back({"keep", field.value});
        } else if (field.name == "follow_lock") {
            if (isLiteral(value, ValueTag::Bool)) followLock = value.literal.value.asBool();
        } else if (field.name == "score") {
            // Paths have become strings by now, so `ai_scoring::Avenge` arrives as text. Another
            // kind of value leaves the score unset, as if the field were missing.
            score = nameText(value);
        } else if (field.name == "wakeful") {
            // The row takes a number, so true and a non-zero integer become 1, and all other
            // values 0.
            const bool awake = (isLiteral(value, ValueTag::Int) && value.literal.value.asInt() != 0) ||
                               (isLiteral(value, ValueTag::Bool) && value.literal.value.asBool());
            QM_TRY_ASSIGN(Expr* const made, makeIntLiteral(arena, awake ? 1 : 0, value.line));
            named.push_back({"wakeful", made});
        } else if (field.name == "near") {
            // Stays empty for a value that is neither a string nor an object reference; the
            // argument is passed all the same.
            std::string_view near;
            if (isLiteral(value, ValueTag::String)) near = value.literal.value.asString();
            else if (value.kind == ExprKind::ObjectByName) near = value.objectByName.name;
            QM_TRY_ASSIGN(Expr* const made, makeStringLiteral(arena, near, value.line));
            named.push_back({"near", made});
        }
    }
    // A score outranks the lock: with one the occupant is "none" and the script argument follows.
    // Without one, follow_lock = false gives "no_lock" and otherwise it is "generic".
    const std::string_view occupant = score ? "none" : followLock ? "generic" : "no_lock";
    QM_TRY_ASSIGN(Expr* const occupantValue, makeStringLiteral(arena, occupant, line));
    named.push_back({"occupant", occupantValue});
    if (score) {
        QM_TRY_ASSIGN(Expr* const script, makeStringLiteral(arena, *score, line));
        named.push_back({"script", script});
    }
    return addMade(arena, "AiScoring", line, named, pending);
}

Status deriveProfileRow(std::pmr::memory_resource& arena, const ProfileIndex& index, std::string_view moduleName,
                        const Block& block, PendingRows& pending)
{
    const BlockField* item = firstItem(block, "ai_profile");
    if (item == nullptr) return success();
    // A value that names nothing becomes the empty name and, when no profile is found for it, ends
    // in the warning below.
    const std::string_view profile = nameText(*item->value).value_or(std::string_view{});
    std::vector<ProfileField> fields;
    fields.reserve(kTypicalFields);
    // No module is passed, so the block must give the profile's full name: in module `wolves`,
    // `ai_profile = guard` does not find "wolves::guard".
    QM_TRY_ASSIGN(const bool found, collectProfileFields(arena, index, profile, {}, fields));
    if (!found) {
        log::warn(text::cat(block.kind, " ", block.name, ": ai_profile ", profile, ": no such ai_profile block"));
        return success();
    }
    const uint32_t line = block.line;
    std::vector<NamedArg> named;
    named.reserve(fields.size() + 4);
    // Rows from other kinds of block are made without a `fighter` argument.
    if (block.kind == "fighter" || block.kind == "hero") {
        QM_TRY_ASSIGN(const std::string_view fighter, qualifiedName(arena, moduleName, block.name));
        QM_TRY_ASSIGN(Expr* const made, makeStringLiteral(arena, fighter, line, SigilKind::Character));
        named.push_back({"fighter", made});
    }
    // The fields deriveScoringRow reads. A field added there belongs in this list too, or it would
    // also be passed to the AiProfile row.
    constexpr std::string_view kScoringFields[] = {"near", "score", "weapons", "wakeful", "follow_lock"};
    for (const ProfileField& field : fields) {
        bool scoring = false;
        for (const std::string_view skipped : kScoringFields) scoring = scoring || field.name == skipped;
        if (!scoring) named.push_back({field.name, field.value});
    }
    // Matches the `eval` text of the profile's AiScoring row, which is how the two rows can be
    // brought together.
    QM_TRY_ASSIGN(Expr* const scoringName, makeStringLiteral(arena, profile, item->value->line));
    QM_TRY_ASSIGN(Expr* const profileName, makeStringLiteral(arena, profile, item->value->line));
    named.push_back({"scoring", scoringName});
    named.push_back({"profile", profileName});
    return addMade(arena, "AiProfile", line, named, pending);
}

Status deriveExpLevels(std::pmr::memory_resource& arena, const Block& block, const BlockField& item,
                       PendingRows& pending)
{
    if (item.value == nullptr || item.value->kind != ExprKind::List) {
        log::warn(text::cat("settings ", block.name, ": exp_levels: expected [exp, \xE2\x80\xA6]"));
        return success();
    }
    const std::span<Expr* const> levels = item.value->list.items.span();
    // The position in the list is the level, counted from 0: [0, 100, 250] gives levels 0, 1 and 2
    // with exp 0, 100 and 250. An empty list makes no rows.
    for (size_t level = 0; level < levels.size(); ++level) {
        QM_TRY_ASSIGN(Expr* const number, makeIntLiteral(arena, static_cast<int32_t>(level), item.value->line));
        const NamedArg named[] = {{"level", number}, {"exp", levels[level]}};
        QM_TRY(addMade(arena, "ExpLevel", block.line, named, pending));
    }
    return success();
}

Status deriveHeroAttack(std::pmr::memory_resource& arena, const Block& block, const BlockField& item,
                        PendingRows& pending)
{
    if (item.value != nullptr && item.value->kind == ExprKind::Call) return deriveCallRow(arena, *item.value, pending);
    std::string_view field;
    const Expr* inner = item.value;
    // Looks through minus signs to find what kind of number is meant. Another unary operator gives
    // null, and a run of signs longer than the bound still ends on a unary node, so both fall
    // through to the warning.
    for (uint32_t depth = 0; inner != nullptr && inner->kind == ExprKind::Unary && depth < kMaxValueDepth; ++depth)
        inner = inner->unary.op == UnaryOp::Minus ? inner->unary.operand : nullptr;
    if (inner != nullptr) {
        if (inner->kind == ExprKind::List) field = "rgba";
        else if (isLiteral(*inner, ValueTag::Int)) field = "int";
        else if (isLiteral(*inner, ValueTag::Float)) field = "float";
    }
    if (field.empty()) {
        log::warn(text::cat("settings ", block.name, ": hero_attack: expected a number or [r, g, b]"));
        return success();
    }
    QM_TRY_ASSIGN(Expr* const name, makeStringLiteral(arena, "hero_attack", item.value->line));
    // The kind found inside names the argument, but the whole written value is passed, so -1.5
    // gives float: -1.5 with its sign.
    const NamedArg named[] = {{"name", name}, {field, item.value}};
    return addMade(arena, "Setting", block.line, named, pending);
}

Status deriveCallRow(std::pmr::memory_resource& arena, Expr& call, PendingRows& pending)
{
    bool namesWeapon = false;
    for (const NamedArg& argument : call.call.named) namesWeapon = namesWeapon || argument.name == "weapon";
    if (call.call.name != "HeroAttack" || namesWeapon) {
        // The written node itself becomes the row, not a copy, so a change made to the row would
        // show in the block as well.
        pending.push_back(&call);
        return success();
    }
    QM_TRY_ASSIGN(Expr* const weapon, makeIntLiteral(arena, 0, call.line));
    // A hero attack without a weapon gets weapon 0 in front: HeroAttack(power: 3) becomes
    // HeroAttack(weapon: 0, power: 3). A new call is made for this and the written one stays as it
    // was.
    std::vector<NamedArg> named{{"weapon", weapon}};
    named.insert(named.end(), call.call.named.begin(), call.call.named.end());
    QM_TRY_ASSIGN(Expr* const row, makeCall(arena, call.call.name, call.line, call.call.args, named));
    pending.push_back(row);
    return success();
}

} // namespace qm::rows
