/*
 * Parses a class script into a tree by recursive descent. The parser holds one token in current_;
 * a parse method starts on the first token of its construct and ends with the token after it.
 * Control runs from file() through functions, blocks and statements into expression(), which
 * descends the operator levels to primary(). Lists grow in vectors and are then copied into the
 * arena beside the nodes, while texts stay slices of the source, which must therefore outlive the
 * tree. A syntax error ends the parse at once, with message and line in the diagnostic.
 */
#include "classic/classes/parser.h"

#include "classic/classes/lexer.h"
#include "script/values/arena.h"

#include <charconv>
#include <optional>
#include <cstring>
#include <limits>
#include <vector>

namespace qm::classic {

namespace {

// The lexer has no keyword tokens, so type words arrive as identifiers. The match is
// case-sensitive: "Int" is an ordinary name.
std::optional<DeclType> typeName(const Token& token)
{
    if (token.kind != TokenKind::Identifier) return std::nullopt;
    if (token.text == "int") return DeclType::Int;
    if (token.text == "float") return DeclType::Float;
    if (token.text == "string") return DeclType::String;
    if (token.text == "object") return DeclType::Object;
    return std::nullopt;
}

bool isWord(const Token& token, std::string_view word)
{
    return token.kind == TokenKind::Identifier && token.text == word;
}

// One object parses one text: the lexer is not rewound, so file() is good for a single call.
class Parser {
public:
    Parser(std::pmr::memory_resource& arena, std::string_view text, ScriptError& diagnostic)
        : arena_(arena), lexer_(text), diagnostic_(diagnostic)
    {
    }

    Result<const File*> file()
    {
        // Loads the first token, which the loop below expects in current_.
        QM_TRY(advance());
        std::vector<Decl> decls;
        while (current_.kind != TokenKind::End) {
            Decl decl;
            decl.line = current_.line;
            decl.start = offsetOf(current_);
            // Has to come before the fallback: statement() accepts an include line too, but would
            // make it a Statement and not a declaration of kind Include.
            if (current_.kind == TokenKind::InheritLine || current_.kind == TokenKind::IncludeLine) {
                decl.kind = current_.kind == TokenKind::InheritLine ? DeclKind::Inherit : DeclKind::Include;
                decl.argument = directiveArgument(current_.text);
                decl.directive = directiveSpan(current_, decl.argument);
                QM_TRY(advance());
            } else if (isWord(current_, "function")) {
                decl.kind = DeclKind::Function;
                QM_TRY(function(decl.function));
            } else if (typeName(current_)) {
                decl.kind = DeclKind::Variable;
                QM_TRY(varDecl(decl.var));
            } else {
                decl.kind = DeclKind::Statement;
                QM_TRY(statement(decl.statement));
            }
            // current_ is already the token after the declaration, so the end comes from the last
            // token consumed.
            decl.end = lastEnd_;
            // A directive token runs to the end of its line; the span stops at the argument and
            // leaves out trailing blanks.
            if (decl.kind == DeclKind::Inherit || decl.kind == DeclKind::Include) decl.end = decl.directive.end;
            decls.push_back(decl);
        }
        QM_TRY_ASSIGN(File* const made, arena::allocateArray<File>(arena_, 1));
        std::construct_at(made);
        QM_TRY_ASSIGN(made->decls, listOf(decls));
        // Offsets in the tree count from the start of this text, so the two belong together.
        made->source = lexer_.source();
        return made;
    }

private:
    // Works by pointer difference, so it holds only for tokens cut from this lexer's source, not
    // for a default Token.
    uint32_t offsetOf(const Token& token) const
    {
        return static_cast<uint32_t>(token.text.data() - lexer_.source().data());
    }

    DirectiveSpan directiveSpan(const Token& token, std::string_view argument) const
    {
        const uint32_t start = offsetOf(token);
        // Without an argument the span is the whole token. Otherwise it ends with the argument:
        // "#include foo.c" at offset 100 gives 100 to 114, even when a carriage return follows.
        if (argument.empty()) return {start, start + static_cast<uint32_t>(token.text.size())};
        return {start, static_cast<uint32_t>(argument.data() + argument.size() - lexer_.source().data())};
    }

    Error lexError(Error error)
    {
        if (error == Error::OutOfMemory) return error;
        diagnostic_.file = {};
        diagnostic_.message = errorName(error);
        // The line comes from the lexer, because the bad token never became current_, whose line
        // may be an earlier one.
        diagnostic_.line = lexer_.errorLine();
        return error;
    }

    Error fail(std::string_view message) { return failAt(message, current_.line); }
    Error failAt(std::string_view message, uint32_t line)
    {
        diagnostic_.file = {};
        diagnostic_.message = message;
        diagnostic_.line = line;
        return Error::ParseError;
    }

    Status advance()
    {
        // Before the first call current_ is a default Token with null text and has no offset. The
        // real End token has the same kind but a non-null text, hence the second test.
        if (current_.kind != TokenKind::End || current_.text.data())
            lastEnd_ = offsetOf(current_) + static_cast<uint32_t>(current_.text.size());
        Result<Token> token = lexer_.next();
        if (!token) return lexError(token.error());
        current_ = *token;
        return success();
    }

    Status expect(TokenKind kind, std::string_view message)
    {
        if (current_.kind != kind) return fail(message);
        return advance();
    }

    // One more level of nesting for the guard's lifetime.
    struct Nesting {
        // The destructor takes the level back on each way out, including the early returns inside
        // QM_TRY.
        explicit Nesting(uint32_t& depth) : depth_(depth) { ++depth_; }
        ~Nesting() { --depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        uint32_t& depth_;
    };
    // Call it after making the guard, so that the new level is counted. It bounds the recursion,
    // and with it the stack, for deeply nested input.
    Status checkDepth()
    {
        if (depth_ > kMaxNesting) return fail("nesting too deep");
        return success();
    }

    // Copies the items into an arena block of exactly their number, since the vector dies with its
    // method. The copy is made item by item through T's copy constructor, so T must stay cheap to
    // copy.
    template <class T>
    Result<List<T>> listOf(const std::vector<T>& items)
    {
        QM_TRY_ASSIGN(T* const storage, arena::allocateArray<T>(arena_, items.size()));
        for (size_t i = 0; i < items.size(); ++i) std::construct_at(storage + i, items[i]);
        return List<T>{storage, static_cast<uint32_t>(items.size())};
    }

    template <class T>
    Result<T*> make(const T& value)
    {
        QM_TRY_ASSIGN(T* const storage, arena::allocateArray<T>(arena_, 1));
        return std::construct_at(storage, value);
    }

    Status function(Function& out)
    {
        QM_TRY(advance());  // "function"
        if (current_.kind != TokenKind::Identifier) return fail("expected function name");
        out.name = current_.text;
        QM_TRY(advance());
        QM_TRY(expect(TokenKind::LeftParen, "expected '(' after function name"));
        std::vector<Param> params;
        if (current_.kind == TokenKind::RightParen) {
            QM_TRY(advance());
        } else {
            for (;;) {
                // Runs again after each comma, so a trailing one as in "(int a,)" fails with
                // "expected parameter type".
                const std::optional<DeclType> type = typeName(current_);
                if (!type) return fail("expected parameter type");
                QM_TRY(advance());
                if (current_.kind != TokenKind::Identifier) return fail("expected parameter name");
                Param param;
                param.name = current_.text;
                param.type = *type;
                QM_TRY_ASSIGN(param.nameId, names::intern(param.name));
                params.push_back(param);
                QM_TRY(advance());
                if (current_.kind == TokenKind::Comma) {
                    QM_TRY(advance());
                    continue;
                }
                QM_TRY(expect(TokenKind::RightParen, "expected ')' after parameters"));
                break;
            }
        }
        QM_TRY_ASSIGN(out.params, listOf(params));
        // Taken before block() consumes the "{", so the body's offset includes the brace.
        out.bodyStart = offsetOf(current_);
        QM_TRY_ASSIGN(out.body, block());
        // A semicolon after the closing brace is optional and belongs to the function; left
        // unread, it would become an empty statement of the file.
        if (current_.kind == TokenKind::Semicolon) QM_TRY(advance());
        return success();
    }

    Status varDecl(VarDecl& out)
    {
        out.line = current_.line;
        out.start = offsetOf(current_);
        // The dereference relies on the callers, which enter only when typeName() accepts the
        // current token.
        out.type = *typeName(current_);
        QM_TRY(advance());
        if (current_.kind != TokenKind::Identifier) return fail("expected variable name");
        out.name = current_.text;
        QM_TRY_ASSIGN(out.nameId, names::intern(out.name));
        out.nameIdValid = true;
        QM_TRY(advance());
        // A declaration holds one name and no initial value: "int a = 1;" and "int a, b;" both
        // fail here.
        QM_TRY(expect(TokenKind::Semicolon, "expected ';' after variable declaration"));
        out.end = lastEnd_;
        return success();
    }

    // "{" statements "}"; the current token is the "{".
    Result<List<Statement>> block()
    {
        if (current_.kind != TokenKind::LeftBrace) return fail("expected '{'");
        QM_TRY(advance());
        std::vector<Statement> statements;
        while (current_.kind != TokenKind::RightBrace) {
            // Without this test the end of the text would reach expression() and be reported as a
            // missing expression, not as a missing brace.
            if (current_.kind == TokenKind::End) return fail("unexpected end of file, expected '}'");
            Statement statement;
            // The local variable hides the method of the same name, hence "this->".
            QM_TRY(this->statement(statement));
            statements.push_back(statement);
        }
        QM_TRY(advance());
        return listOf(statements);
    }

    Status statement(Statement& out)
    {
        // Counts one level for each statement inside another, whether through a block or an if.
        const Nesting nested(depth_);
        QM_TRY(checkDepth());
        out.line = current_.line;
        out.start = offsetOf(current_);
        if (current_.kind == TokenKind::IncludeLine) {
            out.kind = StatementKind::Include;
            out.argument = directiveArgument(current_.text);
            out.directive = directiveSpan(current_, out.argument);
            QM_TRY(advance());
        } else if (current_.kind == TokenKind::LeftBrace) {
            out.kind = StatementKind::Block;
            QM_TRY_ASSIGN(out.block, block());
            // Taking the optional semicolon here lets "if (a) { b; }; else c;" keep its else;
            // otherwise the semicolon would stand between the branch and the "else".
            if (current_.kind == TokenKind::Semicolon) QM_TRY(advance());
        } else if (current_.kind == TokenKind::Semicolon) {
            out.kind = StatementKind::Empty;
            QM_TRY(advance());
        } else if (typeName(current_)) {
            out.kind = StatementKind::VarDecl;
            QM_TRY(varDecl(out.var));
        } else if (isWord(current_, "if")) {
            QM_TRY(ifStatement(out));
        } else if (isWord(current_, "return")) {
            out.kind = StatementKind::Return;
            QM_TRY(advance());
            // A bare "return;" has no expression, and expr is left alone.
            if (current_.kind != TokenKind::Semicolon) {
                QM_TRY_ASSIGN(out.expr, expression());
            }
            QM_TRY(expect(TokenKind::Semicolon, "expected ';' after return"));
        } else {
            // What no test above claimed is an expression. "function" is not tested for, so a
            // function inside a body is read as a variable name and fails at the missing
            // semicolon.
            out.kind = StatementKind::Expression;
            QM_TRY_ASSIGN(out.expr, expression());
            QM_TRY(expect(TokenKind::Semicolon, "expected ';' after expression"));
        }
        out.end = lastEnd_;
        if (out.kind == StatementKind::Include) out.end = out.directive.end;
        return success();
    }

    Status ifStatement(Statement& out)
    {
        out.kind = StatementKind::If;
        QM_TRY(advance());
        QM_TRY(expect(TokenKind::LeftParen, "expected '(' after if"));
        QM_TRY_ASSIGN(out.expr, expression());
        QM_TRY(expect(TokenKind::RightParen, "expected ')' after if condition"));
        Statement then;
        // The branch is parsed into a local and copied to the arena only when complete, because
        // the parent refers to it by pointer.
        QM_TRY(statement(then));
        QM_TRY_ASSIGN(out.thenStmt, make(then));
        // An inner if looks for "else" before its outer one does, so an else belongs to the
        // nearest if.
        if (isWord(current_, "else")) {
            QM_TRY(advance());
            Statement otherwise;
            // In an "else if" chain each further if is parsed inside the one before, so the chain
            // counts towards the nesting limit.
            QM_TRY(statement(otherwise));
            QM_TRY_ASSIGN(out.elseStmt, make(otherwise));
        }
        return success();
    }

    // Only begins a node: its end is still unset and its height provisional until the caller
    // closes it.
    Result<Node*> node(NodeKind kind, const Token& first)
    {
        Node made;
        made.kind = kind;
        made.line = first.line;
        made.start = offsetOf(first);
        made.height = 1;
        return make(made);
    }

    // Closes a node: its end, and its height, held to the nesting limit.
    Result<Node*> finish(Node* made, std::initializer_list<const Node*> children)
    {
        // Right only while the node's last token is also the last one consumed, so close a node
        // before reading on.
        made->end = lastEnd_;
        uint32_t below = 0;
        for (const Node* child : children)
            if (child && child->height > below) below = child->height;
        // A leaf gets 0 + 1 = 1; "a + b + c" gets 3, as the first sum is the left child of the
        // second.
        made->height = below + 1;
        // depth_ alone would miss long operator chains: binary() builds them in a loop, so the
        // tree grows tall without recursion. Code that walks the tree recursively, such as
        // collectNode(), depends on this limit.
        if (made->height > kMaxNesting) return failAt("nesting too deep", made->line);
        return made;
    }

    Result<Node*> expression()
    {
        const Nesting nested(depth_);
        QM_TRY(checkDepth());
        if (current_.kind == TokenKind::Identifier) {
            // A name may start an assignment or a plain expression, and only the next token tells.
            // The saved state lies just behind the name.
            const Lexer::State saved = lexer_.save();
            QM_TRY_ASSIGN(const Token following, peek());
            if (following.kind == TokenKind::Assign) {
                const Token name = current_;
                // Makes the "=" current without advance(), as peek() has already read it; the call
                // below then steps past it.
                current_ = following;
                QM_TRY(advance());  // past the "="
                QM_TRY_ASSIGN(Node* const assign, node(NodeKind::Assign, name));
                assign->text = name.text;
                QM_TRY_ASSIGN(assign->nameId, names::intern(name.text));
                // Recursing on the right side makes assignment group to the right: "a = b = 1" is
                // a = (b = 1).
                QM_TRY_ASSIGN(assign->left, expression());
                return finish(assign, {assign->left});
            }
            // Gives the peeked token back; without this the token after the name would be lost.
            lexer_.restore(saved);
        }
        return binary(0);
    }

    Result<Token> peek()
    {
        Result<Token> token = lexer_.next();
        if (!token) return lexError(token.error());
        return *token;
    }

    // The higher the level, the tighter the operator binds, up to 4 for "*" and "/".
    static std::optional<ClassicOp> binaryOperator(TokenKind kind, int level)
    {
        switch (level) {
        // "||" and "&&" share a level, unlike in C, so "a || b && c" groups as (a || b) && c.
        case 0:
            if (kind == TokenKind::OrOr) return ClassicOp::Or;
            if (kind == TokenKind::AndAnd) return ClassicOp::And;
            break;
        case 1:
            if (kind == TokenKind::Equal) return ClassicOp::Eq;
            if (kind == TokenKind::NotEqual) return ClassicOp::Ne;
            break;
        case 2:
            if (kind == TokenKind::Less) return ClassicOp::Lt;
            if (kind == TokenKind::LessEqual) return ClassicOp::Le;
            if (kind == TokenKind::Greater) return ClassicOp::Gt;
            if (kind == TokenKind::GreaterEqual) return ClassicOp::Ge;
            break;
        case 3:
            if (kind == TokenKind::Plus) return ClassicOp::Add;
            if (kind == TokenKind::Minus) return ClassicOp::Sub;
            break;
        default:
            if (kind == TokenKind::Star) return ClassicOp::Mul;
            if (kind == TokenKind::Slash) return ClassicOp::Div;
            break;
        }
        return std::nullopt;
    }

    Result<Node*> binary(int level)
    {
        const Token first = current_;
        QM_TRY_ASSIGN(Node* left, level == 4 ? unary() : binary(level + 1));
        // Looping on one level groups to the left: "8 - 3 - 2" is (8 - 3) - 2. The result so far
        // becomes the left child of the next operator.
        while (const std::optional<ClassicOp> op = binaryOperator(current_.kind, level)) {
            const Token opToken = current_;
            QM_TRY(advance());
            QM_TRY_ASSIGN(Node* const right, level == 4 ? unary() : binary(level + 1));
            QM_TRY_ASSIGN(Node* const made, node(NodeKind::Binary, first));
            // An operation reports the line of its operator, which can differ from the line of its
            // first operand.
            made->line = opToken.line;
            made->start = left->start;
            made->op = *op;
            made->left = left;
            made->right = right;
            QM_TRY_ASSIGN(left, finish(made, {left, right}));
        }
        return left;
    }

    Result<Node*> unary()
    {
        if (current_.kind != TokenKind::Not && current_.kind != TokenKind::Minus && current_.kind != TokenKind::Plus)
            return primary();
        // Needed because a run of signs such as "- - - a" recurses without passing through
        // expression().
        const Nesting nested(depth_);
        QM_TRY(checkDepth());
        const Token op = current_;
        QM_TRY(advance());
        QM_TRY_ASSIGN(Node* const operand, unary());
        // A plus sign changes nothing and leaves no node in the tree.
        if (op.kind == TokenKind::Plus) return operand;
        QM_TRY_ASSIGN(Node* const made, node(NodeKind::Unary, op));
        made->unary = op.kind == TokenKind::Not ? UnaryKind::Not : UnaryKind::Negate;
        made->left = operand;
        return finish(made, {operand});
    }

    Result<Node*> primary()
    {
        const Token token = current_;
        switch (token.kind) {
        case TokenKind::Integer: {
            int32_t value = 0;
            const char* const end = token.text.data() + token.text.size();
            const auto [stop, problem] = std::from_chars(token.text.data(), end, value);
            // The minus sign is a node of its own, so the largest literal is 2147483647, with or
            // without a sign in front. The test runs before advance(), so the error carries the
            // literal's line.
            if (problem != std::errc() || stop != end) return fail("integer literal out of range");
            QM_TRY(advance());
            QM_TRY_ASSIGN(Node* const made, node(NodeKind::Integer, token));
            made->intValue = value;
            return finish(made, {});
        }
        case TokenKind::Float: {
            // Trailing dots are dropped first, so "5." reads as 5. "1.2.3" is refused because the
            // conversion stops after "1.2", and a lone "." because nothing is left of it.
            std::string_view digits = token.text;
            while (!digits.empty() && digits.back() == '.') digits.remove_suffix(1);
            float value = 0;
            const char* const end = digits.data() + digits.size();
            const auto [stop, problem] = std::from_chars(digits.data(), end, value);
            if (digits.empty() || problem != std::errc() || stop != end) return fail("bad float literal");
            QM_TRY(advance());
            QM_TRY_ASSIGN(Node* const made, node(NodeKind::Float, token));
            made->floatValue = value;
            return finish(made, {});
        }
        case TokenKind::String: {
            QM_TRY(advance());
            QM_TRY_ASSIGN(Node* const made, node(NodeKind::String, token));
            // Cuts off both quotes. The lexer yields a String only with its closing quote, so the
            // text has at least two bytes.
            made->text = token.text.substr(1, token.text.size() - 2);
            return finish(made, {});
        }
        case TokenKind::Identifier: {
            QM_TRY(advance());
            // A parenthesis after the name is all that tells a call from a variable.
            if (current_.kind == TokenKind::LeftParen) return call(token);
            QM_TRY_ASSIGN(Node* const made, node(NodeKind::Variable, token));
            made->text = token.text;
            QM_TRY_ASSIGN(made->nameId, names::intern(token.text));
            return finish(made, {});
        }
        case TokenKind::LeftParen: {
            QM_TRY(advance());
            QM_TRY_ASSIGN(Node* const inner, expression());
            QM_TRY(expect(TokenKind::RightParen, "expected ')'"));
            // Parentheses shape the tree but get no node of their own.
            return inner;
        }
        default: return fail("expected expression");
        }
    }

    // A call; the current token is the "(" after the name.
    Result<Node*> call(const Token& name)
    {
        const Nesting nested(depth_);
        QM_TRY(checkDepth());
        QM_TRY(advance());
        std::vector<Node*> args;
        uint32_t below = 0;
        if (current_.kind != TokenKind::RightParen) {
            for (;;) {
                QM_TRY_ASSIGN(Node* const arg, expression());
                args.push_back(arg);
                // The height is gathered here because finish() takes a fixed list of children,
                // while the number of arguments varies. "f()" ends with height 1.
                if (arg->height > below) below = arg->height;
                // A comma must be followed by another argument, so "f(a,)" fails in expression().
                if (current_.kind != TokenKind::Comma) break;
                QM_TRY(advance());
            }
        }
        QM_TRY(expect(TokenKind::RightParen, "expected ')' after arguments"));
        QM_TRY_ASSIGN(Node* const made, node(NodeKind::Call, name));
        made->text = name.text;
        QM_TRY_ASSIGN(made->nameId, names::intern(name.text));
        QM_TRY_ASSIGN(made->args, listOf(args));
        made->end = lastEnd_;
        made->height = below + 1;
        if (made->height > kMaxNesting) return failAt("nesting too deep", made->line);
        return made;
    }

    std::pmr::memory_resource& arena_;
    Lexer lexer_;
    ScriptError& diagnostic_;
    Token current_;
    // The offset just past the last consumed token, from which nodes, statements and declarations
    // take their ends.
    uint32_t lastEnd_ = 0;
    // The number of Nesting guards now alive.
    uint32_t depth_ = 0;
};

} // namespace

// The lexer expects text without a NUL byte; for "ab", NUL, "cd" this returns "ab". Nothing is
// copied.
std::string_view cutAtNul(std::string_view text)
{
    const void* nul = std::memchr(text.data(), 0, text.size());
    return nul ? text.substr(0, static_cast<const char*>(nul) - text.data()) : text;
}

std::string_view directiveArgument(std::string_view line)
{
    const size_t blank = line.find_first_of(" \t");
    // The empty result is a slice at the end of the line, so its pointer still lies within the
    // source.
    if (blank == std::string_view::npos) return line.substr(line.size());
    std::string_view argument = line.substr(blank + 1);
    constexpr std::string_view trimmed = "\t\n\r ";
    const size_t first = argument.find_first_not_of(trimmed);
    if (first == std::string_view::npos) return argument.substr(argument.size());
    argument.remove_prefix(first);
    // Blanks inside the argument stay, and so do any quotes: the line "#include a b.c" with
    // trailing blanks gives "a b.c".
    return argument.substr(0, argument.find_last_not_of(trimmed) + 1);
}

Result<const File*> parseText(std::pmr::memory_resource& arena, std::string_view text, ScriptError& diagnostic)
{
    // The parser's vectors can throw bad_alloc, which becomes an OutOfMemory error here.
    return catchOutOfMemory([&]() -> Result<const File*> {
        Parser parser(arena, text, diagnostic);
        return parser.file();
    });
}

} // namespace qm::classic
