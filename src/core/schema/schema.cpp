/*
 * Constant field tables answer two questions: what a data block may contain, and which variables
 * an object of a class has. Classes name their parent by text; lookups go from a class up to its
 * root, while variable lists are built from the root down. Lookups pass over hidden rows and
 * variable lists leave out block-only ones, so one name can have a row for each use. The expect
 * functions judge an expression's shape without evaluating it: no value means accepted, a text is
 * the message for a refusal.
 */
#include "core/schema/schema.h"

#include "platform/text.h"

#include <array>
#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>

namespace qm {
namespace {

using Judgement = std::optional<std::string_view>;

// Flags, alias and validator keep their defaults here; a row changes them with the calls chained
// after it.
constexpr SchemaField field(std::string_view name, FieldType type)
{
    SchemaField made;
    made.name = name;
    made.type = type;
    return made;
}
constexpr SchemaField intField(std::string_view name) { return field(name, FieldType::Int); }
constexpr SchemaField floatField(std::string_view name) { return field(name, FieldType::Float); }
constexpr SchemaField stringField(std::string_view name) { return field(name, FieldType::String); }
constexpr SchemaField boolField(std::string_view name) { return field(name, FieldType::Bool); }
constexpr SchemaField anyField(std::string_view name) { return field(name, FieldType::Any); }
// A field the rules loader reads from the block: never a variable, any value.
constexpr SchemaField rulesField(std::string_view name)
{
    return anyField(name).block().rules().check(schema::acceptAny);
}

// Only what a battle level adds: the level rows come from the parent class. "isCombat" is hidden,
// so it is a variable that a block lookup does not find.
constexpr std::array combatLevelFields{
    rulesField("transform"),
    intField("grid_columns"),
    intField("grid_rows"),
    floatField("grid_origin_x"),
    floatField("grid_origin_y"),
    floatField("grid_origin_z"),
    floatField("grid_rotation_radians"),
    floatField("grid_width"),
    floatField("grid_height"),
    intField("isCombat").hide(),
    intField("turn"),
    intField("enemies_killed"),
};

// The control points are hidden and so exist only as variables, while "camera", "placement",
// "entry" and "dialog" are block-only and never become variables.
constexpr std::array levelFields{
    floatField("ctrlPoint1X").hide(),
    floatField("ctrlPoint1Y").hide(),
    floatField("ctrlPoint1Z").hide(),
    floatField("ctrlPoint2X").hide(),
    floatField("ctrlPoint2Y").hide(),
    floatField("ctrlPoint2Z").hide(),
    floatField("ctrlPoint3X").hide(),
    floatField("ctrlPoint3Y").hide(),
    floatField("ctrlPoint3Z").hide(),
    intField("perspective"),
    floatField("near_plane"),
    floatField("far_plane"),
    floatField("ortho_rotation_radians"),
    floatField("eye_x"),
    floatField("eye_y"),
    floatField("eye_z"),
    floatField("target_x"),
    floatField("target_y"),
    floatField("target_z"),
    floatField("fov"),
    floatField("scale").hide(),
    floatField("actor_scale"),
    floatField("speed_scale"),
    floatField("floor_z"),
    floatField("camera_scale"),
    floatField("aspect_ratio"),
    floatField("camera_bank"),
    intField("grid").hide(),
    intField("progress"),
    intField("mode"),
    intField("shadows"),
    intField("boss"),
    rulesField("grid_floor"),
    rulesField("music"),
    anyField("camera").typed("Camera").block(),
    anyField("placement").typed("list<Place>").block(),
    stringField("entry").block().check(schema::expectPointName),
    stringField("dialog").block().ref(SigilKind::Dialog),
};

// "class" and "ammo" have two rows each: the hidden int is the variable, the block-only row is
// what a block writes. Keep both flags when changing such a pair, or the first row would answer
// for both uses. "damage_kind" takes the place of the item's "kind" through its alias.
constexpr std::array weaponFields{
    intField("class").hide(),
    anyField("class").block().check(schema::expectWeaponClass),
    intField("secondary"),
    intField("max_damage"),
    intField("min_damage"),
    intField("range"),
    intField("max_range"),
    intField("blast_radius"),
    floatField("move_penalty"),
    intField("accuracy_bonus"),
    intField("range_effect").hide(),
    intField("dist_effect").hide(),
    intField("near_effect").hide(),
    intField("long_attack"),
    intField("attackEffectDelay").hide(),
    intField("ammo").hide(),
    intField("bonus_experience"),
    intField("light_armor_pct"),
    intField("medium_armor_pct"),
    intField("heavy_armor_pct"),
    anyField("attack_zone").block().check(schema::expectWeaponClass),
    anyField("effects_from").block().check(schema::expectWeapon),
    intField("explodable").block(),
    rulesField("skill_icon"),
    rulesField("weapon_sound"),
    rulesField("flags"),
    rulesField("fx"),
    rulesField("hero_attack"),
    rulesField("class_rules"),
    rulesField("class_zone"),
    rulesField("device"),
    rulesField("flame"),
    rulesField("rocket_trail"),
    rulesField("ball"),
    rulesField("grenade"),
    rulesField("shock"),
    anyField("flash_from").block().check(schema::expectWeapon),
    anyField("launch_from").block().check(schema::expectWeapon),
    anyField("hit_from").block().check(schema::expectWeapon),
    stringField("hit_sound").block(),
    intField("damage_kind").typed("WeaponKind").aliasOf("kind"),
    stringField("ammo").block().ref(SigilKind::Item).check(schema::expectItem),
    boolField("thrown").block().check(schema::expectBool),
};

// Weapons inherit these rows too, so a field added here also appears in every weapon's variables
// unless it is block-only. "action" is split into a hidden int and a block-only name.
constexpr std::array itemFields{
    floatField("x"),
    floatField("y"),
    floatField("z"),
    floatField("angle"),
    floatField("scale"),
    rulesField("medicine"),
    intField("walk_block_radius"),
    stringField("owner"),
    stringField("icon"),
    stringField("mesh"),
    stringField("use_anim"),
    intField("approach_x"),
    intField("approach_y"),
    floatField("approach_angle"),
    intField("place").typed("ItemPlace"),
    intField("two_handed"),
    intField("kind").typed("ItemKind"),
    intField("armor"),
    intField("resist_fire"),
    intField("resist_electricity"),
    intField("resist_decoy"),
    intField("resist_energy"),
    intField("resist_freeze"),
    intField("resist_sleep"),
    intField("resist_gas"),
    intField("resist_flammable"),
    intField("hp"),
    intField("count"),
    intField("effect_time").hide(),
    intField("effect_power"),
    intField("visible"),
    intField("action").hide(),
    anyField("action").block().check(schema::expectActionName),
};

// "battle_class" is an int as a variable and a name or int in a block. The hidden resistances stay
// variables, but a lookup for "resist_fire" on a fighter finds no field, since neither actor nor
// gameobject has one.
constexpr std::array fighterFields{
    intField("battle_class").hide(),
    anyField("battle_class").block().check(schema::expectFighterClass),
    rulesField("report_icon"),
    rulesField("immunity"),
    rulesField("ai"),
    rulesField("class_ai"),
    rulesField("ai_profile"),
    rulesField("abilities"),
    rulesField("class_abilities"),
    rulesField("glow"),
    rulesField("device"),
    rulesField("strikes"),
    rulesField("strike_fx"),
    rulesField("chatter"),
    rulesField("hidden_weapons"),
    rulesField("spins"),
    rulesField("extra_wait"),
    rulesField("bonus"),
    intField("hp"),
    intField("max_hp"),
    intField("walk_range"),
    floatField("accuracy"),
    floatField("luck"),
    floatField("counter_attack"),
    intField("rage"),
    intField("max_rage"),
    intField("experience"),
    intField("level"),
    intField("calmness"),
    intField("footprint_tiles"),
    intField("movable"),
    intField("explosive"),
    stringField("blast_weapon").ref(SigilKind::Weapon),
    intField("actRot").hide(),
    intField("ai_mode").typed("AiMode"),
    intField("move_locked"),
    intField("attack_locked"),
    intField("outside_party"),
    intField("ai_threat_weight"),
    intField("ai_attack_weight"),
    intField("ai_guard_distance_weight"),
    intField("ai_opponent_distance_weight"),
    intField("armor").typed("ArmorClass"),
    intField("resist_fire").hide(),
    intField("resist_electricity").hide(),
    intField("resist_decoy").hide(),
    intField("resist_energy").hide(),
    intField("resist_freeze").hide(),
    intField("resist_sleep").hide(),
    intField("resist_gas").hide(),
    intField("explodable").block(),
};

// "tile" and "at" are ways to write a place in a block; the variables are "x", "y", "z" and
// "angle".
constexpr std::array actorFields{
    floatField("x"),
    floatField("y"),
    floatField("z"),
    floatField("angle"),
    floatField("scale"),
    floatField("turn_speed"),
    stringField("portrait"),
    stringField("mesh"),
    intField("gender").typed("Gender"),
    stringField("look").block().ref(SigilKind::Look),
    anyField("tile").block().check(schema::expectTile),
    anyField("at").block().check(schema::expectPosition),
    rulesField("report_icon"),
};

constexpr std::array activeAnimationFields{
    intField("state"),
    intField("one_shot"),
};

constexpr std::array animationFields{
    intField("pos_x"),
    intField("pos_y"),
    intField("frames_per_second"),
    intField("frame"),
    stringField("sprite"),
    stringField("depth_sprite"),
    intField("prev_frame"),
};

// The int "action" is the variable and the name row is for blocks; "action1" to "action3" are
// block-only, with no variable behind them.
constexpr std::array areaFields{
    stringField("areaName"),
    intField("isLevelSwitch"),
    intField("action").hide(),
    anyField("action").block().check(schema::expectActionName),
    intField("hint_hidden"),
    intField("examine_hidden"),
    anyField("action1").block().check(schema::expectActionName),
    anyField("action2").block().check(schema::expectActionName),
    anyField("action3").block().check(schema::expectActionName),
};

// `animation` and `model` share this list.
constexpr std::array positionOnlyFields{
    intField("x"),
};

// "classic_id" is the only variable here. Inherited rows go first, so it leads the variable list
// of each class descending from this one.
constexpr std::array gameObjectFields{
    intField("classic_id"),
    stringField("name").block().check(schema::expectText),
    stringField("examine").block().check(schema::expectText),
    stringField("same_as").block().check(schema::expectBlockPath),
    boolField("pickable").block().check(schema::expectBool),
};

// Both rows are block-only, so an obstacle's only variable is the inherited "classic_id".
constexpr std::array obstacleFields{
    anyField("tile").block().check(schema::expectTile),
    anyField("at").block().check(schema::expectPosition),
};

// With no parent and only block-only rows, a look has an empty variable list.
constexpr std::array lookFields{
    stringField("mesh").block(),
    stringField("portrait").block(),
    floatField("turn_speed").block(),
    anyField("walk").typed("list<Speed>").block(),
    anyField("idles").typed("list<Idle>").block(),
    anyField("slots").typed("list<Slot>").block(),
    anyField("not_in_place").typed("list<string>").block(),
    stringField("reference").block(),
};

// Parents are found by name, so the order of rows is free, but a chain must end: the walks stop
// only at an empty or unknown parent. A combatlevel goes to level, then to gameobject.
constexpr std::array namedClasses{
    SchemaClass{"combatlevel", "level", combatLevelFields},
    SchemaClass{"level", "gameobject", levelFields},
    SchemaClass{"weapon", "item", weaponFields},
    SchemaClass{"item", "gameobject", itemFields},
    SchemaClass{"fighter", "actor", fighterFields},
    SchemaClass{"actor", "gameobject", actorFields},
    SchemaClass{"activebitmapanimation", "bitmapanimation", activeAnimationFields},
    SchemaClass{"bitmapanimation", "gameobject", animationFields},
    SchemaClass{"activearea", "gameobject", areaFields},
    SchemaClass{"animation", "", positionOnlyFields},
    SchemaClass{"model", "", positionOnlyFields},
    SchemaClass{"gameobject", "", gameObjectFields},
};

// This class and lookClass stay outside namedClasses, so classes() and classByName do not show
// them. They are reached through blockKind::schemaClass, and indexOf must list them by hand.
constexpr SchemaClass obstacleClass{"obstacle", "gameobject", obstacleFields};
constexpr SchemaClass lookClass{"look", "", lookFields};

// Several kinds may share a class, as fighter and hero do. An empty class means the kind is known
// but its fields have no schema.
constexpr std::array blockKinds{
    BlockKind{"fighter", "fighter"},
    BlockKind{"hero", "fighter"},
    BlockKind{"item", "item"},
    BlockKind{"weapon", "weapon"},
    BlockKind{"actor", "actor"},
    BlockKind{"area", "activearea"},
    BlockKind{"anim", "bitmapanimation"},
    BlockKind{"active_anim", "activebitmapanimation"},
    BlockKind{"level", "level"},
    BlockKind{"battle", "combatlevel"},
    BlockKind{"obstacle", "obstacle"},
    BlockKind{"path", ""},
    BlockKind{"look", "look"},
    BlockKind{"scene", ""},
    BlockKind{"dialog", ""},
    BlockKind{"speaker", ""},
    BlockKind{"game", ""},
    BlockKind{"ai_profile", ""},
    BlockKind{"action", ""},
};

// The sigil must match exactly: a ~i"…" literal is no plain text, and a plain text is no item.
bool isStringLiteral(const Expr& value, SigilKind sigil)
{
    return value.kind == ExprKind::Literal && value.literal.value.isString() && value.sigil == sigil;
}

bool isBareName(const Expr& value)
{
    return value.kind == ExprKind::Path && value.path.text.find("::") == std::string_view::npos;
}

// Every element of a list expression passes `accepted`.
template <class Accepts>
bool allItems(const Expr& list, Accepts accepted)
{
    // An empty list passes, so callers check the length first. They also check the kind, since the
    // list part is read without a test.
    for (const Expr* item : list.list.items)
        if (!accepted(*item)) return false;
    return true;
}

// Expects `out` to be empty, since the parent's rows overwrite it. An own row that redefines an
// inherited one takes over its position, so in a weapon "damage_kind" stands where the item had
// "kind".
void appendVariables(const SchemaClass& cls, std::pmr::vector<SchemaField>& out)
{
    if (!cls.parentName.empty()) {
        if (const SchemaClass* parent = schema::classByName(cls.parentName)) {
            std::pmr::vector<SchemaField> inherited(out.get_allocator());
            appendVariables(*parent, inherited);
            // Room for some own rows avoids an early regrowth: 10 inherited rows reserve 10 + 5 +
            // 2 = 17.
            out.reserve(inherited.size() + inherited.size() / 2 + 2);
            out.assign(inherited.begin(), inherited.end());
        }
    }
    for (const SchemaField& own : cls.fields) {
        // Only block-only rows drop out; hidden ones remain variables.
        if (own.blockOnly) continue;
        bool replaced = false;
        for (SchemaField& entry : out) {
            // The name is compared without case, the alias by exact bytes, so an alias must be
            // spelled just as the parent's row is.
            if (text::equalsIgnoreCase(entry.name, own.name) || entry.name == own.alias) {
                entry = own;
                replaced = true;
                break;
            }
        }
        if (!replaced) out.push_back(own);
    }
}

// Null at the root and also for a parent name that no class has, so either ends a walk up the
// chain.
const SchemaClass* parentOf(const SchemaClass& cls)
{
    return cls.parentName.empty() ? nullptr : schema::classByName(cls.parentName);
}

// The first field of the name along the class chain, as findField answers.
std::optional<SchemaField> findAlongChain(const SchemaClass& cls, std::string_view name)
{
    for (const SchemaClass* current = &cls; current; current = parentOf(*current)) {
        for (const SchemaField& candidate : current->fields) {
            // Skipping instead of stopping lets a later visible row of the same name answer, as
            // with a weapon's "class".
            if (candidate.hidden) continue;
            if (text::equalsIgnoreCase(candidate.name, name)) return candidate;
            // A renamed field must not be found under its old name: "kind" on a weapon ends here
            // with none instead of reaching the item's "kind".
            if (!candidate.alias.empty() && text::equalsIgnoreCase(candidate.alias, name)) return std::nullopt;
        }
    }
    return std::nullopt;
}

// Field lookups run for every item of every block the checker sees and every
// object a level makes: each class's answers are indexed by lower-cased name
// once, the first along the chain kept (none where an alias hides a parent's
// field).
constexpr size_t kLongestIndexedName = 64;

// Together with std::equal_to<> this lets the map be searched by a string_view without making a
// std::string; both hash alike for the same text.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct FieldIndex {
    std::unordered_map<std::string, std::optional<SchemaField>, NameHash, std::equal_to<>> byName;
    // The length in bytes of the longest key. findField relies on it to keep the lowered name
    // inside its buffer.
    size_t longest = 0;
};

// Must give the same answers as findAlongChain, so a change to one rule of precedence belongs in
// both.
FieldIndex buildIndex(const SchemaClass& cls)
{
    FieldIndex index;
    const auto add = [&](std::string_view name, const std::optional<SchemaField>& answer) {
        // emplace leaves an existing entry alone, so the walk from the class towards its root
        // keeps the nearest answer.
        index.byName.emplace(text::toLower(name), answer);
        index.longest = std::max(index.longest, name.size());
    };
    for (const SchemaClass* current = &cls; current; current = parentOf(*current)) {
        for (const SchemaField& candidate : current->fields) {
            if (candidate.hidden) continue;
            add(candidate.name, candidate);
            // An alias is stored with an empty answer, which blocks the parent's field of that
            // name from being added later.
            if (!candidate.alias.empty()) add(candidate.alias, std::nullopt);
        }
    }
    return index;
}

// The index of one of the schema's own classes; none for any other class.
const FieldIndex* indexOf(const SchemaClass& cls)
{
    // The two extra places are for obstacleClass and lookClass.
    constexpr size_t kIndexed = namedClasses.size() + 2;
    struct Indexes {
        std::array<const SchemaClass*, kIndexed> classes{};
        std::array<FieldIndex, kIndexed> indexes;
    };
    // Built once, on the first lookup, and kept until the program ends, so pointers into it stay
    // valid.
    static const Indexes all = [] {
        Indexes made;
        for (size_t i = 0; i < namedClasses.size(); ++i) made.classes[i] = &namedClasses[i];
        made.classes[namedClasses.size()] = &obstacleClass;
        made.classes[namedClasses.size() + 1] = &lookClass;
        for (size_t i = 0; i < kIndexed; ++i) made.indexes[i] = buildIndex(*made.classes[i]);
        return made;
    }();
    // Classes are told apart by address, so a copy of a schema class gets no index. One with a
    // name over 64 bytes gets none either; both then go through the slower chain walk.
    for (size_t i = 0; i < kIndexed; ++i)
        if (all.classes[i] == &cls) return all.indexes[i].longest <= kLongestIndexedName ? &all.indexes[i] : nullptr;
    return nullptr;
}

} // namespace

namespace schema {

std::span<const SchemaClass> classes() { return namedClasses; }

const SchemaClass* classByName(std::string_view name)
{
    for (const SchemaClass& cls : namedClasses)
        if (text::equalsIgnoreCase(cls.name, name)) return &cls;
    return nullptr;
}

std::optional<SchemaField> findField(const SchemaClass& cls, std::string_view name)
{
    const FieldIndex* const index = indexOf(cls);
    if (!index) return findAlongChain(cls, name);
    // A name longer than every key cannot match. The test also protects the buffer below: an index
    // is handed out only when its longest key is at most 64 bytes.
    if (name.size() > index->longest) return std::nullopt;
    char lowered[kLongestIndexedName];
    // Keys were lower-cased when the index was built, so "Max_HP" is looked up as "max_hp".
    for (size_t i = 0; i < name.size(); ++i) lowered[i] = text::asciiLower(name[i]);
    const auto found = index->byName.find(std::string_view(lowered, name.size()));
    // A missing name and an alias that hides a parent's field both come out as none.
    return found == index->byName.end() ? std::nullopt : found->second;
}

// The rows are allocated from `memory`, which must outlive the returned list. Running out while
// the chain is gathered becomes an error value here instead of an exception.
Result<std::pmr::vector<SchemaField>> variableFields(const SchemaClass& cls, std::pmr::memory_resource& memory)
{
    try {
        std::pmr::vector<SchemaField> fields(&memory);
        appendVariables(cls, fields);
        return fields;
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

// A negative number is a minus applied to a literal, so the sign is undone by recursion: -5 gives
// -5 and -(-5) gives 5. A float literal gives none.
std::optional<int32_t> literalInt(const Expr& value)
{
    if (value.kind == ExprKind::Literal && value.literal.value.isInt()) return value.literal.value.asInt();
    if (value.kind != ExprKind::Unary || value.unary.op != UnaryOp::Minus) return std::nullopt;
    const std::optional<int32_t> operand = literalInt(*value.unary.operand);
    // The negation of the lowest i32 is no i32.
    if (!operand || *operand == std::numeric_limits<int32_t>::min()) return std::nullopt;
    return -*operand;
}

// Ints are accepted as well, so [1, 2.5, -90] counts as three numbers. An int beyond 24 bits may
// round: 16777217 becomes 16777216.
std::optional<float> literalFloat(const Expr& value)
{
    if (value.kind == ExprKind::Literal) {
        const Value& literal = value.literal.value;
        if (literal.isInt()) return static_cast<float>(literal.asInt());
        if (literal.isFloat()) return literal.asFloat();
        return std::nullopt;
    }
    if (value.kind != ExprKind::Unary || value.unary.op != UnaryOp::Minus) return std::nullopt;
    const std::optional<float> operand = literalFloat(*value.unary.operand);
    if (!operand) return std::nullopt;
    return -*operand;
}

// Only the form is judged: a path must hold "::", a plain text must hold '/'. Whether the block or
// object exists is not asked here.
Judgement expectBlockPath(const Expr& value)
{
    if (value.kind == ExprKind::Path && value.path.text.find("::") != std::string_view::npos) return std::nullopt;
    if (isStringLiteral(value, SigilKind::None) && value.literal.value.asString().find('/') != std::string_view::npos)
        return std::nullopt;
    return "expected a block's path (characters::c_scout) or a level's object (\"03_museum/card\")";
}

Judgement expectText(const Expr& value)
{
    if (isStringLiteral(value, SigilKind::None)) return std::nullopt;
    return "expected a text (\"\u2026\")";
}

Judgement expectPosition(const Expr& value)
{
    // The length is tested before the elements, so an empty list is refused here and not passed by
    // allItems.
    if (value.kind != ExprKind::List || value.list.items.size() != 3) return "expected [x, y, angle]";
    if (!allItems(value, [](const Expr& item) { return literalFloat(item).has_value(); }))
        return "expected [x, y, angle]: numbers";
    return std::nullopt;
}

Judgement expectTile(const Expr& value)
{
    if (value.kind != ExprKind::List || value.list.items.size() < 2 || value.list.items.size() > 3)
        return "expected [x, y] or [x, y, direction]";
    // Each element must be an int literal: [4, 7] and [4, 7, 2] pass, [4.0, 7] does not.
    if (!allItems(value, [](const Expr& item) { return literalInt(item).has_value(); }))
        return "expected [x, y] or [x, y, direction]: ints";
    return std::nullopt;
}

Judgement expectFighterClass(const Expr& value)
{
    // An int is accepted beside a name, unlike in expectWeaponClass, which takes names only.
    if (isBareName(value) || literalInt(value)) return std::nullopt;
    return "expected a fighter class's name (gunhand)";
}

Judgement expectActionName(const Expr& value)
{
    // A qualified path is refused even if its last part is an action's name.
    if (isBareName(value)) return std::nullopt;
    return "expected an action's name (Take), none or walk";
}

Judgement expectBool(const Expr& value)
{
    if (value.kind == ExprKind::Literal && value.literal.value.isBool()) return std::nullopt;
    return "expected true or false";
}

Judgement expectItem(const Expr& value)
{
    if (isStringLiteral(value, SigilKind::Item)) return std::nullopt;
    return "expected an item (~i\"\u2026\")";
}

Judgement expectWeapon(const Expr& value)
{
    // The int may be any value, even negative; only its form is checked.
    if (literalInt(value) || isStringLiteral(value, SigilKind::Weapon)) return std::nullopt;
    return "expected a weapon (~w\"\u2026\") or a classic_id";
}

Judgement expectWeaponClass(const Expr& value)
{
    if (isBareName(value)) return std::nullopt;
    return "expected a weapon class's name (pistol)";
}

// Accepts the same expressions as expectText; only the message differs.
Judgement expectPointName(const Expr& value)
{
    if (isStringLiteral(value, SigilKind::None)) return std::nullopt;
    return "expected a point's name (\"capt_start\")";
}

Judgement acceptAny(const Expr&) { return std::nullopt; }

} // namespace schema

namespace blockKind {

std::span<const BlockKind> all() { return blockKinds; }

// Kind words are compared by exact bytes, so "Fighter" finds nothing, while class and field names
// ignore case.
const BlockKind* find(std::string_view kind)
{
    for (const BlockKind& row : blockKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

// Null for an unknown kind and for one without a schema alike; a caller that must tell them apart
// asks find first, as kindField does.
const SchemaClass* schemaClass(std::string_view kind)
{
    // Asked for every block item the checker sees: each row's class is
    // looked up by name once.
    static const std::array<const SchemaClass*, blockKinds.size()> rowClasses = [] {
        std::array<const SchemaClass*, blockKinds.size()> made{};
        for (size_t i = 0; i < blockKinds.size(); ++i) {
            const std::string_view name = blockKinds[i].schemaClass;
            if (name.empty()) continue;
            // These two are tested by name first, because classByName searches only namedClasses
            // and would give null for them.
            if (name == obstacleClass.name) made[i] = &obstacleClass;
            else if (name == lookClass.name) made[i] = &lookClass;
            else made[i] = schema::classByName(name);
        }
        return made;
    }();
    // find returns a pointer into blockKinds, so its distance from the start is the row number:
    // "hero" is row 1, whose class is the fighter one. Both arrays must therefore keep the same
    // order.
    const BlockKind* row = find(kind);
    return row ? rowClasses[static_cast<size_t>(row - blockKinds.data())] : nullptr;
}

} // namespace blockKind
} // namespace qm
