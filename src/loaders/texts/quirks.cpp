/*
 * Builds the dialog quirks from the owner's data file on top of the built-in ones. load checks the
 * path, reads the file and passes it to parse, where each line is split into its kind word and the
 * rest and goes to the adder for that kind. A single bad line fails the whole parse, so no partly
 * read table is returned.
 */
#include "loaders/texts/quirks.h"

#include "loaders/texts/classic_data.h"
#include "loaders/texts/kv_lines.h"
#include "loaders/texts/level_files_text.h"
#include "loaders/store/safe_path.h"
#include "platform/numbers.h"
#include "platform/text.h"

#include <optional>

namespace qm {
namespace {

constexpr std::string_view kBlanks = " \t";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The first blank-separated word of the text and the trimmed rest.
std::pair<std::string_view, std::string_view> splitWord(std::string_view text)
{
    // Expects text without leading blanks, which would give an empty word. A lone word has an
    // empty rest, which the adders refuse.
    const size_t end = text.find_first_of(kBlanks);
    if (end == std::string_view::npos) return {text, {}};
    return {text.substr(0, end), text::trimBlanks(text.substr(end))};
}

// The label is all that follows the code and may contain blanks: "AB Town Guard" gives code "ab"
// and label "Town Guard".
Status addSpeaker(std::string_view rest, DialogQuirks& quirks)
{
    const auto [code, label] = splitWord(rest);
    if (code.size() != 2 || !isLetter(code[0]) || !isLetter(code[1]) || label.empty()) return Error::BadSyntax;
    quirks.speakers.push_back({std::string(label), {text::asciiLower(code[0]), text::asciiLower(code[1])}});
    return success();
}

Status addSkipRule(std::string_view rest, std::vector<DialogSkipRule>& rules)
{
    std::string_view fields[3];
    size_t count = 0;
    levelText::forEachField(rest, kBlanks, [&](std::string_view field) {
        if (count < 3) fields[count] = field;
        // The walk goes on after the third field so that a fourth is noticed; it raises the count
        // to 4, which fails the test below.
        return ++count <= 3;
    });
    if (count != 3) return Error::BadSyntax;
    const Result<uint8_t> language = numbers::parseUnsigned<uint8_t>(fields[1]);
    const Result<uint32_t> entry = numbers::parseUnsigned<uint32_t>(fields[2]);
    if (!language || !entry) return Error::BadSyntax;
    rules.push_back({std::string(fields[0]), *language, *entry});
    return success();
}

Result<DialogQuirks> parseLines(std::string_view text)
{
    DialogQuirks quirks = DialogQuirks::builtIn();
    // Kept apart from the built-in rules, so that these are replaced only once the file proves to
    // have its own.
    std::vector<DialogSkipRule> fileRules;
    Status status;
    kv::forEachLine(text, [&](std::string_view line) {
        // The walk cannot be stopped from here, so after an error the remaining lines are passed
        // over and the first error is kept.
        if (!status || line.starts_with('#')) return;
        const auto [key, rest] = splitWord(line);
        if (key == "speaker") status = addSpeaker(rest, quirks);
        else if (key == "dialog-skip") status = addSkipRule(rest, fileRules);
        else if (!classicData::isKnownKind(key)) status = Error::BadSyntax;
    });
    QM_TRY(status);
    if (!fileRules.empty()) quirks.skipRules = std::move(fileRules);
    return quirks;
}

} // namespace

DialogQuirks DialogQuirks::builtIn()
{
    DialogQuirks quirks;
    // For language 3, the separator after entry 7 drops the next line and entry, and the following
    // one, at index 8, gets voice number 09.
    quirks.skipRules.push_back({"port_meet_bt.dlg", 3, 7});
    return quirks;
}

namespace quirks {

Result<DialogQuirks> parse(std::string_view text)
{
    return catchOutOfMemory([&] { return parseLines(text); });
}

Result<DialogQuirks> load(Io& io, DirHandle dir, std::string_view path)
{
    QM_TRY_ASSIGN(const SafePath safe, SafePath::check(path));
    Result<std::vector<uint8_t>> bytes = readWholeFile(io, dir, safe.view(), kMaxFileSize);
    if (!bytes) {
        // Only a missing file falls back to the built-in table; a file that exists but cannot be
        // read is reported.
        if (bytes.error() == Error::FileNotFound) return DialogQuirks::builtIn();
        return bytes.error();
    }
    return parse({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

} // namespace quirks
} // namespace qm
