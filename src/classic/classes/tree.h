// The parse tree of one classic class script: its top-level items (directive
// lines, variable declarations, functions, loose statements), function bodies
// and expressions. It lives in the runtime's classArena, is trivially
// destructible, and its texts are slices of the file's text. The tree is never
// run: the compiler translates function bodies into the interpreter's records.
#pragma once

#include "script/front/ast_list.h"
#include "script/front/classic_ops.h"
#include "script/values/names.h"
#include "script/values/type_kind.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace qm::classic {

// A classic declared type: int 0, float 1, string 2, object 3 (the same codes as TypeKind).
using DeclType = TypeKind;

struct VarDecl {
    std::string_view name;
    uint32_t line = 0;
    names::NameId nameId = 0;
    bool nameIdValid = false;
    uint32_t start = 0;
    uint32_t end = 0;
    DeclType type = DeclType::Int;
};

struct Param {
    std::string_view name;
    names::NameId nameId = 0;
    DeclType type = DeclType::Int;
};

enum class NodeKind : uint8_t {
    Integer = 0,
    Float = 1,
    String = 2,
    Variable = 3,
    Call = 4,
    Unary = 5,
    Binary = 6,
    Assign = 7,
};

enum class UnaryKind : uint8_t { Negate = 0, Not = 1 };

struct Node {
    List<Node*> args;           // a call's arguments
    std::string_view text;      // a string literal without its quotes; a variable, call or assignment name
    Node* left = nullptr;       // a unary operand, a binary left operand, an assigned value
    Node* right = nullptr;      // a binary right operand
    names::NameId nameId = 0;   // variables, calls and assignments
    int32_t intValue = 0;
    float floatValue = 0;
    uint32_t line = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t height = 0;               // the longest path down to a leaf, counting this node
    NodeKind kind = NodeKind::Integer;
    ClassicOp op = ClassicOp::Add;     // binary nodes: add to or
    UnaryKind unary = UnaryKind::Negate;
};

enum class StatementKind : uint8_t {
    Expression = 0,
    VarDecl = 1,
    Include = 2,
    Block = 3,
    If = 4,
    Return = 5,
    Empty = 6,
};

// A source span of the directive line's "#" up to the end of its argument.
struct DirectiveSpan {
    uint32_t start = 0;
    uint32_t end = 0;
};

struct Statement {
    List<Statement> block;          // a block's statements
    std::string_view argument;      // an include's argument
    VarDecl var;                    // a variable declaration
    Node* expr = nullptr;           // an expression, an if's condition, a return's value (none: no value)
    Statement* thenStmt = nullptr;
    Statement* elseStmt = nullptr;  // none without else
    DirectiveSpan directive;        // an include line's span
    uint32_t line = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    StatementKind kind = StatementKind::Empty;
};

struct Function {
    std::string_view name;
    List<Param> params;
    List<Statement> body;
    uint32_t bodyStart = 0;  // the body's "{"
};

enum class DeclKind : uint8_t {
    Inherit = 0,
    Include = 1,
    Variable = 2,
    Function = 3,
    Statement = 4,
};

struct Decl {
    Function function;
    Statement statement;
    std::string_view argument;  // a directive's argument
    VarDecl var;
    DirectiveSpan directive;
    uint32_t line = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    DeclKind kind = DeclKind::Statement;
};

struct File {
    List<Decl> decls;
    std::string_view source;  // the file's text, cut at its first NUL byte
};

static_assert(std::is_trivially_destructible_v<Node>);
static_assert(std::is_trivially_destructible_v<Statement>);
static_assert(std::is_trivially_destructible_v<Decl>);
static_assert(std::is_trivially_destructible_v<File>);

} // namespace qm::classic
