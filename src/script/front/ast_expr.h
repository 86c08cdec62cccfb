// Expression and statement nodes of the parse tree, shared by the script
// parser, the classic compiler (which fills the same records), the checker
// (which writes its resolutions into the cells below) and the interpreter.
// Every node lives in the tree's arena and is trivially destructible.
#pragma once

#include "platform/error.h"
#include "script/front/ast_list.h"
#include "script/values/binary_op.h"
#include "script/front/classic_ops.h"
#include "script/values/names.h"
#include "script/values/type_kind.h"
#include "script/values/value.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace qm {

struct Expr;
struct Stmt;
struct FnDecl;
struct HostDecl;
struct EnumDecl;
struct TraitDecl;
using ExprList = List<Expr*>;
using StmtList = List<Stmt>;

enum class ExprKind : uint8_t {
    Literal = 0,
    Local = 1,
    ClassicVar = 2,
    Call = 3,
    ClassicOp = 4,
    Unary = 5,
    Binary = 6,
    Logical = 7,
    Assignment = 8,  // made only by the classic compiler
    SelfVar = 9,
    Host = 10,
    Self = 11,
    Field = 12,
    Index = 13,
    List = 14,
    Map = 15,
    ObjectByName = 16,
    MethodCall = 17,
    Path = 18,
    TraitQuery = 19,
};

// The letter after "~" before a string literal; the checker gives it meaning.
enum class SigilKind : uint8_t {
    None = 0,
    Level = 1,      // ~l
    Scene = 2,      // ~e
    Dialog = 3,     // ~d
    Sound = 4,      // ~s
    Asset = 5,      // ~a
    Text = 6,       // ~t
    Character = 7,  // ~c
    Item = 8,       // ~i
    Weapon = 9,     // ~w
    Look = 10,      // ~k
};

enum class UnaryOp : uint8_t { Minus = 0, Not = 1 };
enum class TraitQueryKind : uint8_t { Is = 0, As = 1, Get = 2, All = 3 };

struct NoOperands {};

// Resolution cells: the parser allocates them zeroed, the checker fills them.
enum class TraitRefTag : uint8_t {
    None = 0,
    ProjectTrait = 1,     // declaration
    FoundationTrait = 2,  // name: the trait's row name
    Ability = 3,          // name: the ability's name
};

// A trait as the checker resolved it; the field the tag names is set, the other is empty.
struct TraitRef {
    const TraitDecl* declaration = nullptr;
    std::string_view name;
    TraitRefTag tag = TraitRefTag::None;
};

enum class CallTargetKind : uint8_t {
    Unresolved = 0,
    Function = 1,
    Native = 2,
    TraitMethod = 3,
    DefaultBody = 4,
    Record = 5,
    EnumFromName = 6,
};

// A native: its id and, for a call with named arguments, one parameter index
// per named argument in node order (none without named arguments).
struct NativeTarget {
    names::NameId id = 0;
    const uint16_t* namedIndices = nullptr;
};

// A trait's default body (none: the trait gives no body); `check` marks the
// T::m(x, ...) form, which first tests that x has `trait`.
struct DefaultBodyTarget {
    const FnDecl* body = nullptr;
    TraitRef trait;
    bool check = false;
};

// What a call by name runs, by the target's kind (nothing for Unresolved and
// TraitMethod, which the interpreter looks up on self).
union Callee {
    constexpr Callee() : none() {}

    NoOperands none;
    const FnDecl* function;         // Function
    NativeTarget native;            // Native
    DefaultBodyTarget defaultBody;  // DefaultBody
    const HostDecl* record;         // Record: the struct
    const EnumDecl* enumeration;    // EnumFromName
};

struct CallTarget {
    CallTargetKind kind = CallTargetKind::Unresolved;
    Callee callee;
};

struct NamedArg {
    std::string_view name;
    Expr* value = nullptr;
};

struct LiteralExpr {
    Value value;
};

struct LocalExpr {
    uint16_t slot = 0;
};

// classic::name("x") and classic::maybe("x"): a variable of the classic object.
struct ClassicVarExpr {
    std::string_view text;
    names::NameId nameId = 0;
    uint16_t slot = 0;
    bool hasLocal = false;  // maybe: the local of the same name (any case) stands in
    bool isThis = false;    // the text is "this", any case
};

struct CallExpr {
    std::string_view name;  // as written, "::"-joined
    ExprList args;
    List<NamedArg> named;
    CallTarget* target = nullptr;
    names::NameId nameId = 0;
    bool isSuper = false;
};

struct ClassicOpExpr {
    ExprList args;
    ClassicOp op = ClassicOp::Add;
};

struct UnaryExpr {
    Expr* operand = nullptr;
    UnaryOp op = UnaryOp::Minus;
};

struct BinaryExpr {
    Expr* left = nullptr;
    Expr* right = nullptr;
    BinaryOp op = BinaryOp::Add;
};

struct LogicalExpr {
    Expr* left = nullptr;
    Expr* right = nullptr;
    bool isOr = false;
};

struct Assignment;
struct AssignExpr {
    Assignment* assignment = nullptr;
};

// A bare name inside a method that is no local: a variable of self.
struct SelfVarExpr {
    std::string_view name;
    names::NameId nameId = 0;
};

struct FieldExpr {
    Expr* object = nullptr;
    std::string_view name;
    names::NameId nameId = 0;
};

struct IndexExpr {
    Expr* object = nullptr;
    Expr* index = nullptr;
};

struct ListExpr {
    ExprList items;
};

struct MapExpr {
    ExprList keys;    // keys[i] pairs with values[i], in source order
    ExprList values;
};

struct ObjectByNameExpr {
    std::string_view name;  // "::"-joined when written as @a::b
};

struct MethodCall {
    Expr* object = nullptr;
    std::string_view name;
    ExprList args;
    List<NamedArg> named;
    names::NameId nameId = 0;
};

struct MethodCallExpr {
    MethodCall* call = nullptr;
};

struct PathExpr {
    std::string_view text;
};

struct TraitQueryExpr {
    Expr* subject = nullptr;
    std::string_view traitName;  // as written, "::"-joined
    TraitRef* trait = nullptr;
    TraitQueryKind query = TraitQueryKind::Is;
};

struct Expr {
    // The operands of `kind`; only that member is meaningful.
    Expr() : none{} {}

    union {
        NoOperands none;
        LiteralExpr literal;
        LocalExpr local;
        ClassicVarExpr classicVar;
        CallExpr call;
        ClassicOpExpr classicOp;
        UnaryExpr unary;
        BinaryExpr binary;
        LogicalExpr logical;
        AssignExpr assign;
        SelfVarExpr selfVar;
        FieldExpr field;
        IndexExpr index;
        ListExpr list;
        MapExpr map;
        ObjectByNameExpr objectByName;
        MethodCallExpr methodCall;
        PathExpr path;
        TraitQueryExpr traitQuery;
    };
    ExprKind kind = ExprKind::Literal;
    SigilKind sigil = SigilKind::None;
    // The line errors report: a primary's first token; the operator of unary,
    // binary, and/or and "is" nodes; the "." of fields, method calls and
    // method-form trait queries; the "[" of an index.
    uint32_t line = 0;
    SourceSpan span;
};

enum class StmtKind : uint8_t {
    Expression = 0,
    LocalDecl = 1,
    Assign = 2,
    If = 3,
    Return = 4,
    While = 5,
    For = 6,
    Break = 7,
    Continue = 8,
    Fail = 9,
};

enum class AssignTargetKind : uint8_t { Local = 0, ClassicVar = 1, SelfVar = 2, Field = 3 };
enum class AssignOp : uint8_t { Set = 0, Add = 1, Sub = 2 };

struct Assignment {
    // Copied from the target node; only the member of `targetKind` is meaningful.
    Assignment() : none{} {}

    union {
        NoOperands none;
        LocalExpr local;
        ClassicVarExpr classicVar;
        SelfVarExpr selfVar;
        FieldExpr field;
    };
    Expr* value = nullptr;
    AssignTargetKind targetKind = AssignTargetKind::Local;
    AssignOp op = AssignOp::Set;
};

struct FailInfo {
    std::string_view file;
    std::string_view message;
    uint32_t line = 0;
    Error code = Error::None;
};

struct ExprStmt {
    Expr* expr = nullptr;
};

struct LocalDeclStmt {
    uint16_t slot = 0;
    TypeKind type = TypeKind::Other;
};

struct IfStmt {
    Expr* condition = nullptr;
    StmtList thenBody;
    StmtList elseBody;  // empty without else
};

struct ReturnStmt {
    Expr* value = nullptr;  // a nil literal when none is written
};

struct WhileStmt {
    Expr* condition = nullptr;
    StmtList body;
};

struct ForStmt {
    Expr* iterable = nullptr;  // or the range's start
    Expr* rangeEnd = nullptr;  // none without ".."
    StmtList body;
    uint16_t slot = 0;
};

struct Stmt {
    Stmt() : none{} {}

    std::string_view source;  // the source name of the module
    union {
        NoOperands none;
        ExprStmt expression;
        LocalDeclStmt localDecl;
        Assignment assign;
        IfStmt ifStmt;
        ReturnStmt returnStmt;
        WhileStmt whileStmt;
        ForStmt forStmt;
        FailInfo* fail;
    };
    StmtKind kind = StmtKind::Expression;
    uint32_t line = 0;
    SourceSpan span;
    // The outermost include directive the statement came through (classic code); empty otherwise.
    SourceSpan includeSpan;
};

static_assert(std::is_trivially_destructible_v<Expr>);
static_assert(std::is_trivially_destructible_v<Stmt>);
static_assert(std::is_trivially_destructible_v<Assignment>);
static_assert(std::is_trivially_destructible_v<MethodCall>);
static_assert(std::is_trivially_destructible_v<NamedArg>);
static_assert(std::is_trivially_destructible_v<FailInfo>);
static_assert(std::is_trivially_destructible_v<CallTarget>);
static_assert(std::is_trivially_destructible_v<TraitRef>);
static_assert(std::is_trivially_copyable_v<CallTarget>);

} // namespace qm
