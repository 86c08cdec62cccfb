// A readable print of published rule tables for golden comparisons: every
// kind that holds rows, each row's key and the fields read so far.
#pragma once

#include "rules/rows/row_kinds.h"
#include "rules/rows/row_tables.h"
#include "rules/rows/row_types.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace qm::testing {

// Turns stored rows, held as raw bytes, into stable text that tests can compare. dumpRows and
// dumpTables step through a kind's rows by the size in its shape; for each row dumpKey reads the
// key parts by form and offset, and dumpFields picks the row struct by the address of the shape.
// dumpFields asks dumpStyleFields first and handles the remaining kinds itself. The order and
// spelling of the pieces are part of the expected texts, so a change here means updating those
// texts as well.
inline std::string dumpKey(const rows::RowShape& shape, const std::byte* row)
{
    std::string out;
    for (const rows::KeyPart& part : shape.key) {
        // Each part appends at least one character, so out is empty just before the first part;
        // two integer parts 0 and 3 give "0 3".
        out += out.empty() ? "" : " ";
        switch (part.form) {
        case rows::KeyForm::Reference: {
            rows::RefKey key;
            // The key is copied out of the byte storage into a real object, which avoids reading
            // it through a pointer of the wrong type. The copied name is still a view, so the text
            // it refers to must outlive this call.
            std::memcpy(&key, row + part.offset, sizeof key);
            out += "\"" + std::string(key.name) + "\"#" + std::to_string(key.id);
            break;
        }
        case rows::KeyForm::Exact: {
            std::string_view text;
            std::memcpy(&text, row + part.offset, sizeof text);
            out += "\"" + std::string(text) + "\"";
            break;
        }
        case rows::KeyForm::Int: {
            int32_t number;
            std::memcpy(&number, row + part.offset, sizeof number);
            out += std::to_string(number);
            break;
        }
        // A one-byte key prints as its number, not as a character or a name, so an effect stored
        // as 8 shows as "[8]".
        case rows::KeyForm::Byte: out += std::to_string(static_cast<int>(row[part.offset])); break;
        }
    }
    return out;
}

// Gives the shortest decimal text that reads back as the same float, independent of locale: 2
// prints as "2" and -0.5 as "-0.5". to_chars writes no terminating zero, so the string is built
// from the range up to the returned end.
inline std::string number(float value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Written without blanks, so a vector stays one unbroken value among blank-separated fields.
inline std::string vec(rows::Vec2 v) { return "(" + number(v.x) + "," + number(v.y) + ")"; }
inline std::string vec(rows::Vec3 v) { return "(" + number(v.x) + "," + number(v.y) + "," + number(v.z) + ")"; }

// Fields written name=value, blank-separated; empty texts left out.
class FieldText {
public:
    // An empty text adds nothing, so a field never set and one set to "" look the same in the
    // dump. Use add for a value that must show even when empty.
    FieldText& text(std::string_view name, std::string_view value)
    {
        if (!value.empty()) add(name, "\"" + std::string(value) + "\"");
        return *this;
    }
    // Writes the value as given, without quotes, and puts a blank before every field but the
    // first. Returning *this lets the callers chain fields in print order.
    FieldText& add(std::string_view name, const std::string& value)
    {
        out_ += (out_.empty() ? "" : " ") + std::string(name) + "=" + value;
        return *this;
    }
    // Zero is printed, unlike an empty text: an unset timer shows as "timer=0". Flags passed here
    // come out as 0 or 1.
    FieldText& num(std::string_view name, int64_t value) { return add(name, std::to_string(value)); }
    FieldText& real(std::string_view name, float value) { return add(name, number(value)); }
    std::string str() const { return out_; }

private:
    std::string out_;
};

// The base value is always written, the rest just where it differs from its neutral setting;
// infinite limits count as no limit. For example v 1, rate 0.5 and max 2 give "{1 rate 0.5 max
// 2}".
inline std::string channel(const rows::MaterialChannel& c)
{
    std::string out = "{" + number(c.v);
    if (c.rate != 0) out += " rate " + number(c.rate);
    if (c.min != -std::numeric_limits<float>::infinity()) out += " min " + number(c.min);
    if (c.max != std::numeric_limits<float>::infinity()) out += " max " + number(c.max);
    if (c.wrap != 0) out += " wrap " + number(c.wrap);
    if (c.flipAt != 0) out += " flip " + std::to_string(c.flipAt);
    // Tests whether a threshold is present, not its value, so a threshold of 0 still prints as
    // "kill 0".
    if (c.killBelow) out += " kill " + number(*c.killBelow);
    return out + "}";
}

inline std::string windowPlace(const rows::WindowPlace& w) { return vec(w.at) + vec(w.from) + vec(w.size); }

// Prints "name:d" when the value has a name and the bare number otherwise.
inline std::string tuned(const rows::TunedInt& t)
{
    return (t.name.empty() ? "" : std::string(t.name) + ":") + std::to_string(t.d);
}

// The fields of the interface, media and scene rows.
// The kind numbers of an effect-part list, "[2,10]".
inline std::string partKinds(rows::EffectParts parts)
{
    std::string out;
    for (const rows::EffectPart& part : parts)
        out += (out.empty() ? "" : ",") + std::to_string(static_cast<int>(part.kind));
    return "[" + out + "]";
}

// Returns the fields as text, or nullopt when the shape is none of those listed. That differs from
// an empty string, which means a known kind whose printed fields are all empty texts; dumpFields
// relies on the difference to decide whether to go on looking.
inline std::optional<std::string> dumpStyleFields(const rows::KindInfo& kind, const std::byte* row)
{
    using namespace rows;
    FieldText f;
    const auto* shape = kind.shape;
    // Shapes are compared by address, and that match is what makes the cast to the row struct
    // below it valid. Each branch must pair a shape with its own row type, as a wrong pair would
    // read the bytes as another layout.
    if (shape == &kUiSoundsShape) {
        const auto& r = *reinterpret_cast<const UiSoundsRow*>(row);
        f.text("select_hero", r.selectHero).text("give", r.give).text("click", r.click).text("miss", r.miss)
            .text("blood", r.blood).text("silence", r.silence);
    } else if (shape == &kUiAssetsShape) {
        const auto& r = *reinterpret_cast<const UiAssetsRow*>(row);
        f.text("panel", r.panel).text("cursor", r.cursor).text("credits", r.credits).text("system_font", r.systemFont);
    } else if (shape == &kUiEffectsShape) {
        const auto& r = *reinterpret_cast<const UiEffectsRow*>(row);
        f.text("morph_sparks", r.morphSparks).real("size", r.morphSparksSize).add("rgb", vec(r.morphSparksRgb))
            .text("grid", r.grid);
    } else if (shape == &kPanelPlaceShape) {
        const auto& r = *reinterpret_cast<const PanelPlaceRow*>(row);
        f.add("rect", "[" + number(r.rect.left) + "," + number(r.rect.top) + "," + number(r.rect.right) + "," +
                          number(r.rect.bottom) + "]")
            .text("hint", r.hint);
        // Optional parts are left out entirely when unset, so their absence differs from a part
        // holding zeros.
        if (r.pressed) f.add("pressed", std::to_string(r.pressed->frame) + "/" + number(r.pressed->dx));
        if (r.shutter) f.add("shutter", vec(*r.shutter));
    } else if (shape == &kWindowsShape) {
        const auto& r = *reinterpret_cast<const WindowsRow*>(row);
        f.add("skills", windowPlace(r.skills)).add("skills_inventory", vec(r.skillsInventory))
            .add("stats", windowPlace(r.stats)).add("stats_inventory", vec(r.statsInventory))
            .add("level_up", vec(r.levelUp));
    } else if (shape == &kMainMenuShape) {
        const auto& r = *reinterpret_cast<const MainMenuRow*>(row);
        f.text("model", r.model).text("glow", r.glow).add("start_y", tuned(r.startY)).add("h_space", tuned(r.hSpace));
    } else if (shape == &kSpeakerShape) {
        const auto& r = *reinterpret_cast<const rows::SpeakerRow*>(row);
        f.text("portrait", r.portrait).num("prefix", r.prefix);
    } else if (shape == &kExeMusicShape) {
        const auto& r = *reinterpret_cast<const ExeMusicRow*>(row);
        f.text("level_up", r.levelUp).text("battle_enter", r.battleEnter).text("victory", r.victory)
            .text("boss", r.boss).text("enemy_suffix", r.enemySuffix);
    } else if (shape == &kExeVideoShape) {
        const auto& r = *reinterpret_cast<const ExeVideoRow*>(row);
        f.num("x", r.x).num("y", r.y).num("double", r.doubleSize).num("caption", r.caption);
    } else if (shape == &kMaterialShape) {
        const auto& r = *reinterpret_cast<const MaterialRow*>(row);
        f.num("program", static_cast<int>(r.program)).num("blend", static_cast<int>(r.blend))
            .add("rgb", channel(r.rgb[0]) + channel(r.rgb[1]) + channel(r.rgb[2]))
            .add("alpha", channel(r.alpha)).add("k", channel(r.k));
    } else if (shape == &kPostChainShape) {
        const auto& r = *reinterpret_cast<const PostChainRow*>(row);
        std::string steps;
        // Steps are printed in chain order as "{program k (r,g,b)}" with nothing between them; the
        // braces mark where one ends.
        for (const PostStep& step : r.steps)
            steps += "{" + std::to_string(static_cast<int>(step.program)) + " " + number(step.k) + " " +
                     vec(step.rgb) + "}";
        f.add("steps", "[" + steps + "]");
    } else if (shape == &kExeAnimsShape) {
        const auto& r = *reinterpret_cast<const ExeAnimsRow*>(row);
        f.text("fight_look", r.fightLook).text("fight_look_two_handed", r.fightLookTwoHanded)
            .text("hide_back", r.hideBack);
    } else if (shape == &kHoldPointsShape) {
        const auto& r = *reinterpret_cast<const HoldPointsRow*>(row);
        f.text("one_hand", r.oneHand).text("two_hands", r.twoHands).text("back", r.back);
    } else if (shape == &kGridFloorShape) {
        f.real("z", reinterpret_cast<const GridFloorRow*>(row)->z);
    } else if (shape == &kTransformShape) {
        const auto& r = *reinterpret_cast<const TransformRow*>(row);
        f.text("who", r.who).text("into", r.into).text("anim", r.anim).text("idle", r.idle).text("sound", r.sound)
            .num("delay", r.delay).text("dialog", r.dialog).text("dialog_file", r.dialogFile)
            .num("dialog_delay", r.dialogDelay);
    } else if (shape == &kMidDialogShape) {
        const auto& r = *reinterpret_cast<const MidDialogRow*>(row);
        f.text("dialog", r.dialog).text("dialog_file", r.dialogFile);
    } else if (shape == &kDeviceShape) {
        const auto& r = *reinterpret_cast<const DeviceRow*>(row);
        f.text("archetype", r.archetype).text("prefix", r.prefix).num("timer", r.timer);
    } else if (shape == &kStateEffectShape) {
        const auto& r = *reinterpret_cast<const StateEffectRow*>(row);
        std::string damage;
        // The comma goes before every number but the first, so 4 and -1 become "4,-1" and an empty
        // list becomes "[]" below.
        for (const int32_t d : r.damage) damage += (damage.empty() ? "" : ",") + std::to_string(d);
        f.num("turns", r.turns).add("damage", "[" + damage + "]");
    } else if (shape == &kWeaponFxShape) {
        const auto& r = *reinterpret_cast<const WeaponFxRow*>(row);
        f.add("pre", partKinds(r.pre)).add("shot", partKinds(r.shot)).add("flash", partKinds(r.flash))
            .add("hit", partKinds(r.hit)).num("flight", r.hasFlight);
        // The launch details are printed just for rows with a flight, and the launch set is
        // reduced to its size, so differences inside its entries do not show.
        if (r.hasFlight) f.add("target", vec(r.launch.pr.target)).num("set", r.launch.set.size());
    } else if (shape == &kFighterFxShape) {
        const auto& r = *reinterpret_cast<const FighterFxRow*>(row);
        f.add("pre", partKinds(r.pre)).add("hit", partKinds(r.hit)).add("second", partKinds(r.second));
    } else if (shape == &kRepeatTrimShape) {
        f.text("anim", reinterpret_cast<const RepeatTrimRow*>(row)->anim);
    } else {
        // A new style kind needs its own branch above; without one it ends up here, and dumpFields
        // then prints no fields for it unless it handles the shape itself.
        return std::nullopt;
    }
    return f.str();
}

// A shape known neither here nor to dumpStyleFields gives an empty string, so its rows still
// appear in the dumps with their key but without fields.
inline std::string dumpFields(const rows::KindInfo& kind, const std::byte* row)
{
    using namespace rows;
    if (std::optional<std::string> style = dumpStyleFields(kind, row)) return *style;
    // Unlike FieldText::text, this quotes an empty text as well, so an empty icon prints as
    // icon="".
    const auto text = [](std::string_view s) { return "\"" + std::string(s) + "\""; };
    if (kind.shape == &kCanvasShape) {
        const auto& r = *reinterpret_cast<const CanvasRow*>(row);
        return "width=" + std::to_string(r.width) + " height=" + std::to_string(r.height);
    }
    if (kind.shape == &kDistrictMusicShape) return "track=" + text(reinterpret_cast<const DistrictMusicRow*>(row)->track);
    if (kind.shape == &kKillIconShape) return "icon=" + text(reinterpret_cast<const KillIconRow*>(row)->icon);
    if (kind.shape == &kHealBonusShape) {
        const auto& r = *reinterpret_cast<const HealBonusRow*>(row);
        return "pct=" + std::to_string(r.pct) + " hit=" + std::to_string(r.hit) + " damage=" +
               std::to_string(r.damage) + " walk=" + std::to_string(r.walk);
    }
    if (kind.shape == &kWeaponClassShape) {
        const auto& r = *reinterpret_cast<const WeaponClassRow*>(row);
        return "kind=" + std::to_string(r.kind) + " recharge=" + std::to_string(r.recharge) +
               " number=" + std::to_string(r.classicId);
    }
    if (kind.shape == &kSettingShape) {
        const auto& r = *reinterpret_cast<const SettingRow*>(row);
        // Each value present adds a leading blank, and the first one is cut off at the end: "
        // int=5 float=0.500000" becomes "int=5 float=0.500000".
        std::string out;
        if (r.intValue) out += " int=" + std::to_string(*r.intValue);
        // std::to_string writes six decimals, so 0.5 shows as 0.500000 here, while number() would
        // give 0.5.
        if (r.floatValue) out += " float=" + std::to_string(*r.floatValue);
        if (r.rgba)
            out += " rgba=" + std::to_string(r.rgba->red) + "," + std::to_string(r.rgba->green) + "," +
                   std::to_string(r.rgba->blue);
        // The empty check is needed: substr(1) on an empty string throws std::out_of_range.
        return out.empty() ? out : out.substr(1);
    }
    return {};
}

// A kind's rows, one "[key] fields" a line.
inline std::string dumpRows(const rows::KindInfo& kind, rows::RowSlice slice)
{
    std::string out;
    for (uint32_t i = 0; i < slice.count; ++i) {
        // Rows lie one after another, shape->size bytes apart. Widening i to size_t first keeps
        // the offset from wrapping at 32 bits.
        const std::byte* row = slice.items + size_t{i} * kind.shape->size;
        // The line break goes between rows and not after the last, so a single row compares equal
        // to a text without a trailing newline.
        out += (out.empty() ? "" : "\n") + ("[" + dumpKey(*kind.shape, row) + "] " + dumpFields(kind, row));
    }
    return out;
}

// Prints every kind that has rows, in the order of allKinds, as a "name:" line followed by its
// indented rows. Each line ends in a newline, unlike the output of dumpRows.
inline std::string dumpTables(const rows::RowTables& tables, const rows::RulesRecord& record)
{
    std::string out;
    for (const rows::KindInfo& kind : rows::allKinds()) {
        // Slots are numbered per group, so the group must choose between the lookup tables and the
        // style record before the slot is used as an index.
        const rows::RowSlice slice = kind.group == rows::Group::Lookup ? tables.lists[kind.slot] : record.lists[kind.slot];
        // Kinds without rows leave no heading, so a kind that holds nothing does not change the
        // text.
        if (slice.count == 0) continue;
        out += std::string(kind.name) + ":\n";
        for (uint32_t i = 0; i < slice.count; ++i) {
            const std::byte* row = slice.items + size_t{i} * kind.shape->size;
            out += "  [" + dumpKey(*kind.shape, row) + "] " + dumpFields(kind, row) + "\n";
        }
    }
    return out;
}

} // namespace qm::testing
