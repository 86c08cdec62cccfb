// Classic data that the dialog reader needs but the engine does not ship: the
// speaker table (dialog label to the two-letter code of voice file names) and
// the dialogs of one edition that skip an entry. An owner of the game supplies
// speaker rows in a small text file; without rows every speaker code is "xx".
#pragma once

#include "loaders/store/io.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct SpeakerRow {
    std::string label;          // matched with equal length, ignoring ASCII case
    std::array<char, 2> code{}; // two lower-case ASCII letters
};

// In the dialog `dialogName` (compared whole, ignoring ASCII case, ".dlg"
// included) of the edition `language`, the separator that appends entry
// `entryIndex` also drops the line after it and the entry that follows; the
// voice numbers after that entry are one higher.
struct DialogSkipRule {
    std::string dialogName;
    uint8_t language = 0;
    uint32_t entryIndex = 0;
};

struct DialogQuirks {
    std::vector<SpeakerRow> speakers;  // searched in order
    std::vector<DialogSkipRule> skipRules;

    // No speaker rows, and the one edition's skip rule the engine knows of.
    static DialogQuirks builtIn();
};

namespace quirks {

inline constexpr uint64_t kMaxFileSize = 64 * 1024;

// Lines of the quirks file; blank lines and lines starting with "#" are skipped:
//   speaker <code> <label>           e.g. "speaker ab Town Guard"
//   dialog-skip <name> <language> <entry index>
// Speaker rows are appended to the built-in (empty) table; skip rules, when the
// file has any, replace the built-in ones. Lines of the other kinds of the
// classic data file are passed over; anything else is BadSyntax.
Result<DialogQuirks> parse(std::string_view text);

// The quirks file at the path under `dir`: the built-in table when it does not
// exist; BadSyntax, StreamTooLong (over 64 KiB) or the read error otherwise.
Result<DialogQuirks> load(Io& io, DirHandle dir, std::string_view path);

} // namespace quirks
} // namespace qm
