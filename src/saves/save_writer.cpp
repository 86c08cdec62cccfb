// The writer of the save text.
#include "saves/save_escape.h"
#include "saves/save_text.h"
#include "saves/save_values.h"

#include <array>
#include <charconv>
#include <cstring>
#include <span>

namespace qm::saves {
namespace {

constexpr std::array<std::string_view, 9> kKindWords = {
    "level", "animation", "active_animation", "area", "item", "actor", "weapon", "ambient", "other"};

// What the snapshot asks of the file, found in one walk: whether every value
// nests within the limit, and whether the second or third form is needed.
struct FormNeeds {
    bool fits = true;
    bool second = false;
    bool third = false;

    void raw(std::string_view text, RawField field) { third = third || needsEscape(text, field); }

    void vars(std::span<const VarEntry> entries)
    {
        for (const VarEntry& entry : entries) {
            switch (entry.value.tag) {
            case ValueTag::Nil:
            case ValueTag::Object: second = true; break;
            case ValueTag::List:
            case ValueTag::Record:
                second = true;
                fits = fits && depthFits(entry.value);
                break;
            default: break;
            }
            raw(entry.name, RawField::Word);
        }
    }

    void level(const LevelRecord& level)
    {
        raw(level.name, RawField::Rest);
        second = second || !level.subscriptions.empty();
        for (const ObjectRecord& object : level.objects) {
            raw(object.name, RawField::Word);
            raw(object.className, RawField::Word);
            raw(object.idle, RawField::Rest);
            raw(object.anim, RawField::Rest);
            vars(object.variables.span());
            second = second || !object.components.empty();
            for (const ComponentRecord& component : object.components) {
                raw(component.name, RawField::Rest);
                vars(component.variables.span());
            }
        }
        for (const AreaWalkOverride& walk : level.walkOverrides) raw(walk.areaName, RawField::Tail);
        for (const SubscriptionRecord& sub : level.subscriptions) {
            raw(sub.subscriber, RawField::Word);
            raw(sub.method, RawField::Word);
        }
    }
};

// A window of memory filled piece by piece, with no call through TextWriter
// per piece; when a piece does not fit, the window is handed to the writer
// behind it (BufferTooSmall without one).
class WindowSink final : public TextWriter {
public:
    WindowSink(std::span<char> window, TextWriter* behind)
        : start_(window.data()), at_(window.data()), end_(window.data() + window.size()), behind_(behind)
    {
    }
    Status write(std::string_view bytes) override { return put(bytes); }
    Status put(std::string_view bytes)
    {
        if (bytes.size() > static_cast<size_t>(end_ - at_)) return spill(bytes);
        if (!bytes.empty()) std::memcpy(at_, bytes.data(), bytes.size());
        at_ += bytes.size();
        return success();
    }
    // Escapes as writeEscaped, or as writeRawEscaped with `spaces`.
    Status putEscaped(std::string_view bytes, bool spaces = false)
    {
        if (needsEscape(bytes, spaces ? RawField::Word : RawField::Rest)) {
            return spaces ? writeRawEscaped(*this, bytes) : writeEscaped(*this, bytes);
        }
        return put(bytes);
    }
    // Hands what the window holds to the writer behind it.
    Status flush()
    {
        if (!behind_ || at_ == start_) return success();
        const std::string_view held(start_, static_cast<size_t>(at_ - start_));
        at_ = start_;
        return behind_->write(held);
    }
    size_t filled() const { return static_cast<size_t>(at_ - start_); }

private:
    Status spill(std::string_view bytes)
    {
        if (!behind_) return Error::BufferTooSmall;
        QM_TRY(flush());
        if (bytes.size() >= static_cast<size_t>(end_ - start_)) return behind_->write(bytes);
        return put(bytes);
    }

    char* start_;
    char* at_;
    char* end_;
    TextWriter* behind_;
};

// Counts the room a text takes at most, with no call through TextWriter per
// piece: texts that may hold escapes are given twice their length unread.
class RoomSink final : public TextWriter {
public:
    Status write(std::string_view bytes) override { return put(bytes); }
    Status put(std::string_view bytes)
    {
        count_ += bytes.size();
        return success();
    }
    Status putEscaped(std::string_view bytes, bool /*spaces*/ = false)
    {
        count_ += 2 * bytes.size();
        return success();
    }
    size_t count() const { return count_; }

private:
    size_t count_ = 0;
};

// How raw names are written: as they are, as they are while noting whether
// one would need the third form, or escaped for the third form.
enum class RawNames : uint8_t { Plain, Checked, Escaped };

template <class Sink>
class LineWriter {
public:
    LineWriter(Sink& out, RawNames names) : out_(out), names_(names) {}

    Status text(std::string_view bytes) { return out_.put(bytes); }

    Status raw(std::string_view name, RawField field)
    {
        if (names_ == RawNames::Escaped) return out_.putEscaped(name, true);
        if (names_ == RawNames::Checked && !needsThirdForm_) needsThirdForm_ = needsEscape(name, field);
        return out_.put(name);
    }

    // Whether a checked name needed the third form; whether a line or value
    // needed the second.
    bool needsThirdForm() const { return needsThirdForm_; }
    bool needsSecondForm() const { return needsSecondForm_; }

    template <class Number>
    Status number(Number value)
    {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        (void)error; // 64-bit numbers fit
        return out_.put({digits, static_cast<size_t>(end - digits)});
    }

    Status flag(bool value) { return out_.put(value ? "1" : "0"); }

    Status vars(std::span<const VarEntry> entries)
    {
        for (const VarEntry& entry : entries) {
            QM_TRY(text("var "));
            QM_TRY(raw(entry.name, RawField::Word));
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
        case ValueTag::Float: {
            QM_TRY(text("f:"));
            char digits[64];
            BufferWriter formatted(digits);
            QM_TRY(Value::formatFloat(formatted, value.asFloat()));
            return out_.put(formatted.text());
        }
        case ValueTag::String:
            QM_TRY(text("s:"));
            return out_.putEscaped(value.asString());
        case ValueTag::Bool:
            QM_TRY(text("b:"));
            return flag(value.asBool());
        default:
            needsSecondForm_ = true;
            QM_TRY(text("v:"));
            return printValue(out_, value);
        }
    }

    Status object(const ObjectRecord& object)
    {
        QM_TRY(text("obj "));
        QM_TRY(raw(object.name, RawField::Word));
        QM_TRY(text(" "));
        QM_TRY(raw(object.className, RawField::Word));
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
        needsSecondForm_ = needsSecondForm_ || !object.components.empty();
        for (const ComponentRecord& component : object.components) {
            QM_TRY(text("comp "));
            QM_TRY(raw(component.name, RawField::Rest));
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
            QM_TRY(raw(object.anim, RawField::Rest));
            QM_TRY(text("\n"));
        }
        if (!object.idle.empty()) {
            QM_TRY(text("idle "));
            QM_TRY(raw(object.idle, RawField::Rest));
            QM_TRY(text("\n"));
        }
        return success();
    }

    Status level(const LevelRecord& level)
    {
        QM_TRY(text("world "));
        QM_TRY(raw(level.name, RawField::Rest));
        QM_TRY(text("\n"));
        for (const ObjectRecord& record : level.objects) QM_TRY(object(record));
        for (const AreaWalkOverride& walk : level.walkOverrides) {
            QM_TRY(text("walk "));
            QM_TRY(flag(walk.walkable));
            QM_TRY(text(" "));
            QM_TRY(number(walk.grid));
            QM_TRY(text(" "));
            QM_TRY(raw(walk.areaName, RawField::Tail));
            QM_TRY(text("\n"));
        }
        needsSecondForm_ = needsSecondForm_ || !level.subscriptions.empty();
        for (const SubscriptionRecord& sub : level.subscriptions) {
            QM_TRY(text("sub "));
            QM_TRY(raw(sub.subscriber, RawField::Word));
            QM_TRY(text(" "));
            QM_TRY(raw(sub.method, RawField::Word));
            QM_TRY(text(" "));
            QM_TRY(out_.putEscaped(sub.event));
            QM_TRY(text("\n"));
        }
        return text("end\n");
    }

private:
    Sink& out_;
    RawNames names_;
    bool needsThirdForm_ = false;
    bool needsSecondForm_ = false;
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
    FormNeeds needs;
    for (const std::string_view text : {snapshot.current, snapshot.hero, snapshot.name}) needs.raw(text, RawField::Rest);
    for (const LevelRecord& level : snapshot.levels) {
        needs.level(level);
        if (!needs.fits) return Error::BadSave;
    }
    if (needs.third) return 3;
    return needs.second ? 2 : 1;
}

namespace {

// What printing found the snapshot needs: the second form, and with
// RawNames::Checked the third.
struct FormsFound {
    bool second = false;
    bool third = false;
};

// Prints the lines with the format digit.
template <class Sink>
Status printLines(Sink& out, const LevelSnapshot& snapshot, int digit, RawNames names, FormsFound* found = nullptr)
{
    LineWriter<Sink> lines(out, names);
    QM_TRY(lines.text("QMSAVE "));
    QM_TRY(lines.number(digit));
    QM_TRY(lines.text("\ncurrent "));
    QM_TRY(lines.raw(snapshot.current, RawField::Rest));
    QM_TRY(lines.text("\nhero "));
    QM_TRY(lines.raw(snapshot.hero, RawField::Rest));
    QM_TRY(lines.text("\nname "));
    QM_TRY(lines.raw(snapshot.name, RawField::Rest));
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
    if (found) *found = FormsFound{lines.needsSecondForm(), lines.needsThirdForm()};
    return success();
}

// The text written once into room counted first: a text grown piece by
// piece copies itself as it grows and touches about twice the memory. The
// room is exact but for texts that may hold escapes. In the first two
// forms, when a name turns out to need the third, `needsThirdForm` is set
// and the text is empty.
Result<std::string> printCounted(const LevelSnapshot& snapshot, bool thirdForm, bool& needsThirdForm)
{
    RoomSink room;
    FormsFound found;
    QM_TRY(printLines(room, snapshot, 3, thirdForm ? RawNames::Escaped : RawNames::Plain, &found));
    const int digit = thirdForm ? 3 : found.second ? 2 : 1;
    std::string text;
    Status written = success();
    text.resize_and_overwrite(room.count(), [&](char* bytes, size_t size) {
        WindowSink sink(std::span<char>(bytes, size), nullptr);
        written = printLines(sink, snapshot, digit, thirdForm ? RawNames::Escaped : RawNames::Checked, &found);
        return written ? sink.filled() : 0;
    });
    QM_TRY(written);
    needsThirdForm = found.third;
    if (needsThirdForm) text.clear();
    return text;
}

} // namespace

Status printSnapshot(TextWriter& out, const LevelSnapshot& snapshot)
{
    QM_TRY_ASSIGN(const int digit, formatDigit(snapshot));
    std::array<char, 16384> block;
    WindowSink sink(block, &out);
    QM_TRY(printLines(sink, snapshot, digit, digit == 3 ? RawNames::Escaped : RawNames::Plain));
    return sink.flush();
}

Result<std::string> saveText(const LevelSnapshot& snapshot)
{
    return catchOutOfMemory([&]() -> Result<std::string> {
        // The first two forms are counted while their names are checked;
        // the rare text that needs the third is counted again.
        bool needsThirdForm = false;
        QM_TRY_ASSIGN(std::string text, printCounted(snapshot, false, needsThirdForm));
        if (!needsThirdForm) return text;
        return printCounted(snapshot, true, needsThirdForm);
    });
}

} // namespace qm::saves
