// How Console::addLine cuts a text into lines of at most 78 characters:
// plain texts in pieces of 78, help-style entries (a name, two or more
// blanks, a description from column 30 on) in two columns with the
// description wrapped at blanks within 48 characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace qm::console {

// One line of a cut text: the first `nameLength` characters of the text (the
// help entry's name), blanks up to column 30 when `column` is set, then
// `length` characters from `offset`.
struct LinePiece {
    size_t offset = 0;
    size_t length = 0;
    size_t nameLength = 0;
    bool column = false;
};

namespace detail {

// The column where a help entry's description starts, or 0 for a plain text.
constexpr size_t textColumn(std::string_view text)
{
    if (text.empty() || text[0] == ' ' || text.size() == 1) return 0;
    if (text.size() >= 31 && text[29] == ' ' && text[30] != ' ') return 30;
    const size_t pair = text.find("  ");
    if (pair == std::string_view::npos) return 0;
    const size_t column = text.find_first_not_of(' ', pair);
    if (column == std::string_view::npos || column < 30) return 0;
    return column;
}

} // namespace detail

// The longest piece a line is cut into.
inline constexpr size_t kPieceWidth = 78;

template <class Emit>
void cutLine(std::string_view text, Emit&& emit)
{
    constexpr size_t kWidth = kPieceWidth, kColumn = 30, kDescription = 48;
    static_assert(kColumn + kDescription == kWidth);
    const size_t column = detail::textColumn(text);
    if (column == 0) {
        for (size_t at = 0; at < text.size(); at += kWidth)
            emit(LinePiece{at, text.size() - at < kWidth ? text.size() - at : kWidth, 0, false});
        return;
    }
    size_t nameEnd = column;
    while (nameEnd > 0 && text[nameEnd - 1] == ' ') --nameEnd;
    const bool nameOwnLine = nameEnd >= kColumn;
    if (nameOwnLine) emit(LinePiece{0, nameEnd, 0, false});
    bool first = !nameOwnLine;
    size_t at = column;
    while (at < text.size()) {
        size_t length = text.size() - at;
        size_t next = text.size();
        if (length > kDescription) {
            const size_t blank = text.substr(at, kDescription).rfind(' ');
            if (blank == std::string_view::npos || blank == 0) {
                length = kDescription;
                next = at + length;
            } else {
                length = blank;
                next = at + blank + 1;
            }
        }
        emit(LinePiece{at, length, first ? nameEnd : 0, true});
        first = false;
        at = next;
        while (at < text.size() && text[at] == ' ') ++at;
    }
}

} // namespace qm::console
