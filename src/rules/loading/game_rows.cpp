/*
 * Builds the rows of one `game` block as call nodes in the arena and appends them to the caller's
 * pending list. deriveGameRows makes one GameRows and runs two steps on it: itemRows, which goes
 * through the block's items in written order, and startRows, which looks items up by name and
 * makes the rows of a game with a `start` item. Values pass through nameOf where a row needs plain
 * text, and otherwise the written node is handed on as it is. A step that fails returns at once
 * and leaves the rows already appended in the list.
 */
#include "rules/loading/game_rows.h"

#include "platform/text.h"
#include "rules/reader/convert.h"
#include "rules/loading/profile_rows.h"
#include "script/values/arena.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qm::rows {
namespace {

// The game constants a Value row names, compared exactly.
constexpr std::array<std::string_view, 12> kValueNames = {
    "crit_pm",    "rage_pm",     "stat_cap",    "party_max",    "idle_ticks",   "skill_step",
    "side_bonus", "back_bonus",  "kill_exp_pm", "level_points", "counter_step", "lose_on_hero_death",
};

// Campaign argument ← game item.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kCampaignSources = {{
    {"level", "start"},
    {"leader", "leader"},
    {"area", "start_area"},
    {"scene", "start_scene"},
    {"intro", "intro"},
    {"startup", "startup"},
    {"menu_logo", "menu_logo"},
    {"credits", "credits"},
    {"credits_video", "credits_video"},
}};

// The first item of the name decides, even when it has no value: a later one of the same name is
// not looked at, and the caller gets null as if the item were missing.
const Expr* itemValue(const Block& block, std::string_view name)
{
    for (const BlockField& item : block.assignments)
        if (item.name == name) return item.value;
    return nullptr;
}

// A missing item and one of the wrong kind both come back as null, so callers treat a badly shaped
// value as absent and give no warning.
const Expr* valueOfKind(const Block& block, std::string_view name, ExprKind kind)
{
    const Expr* value = itemValue(block, name);
    return value != nullptr && value->kind == kind ? value : nullptr;
}

// Through calls to the value of their `name` argument (none when a call has none).
const Expr* throughNameArguments(const Expr* value)
{
    // A `name` argument can itself be a call, as in A(name: B(name: "x")), which gives the literal
    // "x". The depth bound stops the walk after kMaxValueDepth calls and gives no value.
    for (uint32_t depth = 0; value != nullptr && value->kind == ExprKind::Call; ++depth) {
        if (depth >= kMaxValueDepth) return nullptr;
        const Expr* named = nullptr;
        for (const NamedArg& argument : value->call.named) {
            if (argument.name != "name") continue;
            named = argument.value;
            break;
        }
        // Without a `name` argument this is null, which ends the loop and makes the result null
        // too.
        value = named;
    }
    return value;
}

// Gives the text of one value without allocating: the view points into the node's own text. Null,
// a literal that is not a string, and kinds not listed give an empty view.
std::string_view singleName(const Expr* value)
{
    if (value == nullptr) return {};
    switch (value->kind) {
    case ExprKind::Literal:
        return value->literal.value.tag == ValueTag::String ? value->literal.value.asString() : std::string_view{};
    case ExprKind::ObjectByName: return value->objectByName.name;
    case ExprKind::Path: {
        const std::string_view path = value->path.text;
        // The last "::" counts, so `town::people::mira` gives "mira", and a path without one is
        // given whole.
        const size_t colons = path.rfind("::");
        return colons == std::string_view::npos ? path : path.substr(colons + 2);
    }
    default: return {};
    }
}

// Copies text built in a local string into the arena, because the view returned has to outlive
// that string. Empty text needs no storage and allocates nothing.
Result<std::string_view> keepText(std::pmr::memory_resource& arena, const std::string& joined)
{
    if (joined.empty()) return std::string_view{};
    QM_TRY_ASSIGN(char* const stored, arena::allocateArray<char>(arena, joined.size()));
    std::copy(joined.begin(), joined.end(), stored);
    return std::string_view(stored, joined.size());
}

// Named arguments in order, a later one of a name replacing the earlier in place.
void putArgument(std::vector<NamedArg>& named, const NamedArg& argument)
{
    // Replacing in place keeps the position of the defaults a caller has put at the front; a new
    // name goes to the end.
    for (NamedArg& held : named) {
        if (held.name != argument.name) continue;
        held.value = argument.value;
        return;
    }
    named.push_back(argument);
}

// Holds references to the arena, the block and the pending list for the length of one
// deriveGameRows call, so all three must outlive it.
class GameRows {
public:
    GameRows(std::pmr::memory_resource& arena, const Block& block, PendingRows& pending)
        : arena_(arena), block_(block), pending_(pending)
    {
    }

    Status itemRows()
    {
        // The order of the tests matters: exp_levels has its own form, then a call written as the
        // value is taken as a row in itself, and only then is a plain value wrapped. Items of
        // other names make no row here; startRows reads some of them.
        for (const BlockField& item : block_.assignments) {
            if (item.value == nullptr) continue;
            const bool valueName = std::find(kValueNames.begin(), kValueNames.end(), item.name) != kValueNames.end();
            if (item.name == "exp_levels") {
                QM_TRY(deriveExpLevels(arena_, block_, item, pending_));
            } else if ((valueName || item.name == "hero_attack") && item.value->kind == ExprKind::Call) {
                QM_TRY(deriveCallRow(arena_, *item.value, pending_));
            } else if (valueName) {
                // `crit_pm = 50` becomes Value(name: "crit_pm", value: 50). The value node is
                // shared with the block, not copied.
                QM_TRY_ASSIGN(Expr* const name, makeStringLiteral(arena_, item.name, item.value->line));
                const NamedArg named[] = {{"name", name}, {"value", item.value}};
                QM_TRY(add("Value", named));
            } else if (item.name == "hero_attack") {
                QM_TRY(deriveHeroAttack(arena_, block_, item, pending_));
            }
        }
        return success();
    }

    Status startRows()
    {
        // `start` is the switch for all the rows below: without it a block gives its item rows and
        // nothing more.
        if (itemValue(block_, "start") == nullptr) return success();
        QM_TRY_ASSIGN(const std::string_view party, partyText());
        std::vector<NamedArg> campaign;
        // An item the block lacks gives an empty string, so the Campaign row carries all of these
        // arguments whatever was written.
        for (const auto& [argument, item] : kCampaignSources) {
            const Expr* value = itemValue(block_, item);
            QM_TRY_ASSIGN(const std::string_view name, nameOf(arena_, value));
            QM_TRY_ASSIGN(Expr* const made, string(name, value));
            campaign.push_back({argument, made});
        }
        Expr* menuMusic = nullptr;
        Expr* creditsMusic = nullptr;
        // The music comes before the Campaign row is finished because its menu and credits tracks
        // are Campaign arguments. Both pointers stay null when the block has no usable `music`
        // call.
        QM_TRY(musicRow(menuMusic, creditsMusic));
        QM_TRY(callRow("anims", "ExeAnims"));
        QM_TRY(callRow("holds", "HoldPoints"));
        // The same item serves twice: `intro = [Video(name: "a", x: 10)]` gives the Campaign row
        // intro "a" through nameOf, and here an ExeVideo row with the position.
        QM_TRY(videoRows("intro"));
        QM_TRY(videoRows("startup"));

        // A null value must not reach the row, so a track that was not named becomes an empty
        // string.
        if (menuMusic == nullptr) {
            QM_TRY_ASSIGN(menuMusic, string({}, nullptr));
        }
        if (creditsMusic == nullptr) {
            QM_TRY_ASSIGN(creditsMusic, string({}, nullptr));
        }
        const Expr* startPoint = itemValue(block_, "start_point");
        // Only a literal integer is taken as the point. A missing item or a value of another form
        // gives 0, placed on the block's line.
        const bool plainInt = startPoint != nullptr && startPoint->kind == ExprKind::Literal &&
                              startPoint->literal.value.tag == ValueTag::Int;
        QM_TRY_ASSIGN(Expr* const point, makeIntLiteral(arena_, plainInt ? startPoint->literal.value.asInt() : 0,
                                                        plainInt ? startPoint->line : block_.line));
        // The `party` argument is passed empty; the names gathered by partyText go into
        // `panel_first`.
        QM_TRY_ASSIGN(Expr* const partyValue, string({}, nullptr));
        QM_TRY_ASSIGN(Expr* const panelFirst, string(party, nullptr));
        campaign.push_back({"menu_music", menuMusic});
        campaign.push_back({"credits_music", creditsMusic});
        campaign.push_back({"point", point});
        campaign.push_back({"party", partyValue});
        campaign.push_back({"panel_first", panelFirst});
        return add("Campaign", campaign);
    }

private:
    Status add(std::string_view kind, std::span<const NamedArg> named)
    {
        // makeCall copies the arguments into the arena, which is why callers may pass a local
        // array or vector.
        QM_TRY_ASSIGN(Expr* const row, makeCall(arena_, kind, block_.line, named));
        pending_.push_back(row);
        return success();
    }

    // A made string on the line of the value it was made from, else the block's.
    Result<Expr*> string(std::string_view text, const Expr* from)
    {
        return makeStringLiteral(arena_, text, from != nullptr ? from->line : block_.line);
    }

    // The party's names, those of party_order first, each name once.
    Result<std::string_view> partyText()
    {
        const Expr* party = valueOfKind(block_, "party", ExprKind::List);
        if (party == nullptr || party->list.items.empty()) return std::string_view{};
        std::vector<const Expr*> members;
        // Members that are not paths are passed over, so the text comparisons below can read the
        // path of each one held.
        for (const Expr* member : party->list.items)
            if (member->kind == ExprKind::Path) members.push_back(member);
        std::vector<const Expr*> taken;
        // Duplicates are told apart by the whole path text, while the result shows only last
        // parts: `a::mira` and `b::mira` both stay and give "mira mira".
        const auto take = [&](const Expr* member) {
            for (const Expr* already : taken)
                if (already->path.text == member->path.text) return;
            taken.push_back(member);
        };
        // An ordered name counts only if it is also in `party`. With party [a, b, c] and
        // party_order [c, x, a], c and a are taken first, x is dropped, and the loop after this
        // adds b: "c a b".
        if (const Expr* order = valueOfKind(block_, "party_order", ExprKind::List)) {
            for (const Expr* first : order->list.items) {
                if (first->kind != ExprKind::Path) continue;
                for (const Expr* member : members)
                    if (member->path.text == first->path.text) {
                        take(first);
                        break;
                    }
            }
        }
        for (const Expr* member : members) take(member);
        std::string joined;
        for (const Expr* member : taken) text::appendSep(joined, joined.empty() ? "" : " ", singleName(member));
        return keepText(arena_, joined);
    }

    // Splits one `music` call in two: `menu` and `credits` go out through the references, and the
    // other tracks form the ExeMusic row. A call without named arguments makes no row.
    Status musicRow(Expr*& menuMusic, Expr*& creditsMusic)
    {
        const Expr* music = valueOfKind(block_, "music", ExprKind::Call);
        if (music == nullptr || music->call.named.empty()) return success();
        QM_TRY_ASSIGN(Expr* const levelUp, string({}, music));
        QM_TRY_ASSIGN(Expr* const battleEnter, string({}, music));
        // These two stand first with empty text and are replaced in place if named. With menu:
        // "m", level_up: "u", boss: "b" the row is level_up "u", battle_enter "", boss "b".
        std::vector<NamedArg> named{{"level_up", levelUp}, {"battle_enter", battleEnter}};
        for (const NamedArg& argument : music->call.named) {
            QM_TRY_ASSIGN(const std::string_view track, nameOf(arena_, argument.value));
            QM_TRY_ASSIGN(Expr* const made, string(track, argument.value));
            if (argument.name == "menu") menuMusic = made;
            else if (argument.name == "credits") creditsMusic = made;
            else putArgument(named, {argument.name, made});
        }
        return add("ExeMusic", named);
    }

    // Only the named arguments are carried over: the written call's own name gives way to `kind`,
    // and its positional arguments are left out.
    Status callRow(std::string_view item, std::string_view kind)
    {
        const Expr* call = valueOfKind(block_, item, ExprKind::Call);
        if (call == nullptr) return success();
        return add(kind, call->call.named.span());
    }

    Status videoRows(std::string_view item)
    {
        const Expr* videos = valueOfKind(block_, item, ExprKind::List);
        if (videos == nullptr) return success();
        for (const Expr* video : videos->list.items) {
            // Other entries of the list make no row and no warning.
            if (video->kind != ExprKind::Call || video->call.name != "Video") continue;
            QM_TRY_ASSIGN(Expr* const x, makeIntLiteral(arena_, 0, video->line));
            QM_TRY_ASSIGN(Expr* const y, makeIntLiteral(arena_, 0, video->line));
            QM_TRY_ASSIGN(Expr* const doubleSize, makeBoolLiteral(arena_, false, video->line));
            // The defaults go in first so that the written arguments can replace them: Video(name:
            // "a", y: 8) becomes x 0, y 8, double false, name "a".
            std::vector<NamedArg> named{{"x", x}, {"y", y}, {"double", doubleSize}};
            for (const NamedArg& argument : video->call.named) putArgument(named, argument);
            QM_TRY(add("ExeVideo", named));
        }
        return success();
    }

    std::pmr::memory_resource& arena_;
    const Block& block_;
    PendingRows& pending_;
};

} // namespace

Result<std::string_view> nameOf(std::pmr::memory_resource& arena, const Expr* value)
{
    value = throughNameArguments(value);
    // Anything but a list is answered without touching the arena.
    if (value == nullptr || value->kind != ExprKind::List) return singleName(value);
    // A list's names, nested lists joined in place, walked without recursion.
    std::string joined;
    bool first = true;
    // The vector is a stack with the next item at its back, hence the reversal. For [a, [b, c], d]
    // it holds d, [b, c], a; after a is popped, the inner list is replaced by c, b, so the names
    // come out as a b c d.
    std::vector<const Expr*> waiting(value->list.items.begin(), value->list.items.end());
    std::reverse(waiting.begin(), waiting.end());
    while (!waiting.empty()) {
        const Expr* item = throughNameArguments(waiting.back());
        waiting.pop_back();
        // An empty inner list is not opened; it goes on to singleName and counts as an empty name.
        if (item != nullptr && item->kind == ExprKind::List && !item->list.items.empty()) {
            for (auto inner = item->list.items.end(); inner != item->list.items.begin();) waiting.push_back(*--inner);
            continue;
        }
        // A flag is used instead of testing the joined text because the first name may be empty,
        // and the one after it is still given its blank.
        text::appendSep(joined, first ? "" : " ", singleName(item));
        first = false;
    }
    return keepText(arena, joined);
}

Status deriveGameRows(std::pmr::memory_resource& arena, const Block& block, PendingRows& pending)
{
    GameRows rows(arena, block, pending);
    QM_TRY(rows.itemRows());
    return rows.startRows();
}

} // namespace qm::rows
