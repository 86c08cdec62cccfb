// The writer of the save text.
#include "saves/save_escape.h"
#include "saves/save_text.h"
#include "saves/save_values.h"

#include <array>
#include <charconv>
#include <span>

namespace qm::saves {
namespace {

constexpr std::array<std::string_view, 9> kKindWords = {
    "level", "animation", "active_animation", "area", "item", "actor", "weapon", "ambient", "other"};

bool needsSecondForm(const LevelSnapshot& snapshot)
{
    for (const LevelRecord& level : snapshot.levels) {
        if (!level.subscriptions.empty()) return true;
        for (const ObjectRecord& object : level.objects) {
            if (!object.components.empty()) return true;
            for (const VarEntry& entry : object.variables) {
                switch (entry.value.tag) {
                case ValueTag::Nil:
                case ValueTag::Object:
                case ValueTag::List:
                case ValueTag::Record: return true;
                default: break;
                }
            }
        }
    }
    return false;
}

bool varsNeedEscape(std::span<const VarEntry> entries)
{
    for (const VarEntry& entry : entries)
        if (needsEscape(entry.name, RawField::Word)) return true;
    return false;
}

bool needsThirdForm(const LevelSnapshot& snapshot)
{
    for (const std::string_view text : {snapshot.current, snapshot.hero, snapshot.name})
        if (needsEscape(text, RawField::Rest)) return true;
    for (const LevelRecord& level : snapshot.levels) {
        if (needsEscape(level.name, RawField::Rest)) return true;
        for (const ObjectRecord& object : level.objects) {
            if (needsEscape(object.name, RawField::Word) || needsEscape(object.className, RawField::Word) ||
                needsEscape(object.idle, RawField::Rest) || needsEscape(object.anim, RawField::Rest) ||
                varsNeedEscape(object.variables.span()))
                return true;
            for (const ComponentRecord& component : object.components)
                if (needsEscape(component.name, RawField::Rest) || varsNeedEscape(component.variables.span()))
                    return true;
        }
        for (const AreaWalkOverride& walk : level.walkOverrides)
            if (needsEscape(walk.areaName, RawField::Tail)) return true;
        for (const SubscriptionRecord& sub : level.subscriptions)
            if (needsEscape(sub.subscriber, RawField::Word) || needsEscape(sub.method, RawField::Word)) return true;
    }
    return false;
}

bool valuesFit(const LevelSnapshot& snapshot)
{
    const auto fit = [](std::span<const VarEntry> entries) {
        for (const VarEntry& entry : entries)
            if (!depthFits(entry.value)) return false;
        return true;
    };
    for (const LevelRecord& level : snapshot.levels) {
        for (const ObjectRecord& object : level.objects) {
            if (!fit(object.variables.span())) return false;
            for (const ComponentRecord& component : object.components)
                if (!fit(component.variables.span())) return false;
        }
    }
    return true;
}

class LineWriter {
public:
    LineWriter(TextWriter& out, bool escapeRaw) : out_(out), escapeRaw_(escapeRaw) {}

    Status text(std::string_view bytes) { return out_.write(bytes); }
    Status raw(std::string_view name) { return escapeRaw_ ? writeRawEscaped(out_, name) : out_.write(name); }

    template <class Number>
    Status number(Number value)
    {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        (void)error; // 64-bit numbers fit
        return out_.write({digits, static_cast<size_t>(end - digits)});
    }

    Status flag(bool value) { return out_.write(value ? "1" : "0"); }

    Status vars(std::span<const VarEntry> entries)
    {
        for (const VarEntry& entry : entries) {
            QM_TRY(text("var "));
            QM_TRY(raw(entry.name));
            QM_TRY(text(" "));
            QM_TRY(value(entry.value));
            QM_TRY(text("\n"));
        }
        return success();
    }

    Status value(const Value& value)
    {
        switch (value.tag) {
        case ValueTag::Int:
            QM_TRY(text("i:"));
            return number(value.asInt());
        case ValueTag::Float:
            QM_TRY(text("f:"));
            return Value::formatFloat(out_, value.asFloat());
        case ValueTag::String:
            QM_TRY(text("s:"));
            return writeEscaped(out_, value.asString());
        case ValueTag::Bool:
            QM_TRY(text("b:"));
            return flag(value.asBool());
        default:
            QM_TRY(text("v:"));
            return printValue(out_, value);
        }
    }

    Status object(const ObjectRecord& object)
    {
        QM_TRY(text("obj "));
        QM_TRY(raw(object.name));
        QM_TRY(text(" "));
        QM_TRY(raw(object.className));
        QM_TRY(text(" "));
        QM_TRY(text(kindWord(object.kind)));
        QM_TRY(text(" "));
        const unsigned flags = (object.enabled ? 1u : 0u) | (object.deleted ? 2u : 0u) | (object.placed ? 4u : 0u) |
                               (object.heroFlag ? 8u : 0u) | (object.spareFlag ? 16u : 0u);
        QM_TRY(number(flags));
        QM_TRY(text(" "));
        QM_TRY(flag(object.battleGrid));
        QM_TRY(text(" "));
        QM_TRY(number(unsigned{object.state}));
        QM_TRY(text(" "));
        QM_TRY(number(object.levelPoints));
        QM_TRY(text("\n"));
        QM_TRY(vars(object.variables.span()));
        for (const ComponentRecord& component : object.components) {
            QM_TRY(text("comp "));
            QM_TRY(raw(component.name));
            QM_TRY(text("\n"));
            QM_TRY(vars(component.variables.span()));
        }
        for (const SkillEntry& skill : object.skills) {
            QM_TRY(text("skill "));
            QM_TRY(number(skill.classicId));
            QM_TRY(text(" "));
            QM_TRY(number(skill.level));
            QM_TRY(text(" "));
            QM_TRY(number(skill.practice));
            QM_TRY(text("\n"));
        }
        if (!object.anim.empty()) {
            QM_TRY(text("anim "));
            QM_TRY(flag(object.animFlag));
            QM_TRY(text(" "));
            QM_TRY(raw(object.anim));
            QM_TRY(text("\n"));
        }
        if (!object.idle.empty()) {
            QM_TRY(text("idle "));
            QM_TRY(raw(object.idle));
            QM_TRY(text("\n"));
        }
        return success();
    }

    Status level(const LevelRecord& level)
    {
        QM_TRY(text("world "));
        QM_TRY(raw(level.name));
        QM_TRY(text("\n"));
        for (const ObjectRecord& record : level.objects) QM_TRY(object(record));
        for (const AreaWalkOverride& walk : level.walkOverrides) {
            QM_TRY(text("walk "));
            QM_TRY(flag(walk.walkable));
            QM_TRY(text(" "));
            QM_TRY(number(walk.grid));
            QM_TRY(text(" "));
            QM_TRY(raw(walk.areaName));
            QM_TRY(text("\n"));
        }
        for (const SubscriptionRecord& sub : level.subscriptions) {
            QM_TRY(text("sub "));
            QM_TRY(raw(sub.subscriber));
            QM_TRY(text(" "));
            QM_TRY(raw(sub.method));
            QM_TRY(text(" "));
            QM_TRY(writeEscaped(out_, sub.event));
            QM_TRY(text("\n"));
        }
        return text("end\n");
    }

private:
    TextWriter& out_;
    bool escapeRaw_;
};

} // namespace

std::string_view kindWord(uint8_t kind) { return kind < kKindWords.size() ? kKindWords[kind] : kKindWords.back(); }

int kindFromWord(std::string_view word)
{
    for (size_t kind = 0; kind < kKindWords.size(); ++kind)
        if (kKindWords[kind] == word) return static_cast<int>(kind);
    return -1;
}

Result<int> formatDigit(const LevelSnapshot& snapshot)
{
    if (!valuesFit(snapshot)) return Error::BadSave;
    if (needsThirdForm(snapshot)) return 3;
    return needsSecondForm(snapshot) ? 2 : 1;
}

Status printSnapshot(TextWriter& out, const LevelSnapshot& snapshot)
{
    QM_TRY_ASSIGN(const int digit, formatDigit(snapshot));
    LineWriter lines(out, digit == 3);
    QM_TRY(lines.text("QMSAVE "));
    QM_TRY(lines.number(digit));
    QM_TRY(lines.text("\ncurrent "));
    QM_TRY(lines.raw(snapshot.current));
    QM_TRY(lines.text("\nhero "));
    QM_TRY(lines.raw(snapshot.hero));
    QM_TRY(lines.text("\nname "));
    QM_TRY(lines.raw(snapshot.name));
    QM_TRY(lines.text("\n"));
    for (uint32_t slot = 0; slot < kImmunityCells; ++slot) {
        if (snapshot.immunity[slot] == 0) continue;
        QM_TRY(lines.text("imm "));
        QM_TRY(lines.number(kImmunitySlotIds[slot]));
        QM_TRY(lines.text(" "));
        QM_TRY(lines.number(unsigned{snapshot.immunity[slot]}));
        QM_TRY(lines.text("\n"));
    }
    for (const LevelRecord& level : snapshot.levels) QM_TRY(lines.level(level));
    return success();
}

Result<std::string> saveText(const LevelSnapshot& snapshot)
{
    return catchOutOfMemory([&]() -> Result<std::string> {
        std::string text;
        StringWriter out(text);
        QM_TRY(printSnapshot(out, snapshot));
        return text;
    });
}

} // namespace qm::saves
