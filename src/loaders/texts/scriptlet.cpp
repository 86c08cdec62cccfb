/*
 * Turns scriptlet texts into lists of commands and points. One shared splitter cuts a text into
 * lines and hands each to a line parser, which appends one record, skips an empty line or stops
 * the whole parse with an error. The public parsers wrap this so that running out of memory
 * becomes an error result. The archive reader finds the two entries by name, feeds their bytes to
 * the same parsers and requires only the command entry.
 */
#include "loaders/texts/scriptlet.h"

#include "loaders/texts/level_files_text.h"
#include "platform/text.h"

#include <optional>

namespace qm::scriptlets {
namespace {

// Carriage return is left out because the line parsers strip it with their own first trim.
constexpr std::string_view kBlanks = " \t";

// The search gives an index, so the kept length is one more: "ab; " trimmed of " ;" finds 1 and
// keeps 2 bytes. A text made up only of the given bytes comes back empty.
std::string_view trimEnd(std::string_view text, std::string_view bytes)
{
    const size_t last = text.find_last_not_of(bytes);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Splits at LF and calls visit(line, lineNumber) for every line.
template <class Visit>
Status forEachLine(std::string_view text, Visit&& visit)
{
    size_t start = 0;
    uint64_t number = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        ++number;
        // The first error from visit ends the walk and is returned, so later lines are not looked
        // at.
        QM_TRY(visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), number));
        if (end == std::string_view::npos) return success();
        start = end + 1;
    }
}

// Splits the text between the parentheses at commas. A quoted argument may hold commas and stays
// text even if it looks like a number; an unquoted one is a number when all of it parses, else
// text. For example, "a, b", 3, c with quotes around the first gives Text "a, b", Number 3 and
// Text "c".
Status parseArgs(std::string_view text, std::vector<ScriptletArg>& args)
{
    size_t at = 0;
    for (;;) {
        // Looking for a non-blank before each argument means a trailing comma adds nothing: "1,"
        // gives one argument, while "1,,2" gives three, the middle one from an empty field.
        at = text.find_first_not_of(kBlanks, at);
        if (at == std::string_view::npos) return success();
        if (text[at] == '"') {
            if (at + 1 >= text.size()) return Error::BadSyntax;
            const size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos) return Error::BadSyntax;
            args.push_back({ScriptletArgKind::Text, 0, std::string(text.substr(at + 1, close - at - 1))});
            // The comma after a closing quote is optional, so two quoted texts parted only by a
            // blank are two arguments.
            at = text.find_first_not_of(kBlanks, close + 1);
            if (at == std::string_view::npos) return success();
            if (text[at] == ',') ++at;
            continue;
        }
        // A quote counts only as the first byte of an argument; further in, it is plain text and
        // does not protect a comma.
        size_t end = text.find(',', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view field = text::trimBlanks(text.substr(at, end - at));
        if (const std::optional<float> number = levelText::parseDecimalFloat(field))
            args.push_back({ScriptletArgKind::Number, *number, {}});
        else
            args.push_back({ScriptletArgKind::Text, 0, std::string(field)});
        if (end == text.size()) return success();
        at = end + 1;
    }
}

// Adds at most one command. The steps run from the outside in: line ends, comment, trailing
// semicolons, then name and arguments.
Status parseCommandLine(std::string_view line, uint64_t number, std::vector<ScriptletCommand>& commands)
{
    line = text::trim(line, " \t\r");
    if (line.empty()) return success();
    // The first "//" ends the line wherever it stands, as quotes are not looked at until the
    // arguments are parsed.
    if (const size_t comment = line.find("//"); comment != std::string_view::npos) {
        line = trimEnd(line.substr(0, comment), kBlanks);
        if (line.empty()) return success();
    }
    // Blanks and semicolons come off in any mix, so "f(1) ; ;" becomes "f(1)" and a line of
    // semicolons alone is no command.
    line = trimEnd(line, " \t;");
    if (line.empty()) return success();

    ScriptletCommand command;
    // Line numbers past the u32 range cannot hold a command: such a file
    // would be all line feeds.
    command.line = static_cast<uint32_t>(number);
    // The name ends at the first "(" and the arguments at the last ")", so inner parentheses
    // survive: "f(a(b),2)" gives the arguments "a(b)" and 2. Without a ")" the arguments run to
    // the line's end, and text after the last ")" is ignored.
    const size_t open = line.find('(');
    if (open == std::string_view::npos) {
        command.name = text::trimBlanks(line);
    } else {
        command.name = text::trimBlanks(line.substr(0, open));
        const size_t close = line.rfind(')');
        std::string_view args;
        if (close == std::string_view::npos) args = line.substr(open + 1);
        else if (close < open) return Error::BadSyntax;
        else args = line.substr(open + 1, close - open - 1);
        QM_TRY(parseArgs(args, command.args));
    }
    // Appended only after the arguments have parsed, so a bad line never leaves a half-filled
    // command in the list.
    commands.push_back(std::move(command));
    return success();
}

Status parsePointLine(std::string_view line, std::vector<ScriptletPoint>& points)
{
    line = text::trim(line, " \t\r\n");
    if (line.empty()) return success();
    ScriptletPoint point;
    const size_t comma = line.find(',');
    // Without a comma the position is npos, and substr then takes the whole line as the name.
    point.name = line.substr(0, comma);
    float* const values[3] = {&point.x, &point.y, &point.angle};
    std::string_view rest = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    bool more = comma != std::string_view::npos;
    // Fills x, y and angle in that order and stops when the fields run out: "A,10,20" leaves the
    // angle at 0. Fields past the third are not read, so "A,1,2,3,4" ends with angle 3.
    for (float* value : values) {
        if (!more) break;
        const size_t next = rest.find(',');
        const std::string_view field = text::trim(rest.substr(0, next), " ");
        const std::optional<float> number = levelText::parseDecimalFloat(field);
        if (!number) return Error::BadSyntax;
        *value = *number;
        more = next != std::string_view::npos;
        if (more) rest = rest.substr(next + 1);
    }
    points.push_back(std::move(point));
    return success();
}

// A missing entry becomes empty bytes, which parsePoints turns into an empty list, so the caller
// needs no separate case.
Result<std::vector<uint8_t>> readOptionalEntry(const Archive& archive, const ArchiveEntry* entry)
{
    if (entry == nullptr) return std::vector<uint8_t>();
    return archive.readEntry(*entry);
}

// The view borrows the bytes, which must outlive the parse. The parsed records copy their texts
// into strings and do not depend on it afterwards.
std::string_view asText(const std::vector<uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Result<ScriptletFile> read(const Archive& other, std::string_view name)
{
    constexpr std::string_view kFolder = "scriptlets\\";
    // The 4 is the length of ".scr" and equally of ".pts", so one check covers both entries. With
    // 11 bytes of folder, a name may have up to 97.
    if (kFolder.size() + name.size() + 4 > kEntryNameCapacity) return Error::NoSpaceLeft;
    const std::string commandsName = text::cat(kFolder, name, ".scr");
    const ArchiveEntry* commandsEntry = other.find(commandsName);
    if (commandsEntry == nullptr) return Error::NotFound;
    QM_TRY_ASSIGN(const std::vector<uint8_t> commandBytes, other.readEntry(*commandsEntry));
    ScriptletFile file;
    // Commands are parsed before the points are looked up, so a syntax error in them is the one
    // reported when both are bad.
    QM_TRY_ASSIGN(file.commands, parseCommands(asText(commandBytes)));

    const std::string pointsName = text::cat(kFolder, name, ".pts");
    QM_TRY_ASSIGN(const std::vector<uint8_t> pointBytes, readOptionalEntry(other, other.find(pointsName)));
    QM_TRY_ASSIGN(file.points, parsePoints(asText(pointBytes)));
    return file;
}

} // namespace

Result<std::vector<ScriptletCommand>> parseCommands(std::string_view text)
{
    return catchOutOfMemory([&]() -> Result<std::vector<ScriptletCommand>> {
        std::vector<ScriptletCommand> commands;
        QM_TRY(forEachLine(text, [&](std::string_view line, uint64_t number) {
            return parseCommandLine(line, number, commands);
        }));
        return commands;
    });
}

Result<std::vector<ScriptletPoint>> parsePoints(std::string_view text)
{
    return catchOutOfMemory([&]() -> Result<std::vector<ScriptletPoint>> {
        std::vector<ScriptletPoint> points;
        QM_TRY(forEachLine(text, [&](std::string_view line, uint64_t) { return parsePointLine(line, points); }));
        return points;
    });
}

// The parsers already catch a failed allocation; this outer catch also covers the entry names
// built in read.
Result<ScriptletFile> readClassic(const Archive& other, std::string_view name)
{
    return catchOutOfMemory([&] { return read(other, name); });
}

} // namespace qm::scriptlets
