// Field declarations, written types (with list<T>), function heads with their
// parameters, and function bodies.
#include "script/front/parser_state.h"

namespace qm {

namespace {

// Only the five basic types have a kind of their own. An empty text, any, list<int> and a named
// type all give Other; typeRef tells a named type from the rest.
TypeKind typeKindOf(std::string_view typeText)
{
    if (typeText == "int") return TypeKind::Int;
    if (typeText == "float") return TypeKind::Float;
    if (typeText == "string") return TypeKind::String;
    if (typeText == "object") return TypeKind::Object;
    if (typeText == "bool") return TypeKind::Bool;
    return TypeKind::Other;
}

// An empty text means that no type was written. The list< test relies on parseTypeArgs, which
// rebuilds the text without blanks, and it covers lists of named types too.
bool isBuiltInType(std::string_view typeText)
{
    return typeText.empty() || typeText == "int" || typeText == "bool" || typeText == "any" ||
           typeText == "float" || typeText == "string" || typeText == "object" || typeText.starts_with("list<");
}

} // namespace

// Null for a built-in or missing type. For a named type it is a blank record, and the name itself
// stays in the typeText of the declaration.
TypeRef* Parser::typeRef(std::string_view typeText)
{
    return isBuiltInType(typeText) ? nullptr : make<TypeRef>();
}

// Returns the name unchanged when no < follows. For list<list<int>> the innermost call returns
// int, the next builds list<int> and the outer one list<list<int>>; each level consumes its own >.
Result<std::string_view> Parser::parseTypeArgs(std::string_view name)
{
    if (!at(TokenKind::Less)) return name;
    if (name != "list") return fail({name, "< takes no type argument (list<T> does)"});
    QM_TRY(enterNesting());
    // Nested lists recurse, so they count against the same depth limit as statements.
    const NestingExit nested{depth_};
    QM_TRY(advance());
    QM_TRY_ASSIGN(const std::string_view elementName, qualifiedName("type"));
    QM_TRY_ASSIGN(const std::string_view element, parseTypeArgs(elementName));
    if (!at(TokenKind::Greater)) return fail("expected > after list<T>'s type");
    QM_TRY(advance());
    return concat({"list<", element, ">"});
}

Result<FieldDecl> Parser::parseField(bool variable, bool typeRequired)
{
    FieldDecl field;
    field.line = current_.line;
    field.isVariable = variable;
    // The first name may be the type or the field; the next token decides. In int hp it is the
    // type, in list<int> xs the start of the type, and in hp = 3 the field itself.
    QM_TRY_ASSIGN(const std::string_view first, qualifiedName("field name"));
    if (at(TokenKind::Identifier)) {
        field.typeText = first;
        QM_TRY_ASSIGN(field.name, expectName("field name"));
    } else if (at(TokenKind::Less)) {
        QM_TRY_ASSIGN(field.typeText, parseTypeArgs(first));
        QM_TRY_ASSIGN(field.name, expectName("field name"));
    } else {
        if (typeRequired) return fail("expected the field's type and name");
        // A qualified name can be a type but not the name of a field.
        if (first.find("::") != std::string_view::npos) return fail("expected field name");
        field.name = first;
    }
    if (at(TokenKind::Assign)) {
        QM_TRY(advance());
        QM_TRY_ASSIGN(field.defaultValue, parseExpr());
    }
    // The doc text stands after the default value. Variables take none, so a text there fails at
    // the ; check.
    if (!variable && at(TokenKind::String)) {
        QM_TRY_ASSIGN(field.doc, unescape(current_.text));
        QM_TRY(advance());
    }
    QM_TRY(expect(TokenKind::Semicolon, "expected ; after the field"));
    QM_TRY_ASSIGN(field.nameId, intern(field.name));
    field.type = typeKindOf(field.typeText);
    field.typeRef = typeRef(field.typeText);
    return field;
}

// Expects current_ to be at the word fn, which it skips. Besides the returned tree it reports
// through noBody_ whether the body was left out, and it fills the record in methodInfo_ if one is
// set.
Result<FnDecl*> Parser::parseFn(ComponentDecl* owner)
{
    FnDecl* fn = make<FnDecl>();
    fn->line = current_.line;
    fn->position = current_.position;
    fn->owner = owner;
    fn->sourceName = sourceName_;
    fn->isScript = true;
    QM_TRY(advance());
    QM_TRY_ASSIGN(fn->name, expectName("function name"));
    QM_TRY(expect(TokenKind::LeftParen, "expected ( after the function name"));

    // The table lives on the C++ stack for this function only. keepScope is declared after it and
    // so puts the outer table back before this one is destroyed.
    LocalScope scope;
    const Restore<LocalScope*> keepScope(locals_, &scope);
    // Taken and cleared before the parameters are parsed, so nothing parsed inside this function
    // finds the record.
    EngineMethodInfo* const info = methodInfo_;
    methodInfo_ = nullptr;

    std::vector<ParamDecl> params;
    std::vector<DocText> meanings;
    SeenNames paramNames;
    if (!at(TokenKind::RightParen)) {
        for (;;) {
            ParamDecl param;
            QM_TRY_ASSIGN(param.name, expectName("parameter name"));
            if (!paramNames.add(param.name)) return fail({"parameter ", param.name, " twice"});
            std::string_view typeText;
            if (at(TokenKind::Colon)) {
                QM_TRY(advance());
                QM_TRY_ASSIGN(const std::string_view typeName, qualifiedName("parameter type"));
                QM_TRY_ASSIGN(typeText, parseTypeArgs(typeName));
            }
            param.type = typeKindOf(typeText);
            if (at(TokenKind::Assign)) {
                QM_TRY(advance());
                // The default is parsed before this parameter enters the scope: earlier parameters
                // are already in the table, this one is not.
                QM_TRY_ASSIGN(param.defaultValue, parseExpr());
            }
            param.typeRef = typeRef(typeText);
            // The text is kept for named types only; for n: int just the kind is stored.
            if (param.typeRef) param.typeText = typeText;
            if (scope.size() >= kMaxLocals) return fail("too many locals");
            param.slot = scope.add(param.name);
            // Only engine methods have meanings. Elsewhere a text here runs into the expected )
            // error.
            if (info && at(TokenKind::String)) {
                QM_TRY_ASSIGN(const DocText meaning, expectText("parameter"));
                meanings.push_back(meaning);
            }
            params.push_back(param);
            if (at(TokenKind::Comma)) {
                QM_TRY(advance());
                continue;
            }
            if (at(TokenKind::RightParen)) break;
            return fail("expected )");
        }
    }
    QM_TRY(advance());

    if (info) {
        // Meanings are matched to parameters by index, so one meaning for two parameters is
        // refused.
        if (!meanings.empty() && meanings.size() != params.size())
            return fail("every parameter has its meaning, or none");
        info->meanings = listOf(meanings);
        if (at(TokenKind::String)) {
            QM_TRY_ASSIGN(info->when, expectText("method"));
        }
        if (atWord("default")) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(info->defaultText, expectText("default"));
            info->hasDefault = true;
        }
    }

    // bodyStart is the first byte of the { or ; and bodyEnd the byte after the last one. A body {
    // } starting at offset 40 gives 40 and 43.
    fn->bodyStart = current_.position;
    if (inTrait_ && at(TokenKind::Semicolon)) {
        noBody_ = true;
        QM_TRY(advance());
    } else {
        noBody_ = false;
        QM_TRY_ASSIGN(fn->body, parseBody());
    }
    fn->bodyEnd = lastEnd_;
    fn->params = listOf(params);
    // Taken after the body, when the table holds the parameters and the locals that the body
    // declared.
    fn->locals = listOf(scope.names());
    fn->localsCount = static_cast<uint16_t>(scope.size());
    return fn;
}

// Appends to out without a node for the block. A block within a body uses two nesting levels, one
// in parseStatement and one here. The end-of-file check gives a missing } its own message.
Status Parser::parseBodyInto(std::vector<Stmt>& out)
{
    QM_TRY(enterNesting());
    const NestingExit nested{depth_};
    QM_TRY(expect(TokenKind::LeftBrace, "expected {"));
    while (!at(TokenKind::RightBrace)) {
        if (at(TokenKind::EndOfFile)) return fail("expected }");
        QM_TRY(parseStatement(out));
    }
    return advance();
}

Result<StmtList> Parser::parseBody()
{
    std::vector<Stmt> body;
    QM_TRY(parseBodyInto(body));
    return listOf(body);
}

} // namespace qm
