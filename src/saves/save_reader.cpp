// The reader of the save text: lines found in place with memchr, only the
// texts kept copied into the new snapshot's arena.
#include "loaders/store/safe_path.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "saves/save_escape.h"
#include "saves/save_text.h"
#include "saves/save_values.h"
#include "script/values/arena.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qm::saves {
namespace {

// Takes off the whole run at the end, so lines ending in a carriage return and a line feed read
// like plain ones; one inside the line stays.
std::string_view trimCarriageReturns(std::string_view line)
{
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The next word of a text split at runs of spaces; empty when none is left.
std::string_view nextWord(std::string_view text, size_t& position)
{
    while (position < text.size() && text[position] == ' ') ++position;
    const size_t start = position;
    while (position < text.size() && text[position] != ' ') ++position;
    // `position` is left on the space after the word, so a caller that wants the rest of the line
    // must step over it.
    return text.substr(start, position - start);
}

// A missing word reads as 0, so a line with fewer fields at its end still loads; a word that is
// there but does not parse is an error.
template <class T>
Result<T> signedOrZero(std::string_view word)
{
    if (word.empty()) return T{0};
    return numbers::parseSigned<T>(word);
}

template <class T>
Result<T> unsignedOrZero(std::string_view word)
{
    if (word.empty()) return T{0};
    return numbers::parseUnsigned<T>(word);
}

// Builds the snapshot from one call of `line` per line, then one of `finish`. Variables, skills
// and components wait in pending lists until the next line that closes their owner. After "obj",
// "var x", "comp C", "var y", "end", the object holds x and C, and C holds y.
class Reader {
public:
    Reader(LevelSnapshot& snapshot, bool escaped) : snapshot_(snapshot), arena_(snapshot.memory()), escaped_(escaped) {}

    Status line(std::string_view line)
    {
        const size_t space = line.find(' ');
        const std::string_view keyword = line.substr(0, space);
        // Only one space is taken off, so further spaces belong to the argument and a name may
        // begin with one. A line without a space has an empty argument.
        const std::string_view argument = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (keyword == "var") return varLine(argument);
        if (keyword == "current") return currentLine(argument);
        if (keyword == "hero") return assignRaw(snapshot_.hero, argument);
        if (keyword == "name") return assignRaw(snapshot_.name, argument);
        if (keyword == "imm") return immLine(argument);
        if (keyword == "world") return worldLine(argument);
        if (keyword == "walk") return walkLine(argument);
        if (keyword == "sub") return subLine(argument);
        if (keyword == "comp") return compLine(argument);
        if (keyword == "obj") return objLine(argument);
        if (keyword == "anim") return animLine(argument);
        if (keyword == "idle") return idleLine(argument);
        if (keyword == "skill") return skillLine(argument);
        if (keyword == "end") return endLine();
        // An unknown keyword is skipped and does not refuse the save.
        return success();
    }

    Status finish()
    {
        // A level still being built means its "end" line never came, as in a text that was cut
        // short.
        if (building_ || snapshot_.levels.empty()) return Error::BadSave;
        if (!snapshot_.currentLevel()) return Error::BadSave;
        return success();
    }

private:
    // A name as written: unchanged in the first two forms, unescaped in the third.
    Result<std::string_view> raw(std::string_view text)
    {
        if (escaped_) return unescape(arena_, text, true);
        return arena::copyText(arena_, text);
    }

    Status assignRaw(std::string_view& field, std::string_view argument)
    {
        QM_TRY_ASSIGN(field, raw(argument));
        return success();
    }

    // Level names reach file lookups: one safe segment, or empty.
    static Status checkLevelName(std::string_view name)
    {
        if (!name.empty() && !isSafeName(name)) return Error::BadSave;
        return success();
    }

    Status currentLine(std::string_view argument)
    {
        QM_TRY_ASSIGN(const std::string_view name, raw(argument));
        // Checked after unescaping, because an escape can bring in a byte that the written form
        // does not show.
        QM_TRY(checkLevelName(name));
        snapshot_.current = name;
        return success();
    }

    // A missing or unreadable number counts as 0 here, and a code without a slot drops the line;
    // neither refuses the save.
    Status immLine(std::string_view argument)
    {
        size_t position = 0;
        const int32_t code = numbers::parseSigned<int32_t>(nextWord(argument, position)).valueOr(0);
        const uint16_t cell = numbers::parseUnsigned<uint16_t>(nextWord(argument, position)).valueOr(0);
        if (const int slot = immunitySlotOf(code); slot >= 0) snapshot_.immunity[static_cast<size_t>(slot)] = cell;
        return success();
    }

    void clearPending()
    {
        pendingVars_ = {};
        pendingSkills_ = {};
        pendingComponents_ = {};
    }

    Status worldLine(std::string_view argument)
    {
        // Levels do not nest: the one before must have had its "end" line.
        if (building_) return Error::BadSave;
        QM_TRY_ASSIGN(const std::string_view name, raw(argument));
        QM_TRY(checkLevelName(name));
        level_ = LevelRecord{};
        level_.name = name;
        objects_.clear();
        building_ = true;
        // Drops what was read since the last level closed, since no object owns it.
        clearPending();
        return success();
    }

    Status walkLine(std::string_view argument)
    {
        // Outside a level the line has nothing to change and is ignored.
        if (!building_) return success();
        size_t position = 0;
        const Result<uint8_t> walkable = numbers::parseUnsigned<uint8_t>(nextWord(argument, position));
        const int32_t grid = numbers::parseSigned<int32_t>(nextWord(argument, position)).valueOr(0);
        while (position < argument.size() && argument[position] == ' ') ++position;
        AreaWalkOverride walk;
        // The name is the rest of the line and so may hold spaces: "walk 1 0 North Gate" gives the
        // area "North Gate" on grid 0, walkable.
        QM_TRY_ASSIGN(walk.areaName, raw(argument.substr(position)));
        walk.grid = grid;
        // A word that does not parse counts as not walkable.
        walk.walkable = walkable && *walkable != 0;
        return snapshot::append(arena_, level_.walkOverrides, walk);
    }

    Status subLine(std::string_view argument)
    {
        const size_t first = argument.find(' ');
        // Tested before `building_`, so a line without a second field refuses the save even
        // outside a level.
        if (argument.empty() || first == std::string_view::npos) return Error::BadSave;
        if (!building_) return success();
        const std::string_view rest = argument.substr(first + 1);
        // Splits at single spaces, and the event takes the rest: "sub door onOpen opened wide"
        // gives "door", "onOpen" and "opened wide".
        const size_t second = rest.find(' ');
        SubscriptionRecord sub;
        QM_TRY_ASSIGN(sub.subscriber, raw(argument.substr(0, first)));
        QM_TRY_ASSIGN(sub.method, raw(rest.substr(0, second)));
        if (second != std::string_view::npos) {
            // The event is unescaped in all three forms, and without "\s", since it ends the line
            // and its spaces split nothing.
            QM_TRY_ASSIGN(sub.event, unescape(arena_, rest.substr(second + 1)));
        }
        return snapshot::append(arena_, level_.subscriptions, sub);
    }

    // The owner of the waiting variables: the newest component of the last object or, before its
    // first one, the object itself. `objects_` must not be empty; both paths that lead here check
    // it.
    ArenaList<VarEntry>& pendingVarTarget()
    {
        if (!pendingComponents_.empty()) return pendingComponents_.back().variables;
        return objects_.back().variables;
    }

    void givePendingVars()
    {
        ArenaList<VarEntry>& target = pendingVarTarget();
        if (target.empty()) target = pendingVars_;
        // An empty list is not remembered, so one owner without variables does not lose the names
        // the next may share.
        if (!pendingVars_.empty()) alikeVars_ = pendingVars_;
        // Emptied so that the next owner does not receive the same variables again.
        pendingVars_ = {};
    }

    // Completes the last object when the next "obj" or the "end" line comes. Without an object in
    // an open level, the pending lists are just dropped.
    void attachPending()
    {
        if (building_ && !objects_.empty()) {
            givePendingVars();
            ObjectRecord& object = objects_.back();
            if (object.skills.empty()) object.skills = pendingSkills_;
            if (!pendingComponents_.empty()) object.components = pendingComponents_;
        }
        clearPending();
    }

    Status compLine(std::string_view argument)
    {
        if (!building_ || objects_.empty()) return Error::BadSave;
        // Must come before the new component is added, or the variables read so far would go to it
        // and not to their own owner.
        givePendingVars();
        ComponentRecord component;
        QM_TRY_ASSIGN(component.name, raw(argument));
        return snapshot::append(arena_, pendingComponents_, component);
    }

    Status objLine(std::string_view argument)
    {
        // Must come first, while the last entry of `objects_` is still the object that the pending
        // lists belong to.
        attachPending();
        if (!building_) return Error::BadSave;
        size_t position = 0;
        const std::string_view name = nextWord(argument, position);
        const std::string_view className = nextWord(argument, position);
        if (name.empty() || className.empty()) return Error::BadSave;
        const int kind = kindFromWord(nextWord(argument, position));
        // Fields left out at the end of the line read as 0, but one that does not parse refuses
        // the save, as does a state above the highest known.
        QM_TRY_ASSIGN(const uint8_t flags, unsignedOrZero<uint8_t>(nextWord(argument, position)));
        QM_TRY_ASSIGN(const uint8_t battleGrid, unsignedOrZero<uint8_t>(nextWord(argument, position)));
        QM_TRY_ASSIGN(const uint8_t state, unsignedOrZero<uint8_t>(nextWord(argument, position)));
        QM_TRY_ASSIGN(const int32_t levelPoints, signedOrZero<int32_t>(nextWord(argument, position)));
        if (state > kMaxActorState) return Error::BadSave;
        ObjectRecord object;
        // The words are split first and unescaped after, so in the third form "Old\sChest" is one
        // word that becomes a name with a space.
        QM_TRY_ASSIGN(object.name, raw(name));
        // Objects often come in runs of one class: the same word shares its text.
        if (!escaped_ && !objects_.empty() && objects_.back().className == className) {
            // Sharing is left to the first two forms, where the word in the line and the stored
            // text are the same bytes; with escapes they can differ.
            object.className = objects_.back().className;
        } else {
            QM_TRY_ASSIGN(object.className, raw(className));
        }
        // The class word names the file the object is made from again.
        if (!isSafePath(object.className)) return Error::BadSave;
        // An unknown kind word falls back to the general kind, so the object still loads.
        object.kind = kind < 0 ? kRecordKindOther : static_cast<uint8_t>(kind);
        // One number carries five flags: 5 is 1 + 4, enabled and placed. Higher bits are ignored.
        object.enabled = (flags & 1u) != 0;
        object.deleted = (flags & 2u) != 0;
        object.placed = (flags & 4u) != 0;
        object.heroFlag = (flags & 8u) != 0;
        object.spareFlag = (flags & 16u) != 0;
        object.battleGrid = (battleGrid & 1u) != 0;
        object.state = state;
        object.levelPoints = levelPoints;
        objects_.push_back(object);
        return success();
    }

    Status varLine(std::string_view argument)
    {
        const size_t space = argument.find(' ');
        // Fewer than two bytes after the name leave no room for the type letter and its separator,
        // so the line is skipped.
        if (space == std::string_view::npos || argument.size() - space - 1 < 2) return success();
        const char type = argument[space + 1];
        // The byte between type and text is passed over unchecked: in "hp i 25" the type is i and
        // the text is "25". The text may be empty.
        const std::string_view text = argument.substr(std::min(argument.size(), space + 3));
        VarEntry entry;
        // Objects mostly hold the same names in the same order: a name equal
        // to the last list's at this position shares its text.
        const std::string_view name = argument.substr(0, space);
        // The index this entry will get, and so the place to look for its name in the earlier
        // list.
        const uint32_t position = pendingVars_.count;
        if (!escaped_ && position < alikeVars_.count && alikeVars_[position].name == name) {
            entry.name = alikeVars_[position].name;
        } else {
            QM_TRY_ASSIGN(entry.name, raw(name));
        }
        switch (type) {
        // Whatever is not exactly "0" is true, even an empty text.
        case 'b': entry.value = Value::ofBool(text != "0"); break;
        case 'f': {
            QM_TRY_ASSIGN(const float value, numbers::parseFloat(text));
            entry.value = Value::ofFloat(value);
            break;
        }
        case 'i': {
            QM_TRY_ASSIGN(const int32_t value, numbers::parseSigned<int32_t>(text));
            entry.value = Value::ofInt(value);
            break;
        }
        case 'v': {
            size_t position = 0;
            QM_TRY_ASSIGN(entry.value, parseValue(arena_, text, position));
            // The value must use up the whole text; bytes left after it refuse the save.
            if (position != text.size()) return Error::BadSave;
            break;
        }
        // All other type letters read as a string, which is unescaped in every form of the file.
        default: {
            QM_TRY_ASSIGN(const std::string_view value, unescape(arena_, text));
            entry.value = Value::ofString(value);
            break;
        }
        }
        // Objects of a level tend to hold as many variables as the one before.
        if (pendingVars_.capacity == 0) QM_TRY(snapshot::reserve(arena_, pendingVars_, varsHint_));
        QM_TRY(snapshot::append(arena_, pendingVars_, entry));
        // Ends up as the length of the list just read, and the next one reserves that much at its
        // first variable: after 9 variables room for 9, after 2 room for 4.
        varsHint_ = std::max(4u, pendingVars_.count);
        return success();
    }

    // The pointer holds only until `objects_` grows, so callers use it within one line and do not
    // keep it.
    ObjectRecord* lastObject() { return building_ && !objects_.empty() ? &objects_.back() : nullptr; }

    Status animLine(std::string_view argument)
    {
        ObjectRecord* const object = lastObject();
        const size_t space = argument.find(' ');
        if (!object || space == std::string_view::npos) return success();
        // Any first word but "0" sets the flag, and the rest of the line is the name, spaces
        // included. A line without an object or a second field is ignored.
        object->animFlag = argument.substr(0, space) != "0";
        QM_TRY_ASSIGN(object->anim, raw(argument.substr(space + 1)));
        return success();
    }

    Status idleLine(std::string_view argument)
    {
        ObjectRecord* const object = lastObject();
        if (!object) return success();
        QM_TRY_ASSIGN(object->idle, raw(argument));
        return success();
    }

    // Joins the pending list, which attachPending later gives to the object. "skill 12 3" leaves
    // the practice at 0.
    Status skillLine(std::string_view argument)
    {
        size_t position = 0;
        SkillEntry skill;
        QM_TRY_ASSIGN(skill.classicId, signedOrZero<int32_t>(nextWord(argument, position)));
        QM_TRY_ASSIGN(skill.level, signedOrZero<int32_t>(nextWord(argument, position)));
        QM_TRY_ASSIGN(skill.practice, signedOrZero<int32_t>(nextWord(argument, position)));
        return snapshot::append(arena_, pendingSkills_, skill);
    }

    Status endLine()
    {
        // The last object has no "obj" line after it to complete it, so this must happen before
        // the objects are moved into the level.
        attachPending();
        if (!building_) return Error::BadSave;
        // The level's objects gather outside the arena and move in at their
        // final count, leaving no outgrown lists behind.
        QM_TRY(snapshot::reserve(arena_, level_.objects, static_cast<uint32_t>(objects_.size())));
        for (const ObjectRecord& object : objects_) QM_TRY(snapshot::append(arena_, level_.objects, object));
        objects_.clear();
        // A level enters the snapshot only here, once complete.
        QM_TRY(snapshot::append(arena_, snapshot_.levels, level_));
        building_ = false;
        level_ = LevelRecord{};
        return success();
    }

    LevelSnapshot& snapshot_;
    // The snapshot's own memory, so the texts kept here stay valid with the snapshot after this
    // reader is gone.
    std::pmr::memory_resource& arena_;
    bool escaped_;
    // True from a "world" line to its "end" line.
    bool building_ = false;
    LevelRecord level_;
    std::vector<ObjectRecord> objects_;
    ArenaList<VarEntry> pendingVars_;
    // The last list handed over that was not empty. It carries on from level to level, which works
    // because its texts lie in the snapshot's arena.
    ArenaList<VarEntry> alikeVars_;
    uint32_t varsHint_ = 4;
    ArenaList<SkillEntry> pendingSkills_;
    ArenaList<ComponentRecord> pendingComponents_;
};

// The next line from `position` (its line feed excluded), trailing carriage
// returns removed; `position` moves past the line feed.
std::string_view nextLine(std::string_view text, size_t& position)
{
    const char* const start = text.data() + position;
    const void* const feed = std::memchr(start, '\n', text.size() - position);
    const size_t length = feed ? static_cast<size_t>(static_cast<const char*>(feed) - start) : text.size() - position;
    // A last line without a line feed moves `position` to the text's end, which stops the caller's
    // loop.
    position += feed ? length + 1 : length;
    return trimCarriageReturns(std::string_view(start, length));
}

Result<LevelSnapshot> readLines(std::string_view text, std::pmr::memory_resource& upstream,
                                std::string_view defaultHero, uint32_t& lineNumber)
{
    size_t position = 0;
    // Kept in the caller's variable, so the number is still known when an exception leaves this
    // function.
    lineNumber = 1;
    const std::string_view magic = nextLine(text, position);
    if (magic != "QMSAVE 1" && magic != "QMSAVE 2" && magic != "QMSAVE 3") return Error::BadSave;
    QM_TRY_ASSIGN(LevelSnapshot snapshot, LevelSnapshot::make(upstream));
    // Set before the lines are read, so a "hero" line replaces it and a save without one keeps it.
    QM_TRY_ASSIGN(snapshot.hero, arena::copyText(snapshot.memory(), defaultHero));
    Reader reader(snapshot, magic.back() == '3');
    while (position < text.size()) {
        // Counted before empty lines are skipped, so the number matches the line in the text.
        ++lineNumber;
        const std::string_view line = nextLine(text, position);
        if (line.empty()) continue;
        QM_TRY(reader.line(line));
    }
    ++lineNumber;
    QM_TRY(reader.finish());
    return snapshot;
}

} // namespace

Result<LevelSnapshot> readSnapshot(std::string_view text, std::pmr::memory_resource& upstream,
                                   std::string_view defaultHero, SaveReadFailure* failure)
{
    uint32_t lineNumber = 0;
    Result<LevelSnapshot> read = catchOutOfMemory([&]() -> Result<LevelSnapshot> {
        return readLines(text, upstream, defaultHero, lineNumber);
    });
    // Written only on failure; after a success the caller's struct is as it was.
    if (!read && failure) *failure = SaveReadFailure{read.error(), lineNumber};
    return read;
}

} // namespace qm::saves
