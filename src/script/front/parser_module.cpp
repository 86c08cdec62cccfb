// Module bodies: the top-level forms of a source (module, use, component,
// trait, struct, host, enum, fn, data blocks, call statements), and the entry
// that parses one whole source into a Module.
#include "script/front/parser.h"
#include "script/front/parser_state.h"

#include "platform/text.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace qm {

// Turns the top-level forms of a source into Decl records, one for the source itself and one for
// each module body in it. parseModule wraps parseInto, which copies the texts into the arena and
// then runs start, parseDecls and takeDecls in that order. parseDecls picks a production by the
// first word of a form and calls itself for a nested module. Results gather in a DeclBuilder on
// the stack and are copied into arena lists once the body has ended. modulePath_ and
// pendingComponents_ are shared by nested bodies, so each body restores the one and trims the
// other before it succeeds.
struct Parser::DeclBuilder {
    std::vector<std::string_view> uses;
    std::vector<FnDecl*> fns;
    std::vector<ComponentDecl*> components;
    std::vector<TraitDecl*> traits;
    std::vector<HostDecl*> hosts;
    std::vector<EnumDecl*> enums;
    std::vector<Block> blocks;
    std::vector<Expr*> calls;
};

// Stops at endKind without consuming it, so the caller that opened a module body must expect the
// closing brace itself. The path is the full module path, empty for the source's own body.
Status Parser::parseDecls(std::string_view path, TokenKind endKind)
{
    QM_TRY(enterNesting());
    // Created only after enterNesting succeeded, since its destructor takes one level off depth_
    // on every later return.
    const NestingExit nested{depth_};
    // Components, hosts and enums read their module from modulePath_, while parseTrait gets the
    // path as an argument; both must name the same body.
    const Restore<std::string_view> keepPath(modulePath_, path);
    const size_t pendingMark = pendingComponents_.size();
    // Nested bodies append to the list, so the body is remembered by index.
    const size_t index = decls_.size();
    // The slot is taken before anything nested is parsed, so an outer body precedes its inner
    // ones: a source holding module a with module b inside gives entries 0, 1 and 2 in that order.
    decls_.emplace_back();
    DeclBuilder body;

    while (!at(endKind)) {
        if (at(TokenKind::Semicolon)) {
            QM_TRY(advance());
            continue;
        }
        // Reached only inside a module body, because at the top level endKind is EndOfFile and the
        // loop has already ended.
        if (at(TokenKind::EndOfFile)) return fail("expected }");
        if (!at(TokenKind::Identifier)) {
            QM_TRY(parseCallStatement(body));
            continue;
        }
        const std::string_view word = current_.text;
        if (word == "module") {
            QM_TRY(advance());
            QM_TRY_ASSIGN(std::string_view nestedPath, qualifiedName("module name"));
            // Directly under the source's own body there is nothing to join, so the name stands
            // alone as the path.
            if (!path.empty()) {
                QM_TRY_ASSIGN(nestedPath, joinColons(path, nestedPath));
            }
            QM_TRY(expect(TokenKind::LeftBrace, "expected { after the module name"));
            QM_TRY(parseDecls(nestedPath, TokenKind::RightBrace));
            QM_TRY(expect(TokenKind::RightBrace, "expected }"));
            continue;
        }
        if (word == "use") {
            QM_TRY(advance());
            QM_TRY_ASSIGN(const std::string_view used, qualifiedName("namespace"));
            body.uses.push_back(used);
            QM_TRY(expect(TokenKind::Semicolon, "expected ; after use"));
            continue;
        }
        if (word == "component") {
            QM_TRY_ASSIGN(ComponentDecl* component, parseComponent());
            body.components.push_back(component);
            continue;
        }
        if (word == "trait") {
            QM_TRY_ASSIGN(TraitDecl* trait, parseTrait(path));
            body.traits.push_back(trait);
            continue;
        }
        // The words above are taken on sight. struct, host and enum count only when an identifier
        // follows, so enum followed by a parenthesis falls through to the call statement.
        QM_TRY_ASSIGN(const Token* next, peek());
        const TokenKind nextKind = next->kind;
        const bool nextIsTrait = next->isWord("trait");
        // parseTrait is entered with role or mark still the current token, so the production sees
        // which word introduced the trait.
        if ((word == "role" || word == "mark") && foundation_ && nextIsTrait) {
            QM_TRY_ASSIGN(TraitDecl* trait, parseTrait(path));
            body.traits.push_back(trait);
            continue;
        }
        if ((word == "struct" || word == "host") && nextKind == TokenKind::Identifier) {
            QM_TRY_ASSIGN(HostDecl* host, parseHostOrStruct(word == "host"));
            body.hosts.push_back(host);
            continue;
        }
        if (word == "enum" && nextKind == TokenKind::Identifier) {
            QM_TRY_ASSIGN(EnumDecl* declared, parseEnum());
            body.enums.push_back(declared);
            continue;
        }
        if (word == "native") return fail("native is the engine's (engine.qms)");
        if (word == "fn") {
            QM_TRY_ASSIGN(FnDecl* fn, parseFn(nullptr));
            body.fns.push_back(fn);
            continue;
        }
        // A non-keyword followed by a name or a string opens a data block; followed by anything
        // else, such as a parenthesis, it is read as a call.
        if (!syntax::isKeyword(word) && (nextKind == TokenKind::Identifier || nextKind == TokenKind::String)) {
            QM_TRY_ASSIGN(const Block block, parseBlock());
            body.blocks.push_back(block);
            continue;
        }
        QM_TRY(parseCallStatement(body));
    }

    const List<std::string_view> uses = listOf(body.uses);
    // Done after the loop so that a use written below a trait still reaches it. The traits and the
    // Decl share one arena list.
    for (TraitDecl* trait : body.traits) trait->uses = uses;
    // The implicit components of this body's blocks follow its own components.
    body.components.insert(body.components.end(), pendingComponents_.begin() + static_cast<ptrdiff_t>(pendingMark),
                           pendingComponents_.end());
    // Entries below the mark belong to enclosing bodies. With a mark of 2 and 5 entries, 2 to 4
    // were taken here and 0 and 1 stay; without the cut the enclosing body would list those three
    // again.
    pendingComponents_.resize(pendingMark);

    Decl& decl = decls_[index];
    decl.modulePath = path;
    decl.uses = uses;
    decl.fns = listOf(body.fns);
    decl.components = listOf(body.components);
    decl.traits = listOf(body.traits);
    decl.hosts = listOf(body.hosts);
    decl.enums = listOf(body.enums);
    decl.blocks = listOf(body.blocks);
    decl.calls = listOf(body.calls);
    return success();
}

Status Parser::parseCallStatement(DeclBuilder& body)
{
    Expr* call = nullptr;
    {
        // The inner scope ends data mode as soon as the expression is parsed, on failure too, so
        // the checks below run with the old value.
        const Restore<bool> keepData(dataMode_, true);
        QM_TRY_ASSIGN(call, parseExpr());
    }
    // parseExpr accepts other kinds of expression as well, so the kind is tested afterwards.
    if (call->kind != ExprKind::Call) return fail("expected a declaration or a call");
    body.calls.push_back(call);
    QM_TRY(expect(TokenKind::Semicolon, "expected ;"));
    return success();
}

Result<ComponentDecl*> Parser::parseComponent()
{
    ComponentDecl* component = make<ComponentDecl>();
    component->line = current_.line;
    component->position = current_.position;
    component->modulePath = modulePath_;
    QM_TRY(advance());
    QM_TRY_ASSIGN(component->name, expectName("component name"));
    if (atWord("for")) {
        QM_TRY(advance());
        std::vector<std::string_view> hostKinds;
        // At least one host kind must follow for, and a comma must be followed by another name.
        for (;;) {
            QM_TRY_ASSIGN(const std::string_view hostKind, expectName("host kind"));
            hostKinds.push_back(hostKind);
            if (!at(TokenKind::Comma)) break;
            QM_TRY(advance());
        }
        component->hostKinds = listOf(hostKinds);
    }
    QM_TRY_ASSIGN(component->supertraits, parseSupertraits());
    if (!at(TokenKind::LeftBrace)) return fail("expected { after the component's name");
    // The position is read before advancing, as the brace is no longer the current token
    // afterwards.
    component->bodyStart = current_.position;
    QM_TRY(advance());

    const Restore<bool> keepMethod(inMethod_, true);
    std::vector<FieldDecl> fields;
    std::vector<FnDecl*> fns;
    // Fields are compared without regard to case, methods exactly: Speed and speed clash as
    // fields, while Run and run pass as two methods.
    SeenNames fieldNames(true);
    SeenNames methodNames;
    while (!at(TokenKind::RightBrace)) {
        if (at(TokenKind::Semicolon)) {
            QM_TRY(advance());
            continue;
        }
        if (atWord("param") || atWord("var")) {
            const bool variable = atWord("var");
            QM_TRY(advance());
            QM_TRY_ASSIGN(const FieldDecl field, parseField(variable, false));
            if (!fieldNames.add(field.name))
                return fail({"field ", field.name, " declared twice (names apart only by case clash)"});
            fields.push_back(field);
            continue;
        }
        if (atWord("fn")) {
            QM_TRY_ASSIGN(FnDecl* fn, parseFn(component));
            if (!methodNames.add(fn->name)) return methodTwice(fn->name);
            fns.push_back(fn);
            continue;
        }
        if (atWord("native")) return fail("native is the engine's (engine.qms)");
        return fail("expected param, var, fn or }");
    }
    // One past the closing brace, so the span is half-open and includes both braces: braces at 20
    // and 35 give 20 and 36, a length of 16.
    component->bodyEnd = current_.position + 1;
    QM_TRY(advance());
    component->fields = listOf(fields);
    component->fns = listOf(fns);
    component->fromBlock = false;
    return component;
}

// Reads both forms with one loop. Only a host may name a parent, only a struct rejects fn here,
// and field names are compared exactly, so names that differ in case are distinct.
Result<HostDecl*> Parser::parseHostOrStruct(bool isHost)
{
    HostDecl* host = make<HostDecl>();
    host->line = current_.line;
    host->isHost = isHost;
    host->modulePath = modulePath_;
    host->sourceName = sourceName_;
    QM_TRY(advance());
    if (isHost) {
        QM_TRY_ASSIGN(host->name, expectName("host name"));
        if (at(TokenKind::Colon)) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(host->parent, expectName("parent host"));
        }
        QM_TRY(expect(TokenKind::LeftBrace, "expected { after the host's name"));
    } else {
        QM_TRY_ASSIGN(host->name, expectName("struct name"));
        QM_TRY(expect(TokenKind::LeftBrace, "expected { after the struct's name"));
    }
    std::vector<FieldDecl> fields;
    SeenNames fieldNames;
    while (!at(TokenKind::RightBrace)) {
        if (at(TokenKind::Semicolon)) {
            QM_TRY(advance());
            continue;
        }
        if (!isHost && atWord("fn")) return fail("a struct is data: no fn");
        QM_TRY_ASSIGN(const FieldDecl field, parseField(false, true));
        if (!fieldNames.add(field.name)) return fieldTwice(field.name);
        fields.push_back(field);
    }
    QM_TRY(advance());
    host->fields = listOf(fields);
    return host;
}

Result<EnumDecl*> Parser::parseEnum()
{
    EnumDecl* declared = make<EnumDecl>();
    declared->line = current_.line;
    declared->modulePath = modulePath_;
    declared->sourceName = sourceName_;
    QM_TRY(advance());
    QM_TRY_ASSIGN(declared->name, expectName("enum name"));
    QM_TRY(expect(TokenKind::LeftBrace, "expected { after the enum's name"));
    std::vector<EnumValue> values;
    SeenNames valueNames;
    // Each value is a name, then an optional number, then an optional label, in that order. An
    // empty enum is accepted.
    while (!at(TokenKind::RightBrace)) {
        EnumValue value;
        QM_TRY_ASSIGN(value.name, expectName("enum value"));
        if (!valueNames.add(value.name)) return fail({"value ", value.name, " declared twice"});
        if (at(TokenKind::Assign)) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(const bool negative, acceptKind(TokenKind::Minus));
            if (!at(TokenKind::Integer)) return fail("expected a number");
            int64_t number = 0;
            // The limit is tested after each digit, so the 64-bit sum can't overflow however long
            // the literal: 2147483647 passes and 2147483648 fails. The sign is applied later,
            // which makes the lowest value -2147483647. The token text must be decimal digits
            // only.
            for (char c : current_.text) {
                number = number * 10 + (c - '0');
                if (number > std::numeric_limits<int32_t>::max()) return fail("integer too large");
            }
            QM_TRY(advance());
            value.value = static_cast<int32_t>(negative ? -number : number);
            // Tells a written 0 apart from a value given no number.
            value.hasValue = true;
        }
        if (at(TokenKind::String)) {
            QM_TRY_ASSIGN(value.label, unescape(current_.text));
            QM_TRY(advance());
        }
        values.push_back(value);
        // The loop condition is tested again after the comma, so a trailing comma before the
        // closing brace is accepted.
        if (at(TokenKind::Comma)) {
            QM_TRY(advance());
            continue;
        }
        if (!at(TokenKind::RightBrace)) return fail("expected , or } in the enum");
    }
    QM_TRY(advance());
    declared->values = listOf(values);
    return declared;
}

namespace {

// The module, its source and its name are placed in the arena, which must outlive the returned
// pointer. The caller's own buffers aren't referred to by the module's two views.
Result<Module*> parseInto(std::pmr::memory_resource& arena, std::string_view source, std::string_view sourceName,
                          ParseDiagnostic& diagnostic, const ParseOptions& options)
{
    // Token positions are 32-bit offsets.
    if (source.size() > std::numeric_limits<uint32_t>::max()) {
        // No parser exists yet to fill the diagnostic, so it is written directly.
        diagnostic.message = "source too large";
        diagnostic.line = 1;
        return Error::ParseError;
    }
    Module* module = ::new (arena.allocate(sizeof(Module), alignof(Module))) Module();
    char* text = static_cast<char*>(arena.allocate(source.size() + 1, 1));
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    // The extra byte allocated is for the terminator, which the view leaves out.
    if (!source.empty()) std::memcpy(text, source.data(), source.size());
    text[source.size()] = '\0';
    module->source = std::string_view(text, source.size());
    char* name = static_cast<char*>(arena.allocate(sourceName.size() + 1, 1));
    if (!sourceName.empty()) std::memcpy(name, sourceName.data(), sourceName.size());
    name[sourceName.size()] = '\0';
    module->sourceName = std::string_view(name, sourceName.size());
    module->foundation = options.foundation;

    // The parser is given the arena copies, not the arguments, so that views into the text stay
    // valid as long as the module.
    Parser parser(arena, module->source, module->sourceName, diagnostic, options.foundation);
    QM_TRY(parser.start());
    QM_TRY(parser.parseDecls({}, TokenKind::EndOfFile));
    module->decls = parser.takeDecls();
    return module;
}

} // namespace

// Turns allocation failures, whether from the arena or from the parser's containers, into an
// OutOfMemory result. Other exceptions pass through to the caller.
Result<Module*> parseModule(std::pmr::memory_resource& arena, std::string_view source, std::string_view sourceName,
                            ParseDiagnostic& diagnostic, const ParseOptions& options)
{
    // Clears what an earlier parse may have left in a reused diagnostic.
    diagnostic = {};
    try {
        return parseInto(arena, source, sourceName, diagnostic, options);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // The throw may have come while a diagnostic was being filled, so its text is dropped and the
    // message replaced.
    diagnostic.text = {};
    diagnostic.message = errorName(Error::OutOfMemory);
    return Error::OutOfMemory;
}

} // namespace qm
