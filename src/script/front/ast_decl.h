// Declaration records of the parse tree: modules and their bodies, components,
// traits, hosts and structs, enums, data blocks, fields and functions. All
// live in the tree's arena and are trivially destructible; texts are slices of
// the arena's copy of the source or texts built in the arena.
#pragma once

#include "script/front/ast_expr.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace qm {

struct ComponentDecl;

// A documentation text of the foundation; both slices hold the same unescaped
// string. An absent text is two empty slices.
struct DocText {
    std::string_view text;
    std::string_view display;
};

// The cell the checker fills with the trait a type names (all zero: no trait).
struct TypeRef {
    TraitRef trait;
};

// A component or block variable, a component or trait parameter, a host or struct field.
struct FieldDecl {
    std::string_view name;
    std::string_view typeText;     // as written, "::"-joined, "list<T>" without spaces; empty when none
    Expr* defaultValue = nullptr;  // the expression after "="
    std::string_view doc;          // the string after the default (not for variables)
    TypeRef* typeRef = nullptr;    // none for built-in and list types
    names::NameId nameId = 0;
    uint32_t line = 0;
    bool isVariable = false;       // "var"
    TypeKind type = TypeKind::Other;
};

struct ParamDecl {
    std::string_view name;
    Expr* defaultValue = nullptr;
    std::string_view typeText;  // only for a type of the author's (one with a TypeRef)
    TypeRef* typeRef = nullptr;
    uint16_t slot = 0;          // parameters take the first local slots, in order
    TypeKind type = TypeKind::Other;
};

// One function or method: what the interpreter runs. The classic compiler
// fills the same record with isScript clear.
struct FnDecl {
    std::string_view name;
    std::string_view sourceName;
    List<ParamDecl> params;
    StmtList body;                       // empty for a trait method declared with ";"
    List<std::string_view> locals;       // parameters first, then declared locals, by slot
    ComponentDecl* owner = nullptr;      // the component (or block's implicit component); none for functions and trait methods
    uint32_t line = 0;                   // of "fn"
    uint32_t position = 0;               // of "fn"
    uint32_t bodyEnd = 0;                // just past the body's "}" or the ";"
    uint32_t bodyStart = 0;              // the "{" or ";" that starts the body
    uint16_t localsCount = 0;
    bool isScript = true;
    bool transient = false;              // a classic function compiled for one call only: never kept as register code
};

struct ComponentDecl {
    std::string_view name;
    std::string_view modulePath;
    List<std::string_view> hostKinds;    // the words after "for"
    List<std::string_view> supertraits;  // the qualified names after ":"
    List<FieldDecl> fields;              // "param" and "var" items
    List<FnDecl*> fns;
    uint32_t line = 0;
    uint32_t position = 0;
    uint32_t bodyEnd = 0;                // the closing "}" plus one
    uint32_t bodyStart = 0;              // the opening "{"; 0 for a block's implicit component
    bool fromBlock = false;
};

// "host" and "struct" declarations.
struct HostDecl {
    std::string_view name;
    std::string_view modulePath;
    std::string_view parent;  // the host after ":"; always empty for a struct
    List<FieldDecl> fields;
    std::string_view sourceName;
    uint32_t line = 0;
    bool isHost = false;
};

struct EnumValue {
    std::string_view name;
    std::string_view label;  // the string after the value; empty when none
    int32_t value = 0;
    bool hasValue = false;   // written with "="
};

struct EnumDecl {
    std::string_view name;
    std::string_view modulePath;
    List<EnumValue> values;
    std::string_view sourceName;
    uint32_t line = 0;
};

// One "name = value;" of a data block ("import" is stored as "same_as").
struct BlockField {
    std::string_view name;
    Expr* value = nullptr;
    uint32_t start = 0;  // the item's first token
    uint32_t end = 0;    // its ";" plus one
};

struct AttachDecl {
    std::string_view componentPath;
    List<NamedArg> args;
    uint32_t line = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};

struct Block {
    std::string_view kind;
    std::string_view name;       // the block's own short name
    std::string_view archetype;  // after ":" in the header; empty when none
    List<BlockField> assignments;
    List<AttachDecl> attachments;
    List<FieldDecl> variables;
    List<Block> children;
    ComponentDecl* component = nullptr;  // made when the block has a "fn" or "injects"
    ExprList commands;                   // calls; scene and dialog blocks only
    uint32_t line = 0;
    uint32_t position = 0;
    uint32_t endOffset = 0;              // the closing "}" plus one
};

enum class TraitKind : uint8_t { Trait = 0, Role = 1, Mark = 2 };

struct EngineTraitInfo {
    std::string_view hostKind;  // after "for"
    DocText doc;
    TraitKind kind = TraitKind::Trait;
};

struct EngineMethodInfo {
    std::string_view combine = "all";  // all, chain, veto, first, handled, sum
    DocText when;
    DocText defaultText;
    bool hasDefault = false;
    List<DocText> meanings;            // one per parameter, or none
    bool live = false;
};

struct TraitMethodDecl {
    FnDecl* fn = nullptr;
    EngineMethodInfo* engine = nullptr;  // foundation traits only
    bool hasBody = false;
    bool isNative = false;
};

struct TraitDecl {
    std::string_view name;
    std::string_view modulePath;
    List<std::string_view> supertraits;
    List<std::string_view> uses;  // the enclosing module body's "use" list
    List<TraitMethodDecl> methods;
    List<FieldDecl> params;
    std::string_view sourceName;
    EngineTraitInfo* engine = nullptr;  // foundation traits only
    uint32_t line = 0;
};

// One module body: a source's top level or one "module" block.
struct Decl {
    std::string_view modulePath;  // empty at the top level; the full "::" path inside modules
    List<std::string_view> uses;
    List<FnDecl*> fns;
    List<ComponentDecl*> components;  // declared ones first, then blocks' implicit ones
    List<TraitDecl*> traits;
    List<HostDecl*> hosts;            // hosts and structs in source order
    List<EnumDecl*> enums;
    List<Block> blocks;
    ExprList calls;                   // top-level call statements (rule rows), each a Call
};

// One parsed source text.
struct Module {
    List<Decl> decls;             // the first is always the source's top level
    std::string_view sourceName;
    std::string_view source;      // the arena's copy of the text that the tree points into
    bool foundation = false;      // parsed as the engine's own foundation text
};

static_assert(std::is_trivially_destructible_v<FieldDecl>);
static_assert(std::is_trivially_destructible_v<ParamDecl>);
static_assert(std::is_trivially_destructible_v<FnDecl>);
static_assert(std::is_trivially_destructible_v<ComponentDecl>);
static_assert(std::is_trivially_destructible_v<HostDecl>);
static_assert(std::is_trivially_destructible_v<EnumDecl>);
static_assert(std::is_trivially_destructible_v<BlockField>);
static_assert(std::is_trivially_destructible_v<AttachDecl>);
static_assert(std::is_trivially_destructible_v<Block>);
static_assert(std::is_trivially_destructible_v<EngineMethodInfo>);
static_assert(std::is_trivially_destructible_v<TraitDecl>);
static_assert(std::is_trivially_destructible_v<Decl>);
static_assert(std::is_trivially_destructible_v<Module>);
static_assert(std::is_trivially_destructible_v<TypeRef>);

} // namespace qm
