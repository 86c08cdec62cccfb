// The script lexer on arbitrary bytes: it ends at end of file or with one of
// its three errors, and every token is an in-order slice of the source.
#include "script/front/lexer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    qm::ParseDiagnostic diagnostic;
    qm::Lexer lexer{source};
    lexer.diagnostic = &diagnostic;
    uint32_t lastEnd = 0;
    uint32_t lastLine = 1;
    for (;;) {
        const qm::Result<qm::Token> token = lexer.next();
        if (!token) {
            const qm::Error error = token.error();
            if (error != qm::Error::UnexpectedChar && error != qm::Error::UnterminatedString &&
                error != qm::Error::UnterminatedComment)
                std::abort();
            if (diagnostic.message != qm::errorName(error)) std::abort();
            return 0;
        }
        if (token->position < lastEnd || token->end() > size || token->line < lastLine) std::abort();
        if (token->text.data() != source.data() + token->position) std::abort();
        if (token->kind == qm::TokenKind::EndOfFile) {
            if (token->position != size || !token->text.empty()) std::abort();
            return 0;
        }
        if (token->text.empty()) std::abort();
        lastEnd = token->end();
        lastLine = token->line;
    }
}
