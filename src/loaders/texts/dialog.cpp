/*
 * Turns a dialog text into spoken lines whose voice file names are numbered by their place in the
 * result. readClassic fetches the archive entry and hands it to parse, which feeds a Parser one
 * raw line at a time, empty ones included. The Parser keeps one open entry: a speaker header or a
 * "-" line closes it and opens the next, and the text lines between are joined into it. The
 * edition's skip rule, looked up once at construction, can drop an entry and shift the later voice
 * numbers. finish must come last, as it closes the entry still open at the end.
 */
#include "loaders/texts/dialog.h"

#include "platform/numbers.h"
#include "platform/text.h"

namespace qm::dialog {
namespace {

constexpr std::string_view kExtension = ".dlg";
constexpr size_t kMaxVoiceStem = 64;

// The entry being read; reused from one entry to the next.
struct OpenEntry {
    // Clears the text and camera of the last entry, so that a line without "#CAM" does not inherit
    // the earlier point.
    void reset(std::string_view speaker)
    {
        label = speaker;
        text.clear();
        cameraX = cameraY = 0;
        camera = false;
    }

    // A view into the dialog text, which must outlive the parser; append copies it into the
    // result.
    std::string_view label;
    std::string text;
    int32_t cameraX = 0;
    int32_t cameraY = 0;
    bool camera = false;
};

// "x, y" after "#CAM": two signed decimals around the first comma.
std::optional<std::pair<int32_t, int32_t>> cameraPoint(std::string_view rest)
{
    rest = text::trimBlanks(rest);
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view second = rest.substr(comma + 1);
    // Anything after a second comma is dropped: "12, -5, 9" gives 12 and -5. Without one, find
    // gives npos and substr keeps the whole rest.
    second = second.substr(0, second.find(','));
    const Result<int32_t> x = numbers::parseSigned<int32_t>(text::trim(rest.substr(0, comma), " "));
    const Result<int32_t> y = numbers::parseSigned<int32_t>(text::trim(second, " "));
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

// The first matching rule wins. The pointer leads into `quirks`, which must stay alive and
// unchanged while it is used.
const DialogSkipRule* skipRuleFor(std::string_view name, uint8_t language, const DialogQuirks& quirks)
{
    for (const DialogSkipRule& rule : quirks.skipRules)
        if (rule.language == language && text::equalsIgnoreCase(name, rule.dialogName)) return &rule;
    return nullptr;
}

// Gives the code of the first row with this label, as a view into `quirks`, so the row must
// outlive its use. Labels without a row share "xx".
std::string_view speakerCode(std::string_view label, const DialogQuirks& quirks)
{
    for (const SpeakerRow& row : quirks.speakers)
        if (text::equalsIgnoreCase(label, row.label)) return {row.code.data(), row.code.size()};
    return "xx";
}

// The voice stem: the name without a final ".dlg", lower-cased, '-' as '_';
// none when it is longer than a voice name allows.
std::optional<std::string> voiceStem(std::string_view name)
{
    // The extension goes before the length test, so a 64-character name still has a stem when it
    // comes with ".dlg".
    if (text::endsWithIgnoreCase(name, kExtension)) name.remove_suffix(kExtension.size());
    if (name.size() > kMaxVoiceStem) return std::nullopt;
    std::string stem = text::toLower(name);
    for (char& c : stem)
        if (c == '-') c = '_';
    return stem;
}

// Numbers are padded to two digits and grow beyond that when needed: 7 gives "07", 123 stays
// "123". Stem "port_meet_bt", code "xx" and number 9 give "port_meet_bt_xx_09.wav".
std::string voiceName(const std::string& stem, std::string_view code, uint64_t number)
{
    std::string digits = std::to_string(number);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return text::cat(stem, '_', code, '_', digits, ".wav");
}

// The state is isOpen_ (an entry is being gathered), skipping_ (that entry will be thrown away)
// and ignoreNext_ (the next raw line is dropped unread). It serves one text only, since finish
// moves the lines out.
class Parser {
public:
    Parser(std::string_view name, uint8_t language, const DialogQuirks& quirks)
        : quirks_(quirks), rule_(skipRuleFor(name, language, quirks)), stem_(voiceStem(name))
    {
    }

    void line(std::string_view raw)
    {
        // This comes before every other test, so the dropped line may be anything, even empty or a
        // speaker header.
        if (ignoreNext_) {
            ignoreNext_ = false;
            return;
        }
        const std::string_view trimmed = text::trim(raw, " \t\r");
        // Tested on the raw line, so only an unindented "#CAM" counts. It must precede the test
        // for "#" lines, which would swallow it. A bad point leaves the entry as it was.
        if (raw.starts_with("#CAM") && isOpen_ && !skipping_) {
            if (const auto point = cameraPoint(trimmed.substr(4))) {
                open_.cameraX = point->first;
                open_.cameraY = point->second;
                open_.camera = true;
            }
            return;
        }
        if (trimmed.empty() || trimmed.starts_with('#')) return;
        // Comes before the header test, so a "DIALOG " line that ends with a colon does not open a
        // speaker.
        if (trimmed.size() >= 7 && trimmed.starts_with("DIALOG ")) return;
        // Only an unindented line can be a header; an indented one ending with a colon is spoken
        // text. raw[0] exists because the trimmed line is not empty.
        if (raw[0] != ' ' && raw[0] != '\t' && trimmed.ends_with(':')) {
            closeOpen();
            openEntry(trimmed.substr(0, trimmed.size() - 1));
            // Cleared only after closeOpen, which needs the flag to know that the old entry must
            // not be appended.
            skipping_ = false;
            return;
        }
        if (trimmed == "-") {
            separator();
            return;
        }
        // Text before the first header, or after the separator that ends a skipped entry, belongs
        // to no speaker and is dropped.
        if (isOpen_ && !skipping_) {
            if (!open_.text.empty()) open_.text.push_back(' ');
            open_.text.append(trimmed);
        }
    }

    std::vector<DialogLine> finish()
    {
        closeOpen();
        return std::move(lines_);
    }

private:
    // Ends the current entry and starts another of the same speaker. When the ended entry was a
    // skipped one, nothing is opened, and text is ignored until the next header.
    void separator()
    {
        if (!isOpen_) return;
        if (skipping_) {
            skipping_ = false;
            isOpen_ = false;
            return;
        }
        append(open_);
        openEntry(open_.label);
        // The entry just appended has index size - 1, so a rule for entry 7 fires when the size
        // becomes 8. The index is widened first so that the largest 32-bit value plus one does not
        // wrap to 0. An entry closed by a header does not come through here and starts no skip.
        if (rule_ != nullptr && lines_.size() == uint64_t{rule_->entryIndex} + 1) {
            ignoreNext_ = true;
            skipping_ = true;
        }
    }

    // The open entry joins the result unless it is being skipped.
    void closeOpen()
    {
        if (isOpen_ && !skipping_) append(open_);
        isOpen_ = false;
    }

    void openEntry(std::string_view label)
    {
        open_.reset(label);
        isOpen_ = true;
    }

    // Copies the entry into the result, even when it has no text, so an empty entry takes a voice
    // number too.
    void append(const OpenEntry& entry)
    {
        DialogLine line;
        line.label = entry.label;
        line.text = entry.text;
        line.cameraX = entry.cameraX;
        line.cameraY = entry.cameraY;
        line.camera = entry.camera;
        if (stem_) {
            const uint64_t index = lines_.size();
            // With a rule for entry 7, indexes 0 to 7 keep their numbers and index 8 becomes 09;
            // 08 is left to the dropped entry.
            const bool shifted = rule_ != nullptr && index > rule_->entryIndex;
            line.voice = voiceName(*stem_, speakerCode(line.label, quirks_), index + (shifted ? 1 : 0));
        }
        lines_.push_back(std::move(line));
    }

    const DialogQuirks& quirks_;
    // Null when no rule fits this dialog and language.
    const DialogSkipRule* rule_;
    std::optional<std::string> stem_;
    std::vector<DialogLine> lines_;
    OpenEntry open_;
    bool isOpen_ = false;
    bool skipping_ = false;
    bool ignoreNext_ = false;
};

} // namespace

std::optional<std::string> fileName(std::string_view name)
{
    // The capacity of 112 includes the extension, so the name itself may have up to 108
    // characters.
    if (name.size() + kExtension.size() > kEntryNameCapacity) return std::nullopt;
    return text::cat(name, kExtension);
}

Result<std::vector<DialogLine>> parse(std::string_view text, std::string_view name, uint8_t language,
                                      const DialogQuirks& quirks)
{
    return catchOutOfMemory([&]() -> Result<std::vector<DialogLine>> {
        Parser parser(name, language, quirks);
        size_t start = 0;
        for (;;) {
            // The piece after the last feed is passed on even when empty, because the parser's
            // one-line drop counts raw lines.
            const size_t end = text.find('\n', start);
            parser.line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        return parser.finish();
    });
}

Result<std::vector<DialogLine>> readClassic(const Archive& lang, std::string_view name, uint8_t language,
                                            const DialogQuirks& quirks)
{
    const ArchiveEntry* entry = lang.find(name);
    if (entry == nullptr) {
        // A name too long for the extension is searched only as it is.
        if (const std::optional<std::string> withExtension = fileName(name)) entry = lang.find(*withExtension);
    }
    if (entry == nullptr) return Error::NotFound;
    // The bytes need to live only until parse returns, since the result owns its strings. The name
    // passed on is the one asked for, not the one found, so a rule written with ".dlg" does not
    // fit a dialog asked for without it.
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, lang.readEntry(*entry));
    return parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, name, language, quirks);
}

} // namespace qm::dialog
