// Token-level operations of the parser: advancing with one token of look
// ahead, the expect/accept family, names, and filling the diagnostic.
#include "script/front/parser_state.h"

#include <cstring>

namespace qm {

// Reads no token yet; start() must run before parsing. Until then current_ is an end-of-file token
// at the end of the source: for 10 bytes its position and end() are both 10. Lexer and parser
// report into the same diagnostic.
Parser::Parser(std::pmr::memory_resource& arena, std::string_view source, std::string_view sourceName,
               ParseDiagnostic& diagnostic, bool foundation)
    : arena_(arena), sourceName_(sourceName), diagnostic_(diagnostic), foundation_(foundation)
{
    lexer_.source = source;
    lexer_.diagnostic = &diagnostic;
    current_.text = std::string_view(source.data() + source.size(), 0);
    current_.position = static_cast<uint32_t>(source.size());
}

Status Parser::start()
{
    QM_TRY_ASSIGN(current_, lexer_.next());
    return success();
}

// lastEnd_ is taken before the token is replaced; statement spans and bodyEnd reach up to it, so
// blanks after the last token stay outside. A peeked token is used first, since the lexer has
// already moved past it.
Status Parser::advance()
{
    lastEnd_ = current_.end();
    if (hasPeek_) {
        current_ = peeked_;
        hasPeek_ = false;
        return success();
    }
    QM_TRY_ASSIGN(current_, lexer_.next());
    return success();
}

// Repeated calls give the same token until advance() takes it. The pointer is to peeked_, whose
// content a later peek can replace.
Result<const Token*> Parser::peek()
{
    if (!hasPeek_) {
        QM_TRY_ASSIGN(peeked_, lexer_.next());
        hasPeek_ = true;
    }
    return &peeked_;
}

// These four belong together: the lexer stands behind the peeked token, so a wrong hasPeek_ would
// skip or repeat one. lastEnd_ is not rolled back; the next advance() sets it anew.
void Parser::restore(const Saved& saved)
{
    lexer_ = saved.lexer;
    current_ = saved.current;
    peeked_ = saved.peeked;
    hasPeek_ = saved.hasPeek;
}

Result<Token> Parser::expect(TokenKind kind, std::string_view message)
{
    if (current_.kind != kind) return fail(message);
    // Copied because advance() overwrites current_.
    const Token token = current_;
    QM_TRY(advance());
    return token;
}

// False means that nothing was consumed; an error means that the token after the word could not be
// read.
Result<bool> Parser::acceptWord(std::string_view word)
{
    if (!current_.isWord(word)) return false;
    QM_TRY(advance());
    return true;
}

Result<bool> Parser::acceptKind(TokenKind kind)
{
    if (current_.kind != kind) return false;
    QM_TRY(advance());
    return true;
}

// Reserved words are refused, while grammar words outside kKeywords, such as role, live and
// default, remain usable as names.
Result<std::string_view> Parser::expectName(std::string_view what)
{
    if (current_.kind != TokenKind::Identifier || syntax::isKeyword(current_.text)) return fail({"expected ", what});
    const std::string_view name = current_.text;
    QM_TRY(advance());
    return name;
}

// Joins from the left: a::b::c takes two joins, and a plain name is returned as it is.
Result<std::string_view> Parser::qualifiedName(std::string_view what)
{
    QM_TRY_ASSIGN(std::string_view name, expectName(what));
    while (at(TokenKind::ColonColon)) {
        QM_TRY(advance());
        QM_TRY_ASSIGN(const std::string_view part, expectName(what));
        QM_TRY_ASSIGN(name, joinColons(name, part));
    }
    return name;
}

Result<DocText> Parser::expectText(std::string_view what)
{
    if (!at(TokenKind::String)) return fail({"expected the ", what, "'s text"});
    QM_TRY_ASSIGN(const std::string_view text, unescape(current_.text));
    QM_TRY(advance());
    return DocText{text, text};
}

Result<std::string_view> Parser::unescape(std::string_view tokenText)
{
    return syntax::unescape(arena_, tokenText);
}

// Takes the line of the current token, so call it before moving on. It returns the Error so that
// callers can write return fail(...) in Status and Result functions alike.
Error Parser::fail(std::string_view message)
{
    diagnostic_.text = {};
    diagnostic_.message = message;
    diagnostic_.line = current_.line;
    return Error::ParseError;
}

Error Parser::fail(std::initializer_list<std::string_view> parts)
{
    return fail(concat(parts));
}

Error Parser::fieldTwice(std::string_view name)
{
    return fail({"field ", name, " declared twice"});
}

Error Parser::methodTwice(std::string_view name)
{
    return fail({"method ", name, " defined twice"});
}

// A refused call leaves depth_ as it was, so make the NestingExit only after success.
Status Parser::enterNesting()
{
    if (depth_ >= kMaxNesting) return fail("nesting too deep");
    ++depth_;
    return success();
}

// Measures first, then makes one arena allocation without a terminating zero. The parts "list<",
// "int" and ">" need 5 + 3 + 1 = 9 bytes and land at offsets 0, 5 and 8.
std::string_view Parser::concat(std::initializer_list<std::string_view> parts)
{
    size_t length = 0;
    for (std::string_view part : parts) length += part.size();
    if (length == 0) return {};
    char* out = static_cast<char*>(arena_.allocate(length, 1));
    size_t at = 0;
    for (std::string_view part : parts) {
        if (!part.empty()) std::memcpy(out + at, part.data(), part.size());
        at += part.size();
    }
    return {out, length};
}

Result<names::NameId> Parser::intern(std::string_view name)
{
    return names::intern(name);
}

Result<std::string_view> Parser::joinColons(std::string_view first, std::string_view second)
{
    return names::joinColons(arena_, first, second);
}

} // namespace qm
