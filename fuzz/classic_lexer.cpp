// The classic lexer on arbitrary bytes: it ends at the end token or with one
// of its four errors, and every token is an in-order slice of the source.
#include "classic/classes/lexer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    qm::classic::Lexer lexer{source};
    const char* lastEnd = source.data();
    uint32_t lastLine = 1;
    for (;;) {
        const qm::Result<qm::classic::Token> token = lexer.next();
        if (!token) {
            const qm::Error error = token.error();
            if (error != qm::Error::UnexpectedChar && error != qm::Error::UnterminatedString &&
                error != qm::Error::UnterminatedComment && error != qm::Error::UnknownDirective)
                std::abort();
            if (lexer.errorLine() < 1) std::abort();
            return 0;
        }
        const char* const begin = token->text.data();
        if (begin < lastEnd || begin + token->text.size() > source.data() + size || token->line < lastLine)
            std::abort();
        if (token->kind == qm::classic::TokenKind::End) {
            if (!token->text.empty()) std::abort();
            return 0;
        }
        if (token->text.empty()) std::abort();
        lastEnd = begin + token->text.size();
        lastLine = token->line;
    }
}
