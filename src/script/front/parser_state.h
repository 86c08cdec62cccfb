// The parser record shared by the parser_*.cpp files: token operations,
// nesting guard, arena helpers and the recursive-descent productions. Only the
// parser's own files include it; everyone else calls parseModule (parser.h).
#pragma once

#include "platform/result.h"
#include "script/front/ast.h"
#include "script/front/lexer.h"
#include "script/front/parse_diagnostic.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <vector>

namespace qm {

// Sets a flag or slot for the lifetime of the guard and puts the old value
// back on every way out, failures included.
template <class T>
class Restore {
public:
    Restore(T& place, T value) : place_(place), saved_(place) { place_ = value; }
    ~Restore() { place_ = saved_; }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& place_;
    T saved_;
};

// The local names of the function being parsed, one per slot. Look-ups are
// hashed once the list grows, so a body with thousands of locals stays linear.
class LocalScope {
public:
    const std::vector<std::string_view>& names() const { return names_; }
    size_t size() const { return names_.size(); }
    // The slot of the name (exact comparison).
    std::optional<uint16_t> find(std::string_view name) const;
    // The first slot whose name equals the name in ASCII case-insensitive comparison.
    std::optional<uint16_t> findIgnoringCase(std::string_view name);
    uint16_t add(std::string_view name);

private:
    static constexpr size_t kScanLimit = 8;
    std::vector<std::string_view> names_;
    std::unordered_map<std::string_view, uint16_t> exact_;
    std::unordered_map<std::string, uint16_t> lowered_;  // built on first use
};

// Names already declared in one list (fields, parameters, methods, enum values),
// for the "declared twice" tests.
class SeenNames {
public:
    explicit SeenNames(bool ignoreCase = false) : ignoreCase_(ignoreCase) {}
    // False when an equal name was added before.
    bool add(std::string_view name);

private:
    bool ignoreCase_;
    std::unordered_set<std::string> seen_;
};

class Parser {
public:
    // Every construct that recurses counts here; past this depth the parse
    // fails instead of exhausting the stack.
    static constexpr uint32_t kMaxNesting = 256;
    static constexpr uint32_t kMaxLocals = 65535;

    Parser(std::pmr::memory_resource& arena, std::string_view source, std::string_view sourceName,
           ParseDiagnostic& diagnostic, bool foundation);

    // Scans the first token; then parseDecls(empty path, EndOfFile) reads the source.
    Status start();
    Status parseDecls(std::string_view path, TokenKind endKind);
    List<Decl> takeDecls() { return listOf(decls_); }

    // ---- tokens and diagnostics (parser_tokens.cpp)
    const Token& current() const { return current_; }
    bool at(TokenKind kind) const { return current_.kind == kind; }
    bool atWord(std::string_view word) const { return current_.isWord(word); }
    Status advance();
    Result<const Token*> peek();
    Result<Token> expect(TokenKind kind, std::string_view message);
    Result<bool> acceptWord(std::string_view word);
    Result<bool> acceptKind(TokenKind kind);
    Result<std::string_view> expectName(std::string_view what);
    Result<std::string_view> qualifiedName(std::string_view what);
    Result<DocText> expectText(std::string_view what);
    Result<std::string_view> unescape(std::string_view tokenText);
    // Fills the diagnostic with the message and the current token's line: ParseError.
    Error fail(std::string_view message);
    Error fail(std::initializer_list<std::string_view> parts);
    Error fieldTwice(std::string_view name);
    Error methodTwice(std::string_view name);

    struct Saved {
        Lexer lexer;
        Token current;
        Token peeked;
        bool hasPeek;
    };
    Saved save() const { return {lexer_, current_, peeked_, hasPeek_}; }
    void restore(const Saved& saved);

    Status enterNesting();
    struct NestingExit {
        uint32_t& depth;
        ~NestingExit() { --depth; }
    };

    // ---- arena
    template <class T>
    T* make()
    {
        return ::new (arena_.allocate(sizeof(T), alignof(T))) T();
    }
    template <class T>
    List<T> listOf(const std::vector<T>& items)
    {
        static_assert(std::is_trivially_destructible_v<T>);
        List<T> list;
        if (items.empty()) return list;
        list.items = static_cast<T*>(arena_.allocate(items.size() * sizeof(T), alignof(T)));
        std::uninitialized_copy(items.begin(), items.end(), list.items);
        list.count = static_cast<uint32_t>(items.size());
        return list;
    }
    std::string_view concat(std::initializer_list<std::string_view> parts);
    Result<names::NameId> intern(std::string_view name);
    Result<std::string_view> joinColons(std::string_view first, std::string_view second);
    std::string_view sourceName() const { return sourceName_; }
    bool foundation() const { return foundation_; }

    // ---- expressions (parser_expr.cpp)
    Result<Expr*> parseExpr();
    Status parseArgs(ExprList& positional, List<NamedArg>& named);
    Result<Expr*> parseCall(std::string_view name, uint32_t line, uint32_t start, bool isSuper);
    std::optional<uint16_t> findLocal(std::string_view name) const;
    Expr* makeExpr(ExprKind kind, uint32_t line, uint32_t start);
    void finishSpan(Expr* expr, uint32_t start) const;

    // ---- statements (parser_stmt.cpp)
    Status parseStatement(std::vector<Stmt>& out);
    Result<StmtList> parseBranch();
    Result<uint16_t> declareLocal(std::string_view name);

    // ---- fields, types and functions (parser_types.cpp)
    Result<FieldDecl> parseField(bool variable, bool typeRequired);
    Result<std::string_view> parseTypeArgs(std::string_view name);
    TypeRef* typeRef(std::string_view typeText);
    Result<FnDecl*> parseFn(ComponentDecl* owner);
    Status parseBodyInto(std::vector<Stmt>& out);
    Result<StmtList> parseBody();

    // ---- data blocks (parser_block.cpp)
    Result<Block> parseBlock();

    // ---- traits (parser_traits.cpp)
    Result<TraitDecl*> parseTrait(std::string_view modulePath);
    Result<List<std::string_view>> parseSupertraits();

private:
    // parser_expr.cpp
    Status checkHeight(const Expr* root);
    Result<Expr*> parseOr();
    Result<Expr*> parseAnd();
    Result<Expr*> parseEquality();
    Result<Expr*> parseComparison();
    Result<Expr*> parseAdditive();
    Result<Expr*> parseMultiplicative();
    Result<Expr*> parseUnary();
    Result<Expr*> parsePostfix();
    Result<Expr*> parsePrimary();
    Result<Expr*> parseName();
    Result<Expr*> parseClassicForm(uint32_t line, uint32_t start);
    Result<Expr*> parseIntegerLiteral();
    Result<Expr*> parseList();
    Result<Expr*> parseMap();
    Result<Expr*> parseObjectByName();
    Result<Expr*> parseSigil();
    Result<std::optional<Expr*>> tryTraitForm(Expr* subject, TraitQueryKind query, uint32_t line, uint32_t start);
    Expr* makeBinary(Expr* left, Expr* right, BinaryOp op, uint32_t line, uint32_t start);

    // parser_stmt.cpp
    Stmt& appendStmt(std::vector<Stmt>& out, StmtKind kind, uint32_t line, uint32_t start);
    Result<bool> parseFail(std::vector<Stmt>& out);
    Status parseAssignmentTail(std::vector<Stmt>& out, Expr* target, uint32_t line, uint32_t start);

    // parser_module.cpp
    struct DeclBuilder;
    Result<ComponentDecl*> parseComponent();
    Result<HostDecl*> parseHostOrStruct(bool isHost);
    Result<EnumDecl*> parseEnum();
    Status parseCallStatement(DeclBuilder& body);

    std::pmr::memory_resource& arena_;
    Lexer lexer_;
    std::string_view sourceName_;
    ParseDiagnostic& diagnostic_;
    bool foundation_ = false;

    Token current_;
    Token peeked_;
    bool hasPeek_ = false;
    uint32_t lastEnd_ = 0;  // position plus length of the last consumed token
    uint32_t depth_ = 0;
    uint32_t exprNesting_ = 0;

    std::vector<Decl> decls_;
    LocalScope* locals_ = nullptr;  // the function being parsed, none outside
    std::string_view modulePath_;
    std::vector<ComponentDecl*> pendingComponents_;
    std::string_view blockPath_;
    EngineMethodInfo* methodInfo_ = nullptr;
    bool inMethod_ = false;
    bool dataMode_ = false;
    bool inTrait_ = false;
    bool noBody_ = false;

public:
    uint32_t lastEnd() const { return lastEnd_; }
    uint32_t& depth() { return depth_; }
    LocalScope* locals() const { return locals_; }
    std::string_view modulePath() const { return modulePath_; }
};

} // namespace qm
