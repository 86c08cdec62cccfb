// Trait declarations, with the foundation's role and mark traits and the
// engine-only words of its methods, and supertrait lists.
#include "script/front/parser_state.h"

#include "platform/text.h"

namespace qm {

namespace {

// These words are not reserved; parseTrait looks for them only in the foundation.
constexpr std::string_view kCombineWords[] = {"chain", "veto", "first", "handled", "sum", "all"};

bool isCombineWord(std::string_view word)
{
    for (std::string_view combine : kCombineWords)
        if (combine == word) return true;
    return false;
}

} // namespace

// Without a colon nothing is consumed and the list is empty. After a comma another name is
// required, so a trailing comma is an error.
Result<List<std::string_view>> Parser::parseSupertraits()
{
    if (!at(TokenKind::Colon)) return List<std::string_view>{};
    QM_TRY(advance());
    std::vector<std::string_view> traits;
    for (;;) {
        QM_TRY_ASSIGN(const std::string_view trait, qualifiedName("trait"));
        traits.push_back(trait);
        if (!at(TokenKind::Comma)) break;
        QM_TRY(advance());
    }
    return listOf(traits);
}

// Expects current_ to be at trait or, in the foundation, at a role or mark before it. Engine
// words, host kind and doc text are read only for the foundation.
Result<TraitDecl*> Parser::parseTrait(std::string_view modulePath)
{
    TraitDecl* trait = make<TraitDecl>();
    trait->line = current_.line;
    trait->modulePath = modulePath;
    trait->sourceName = sourceName_;
    const bool engine = foundation_;
    TraitKind kind = TraitKind::Trait;
    if (engine) {
        if (atWord("role")) kind = TraitKind::Role;
        if (atWord("mark")) kind = TraitKind::Mark;
        if (kind != TraitKind::Trait) QM_TRY(advance());
    }
    QM_TRY(advance());  // "trait"
    QM_TRY_ASSIGN(trait->name, expectName("trait name"));
    QM_TRY_ASSIGN(trait->supertraits, parseSupertraits());

    // Stays null for a project's trait, which is how readers of the tree tell the two apart.
    EngineTraitInfo* engineInfo = nullptr;
    if (engine) {
        engineInfo = make<EngineTraitInfo>();
        engineInfo->kind = kind;
        if (atWord("for")) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(engineInfo->hostKind, expectName("host kind"));
        }
        if (at(TokenKind::String)) {
            QM_TRY_ASSIGN(engineInfo->doc, expectText("trait"));
        }
    }
    QM_TRY(expect(TokenKind::LeftBrace, "expected { after the trait's name"));

    // Both flags go back to their old values on each return, errors included. inTrait_ is what
    // lets parseFn accept a ; in place of a body.
    const Restore<bool> keepMethod(inMethod_, true);
    const Restore<bool> keepTrait(inTrait_, true);
    std::vector<TraitMethodDecl> methods;
    std::vector<FieldDecl> params;
    SeenNames paramNames(true);
    SeenNames methodNames;
    bool isNative = false;
    while (!at(TokenKind::RightBrace)) {
        if (at(TokenKind::Semicolon)) {
            QM_TRY(advance());
            continue;
        }
        if (atWord("native")) {
            if (!engine) return fail("native is the engine's (engine.qms)");
            QM_TRY(advance());
            isNative = true;
        }
        // Fresh for each member. The engine words have a fixed order: native live chain fn is
        // accepted, while live native fn ends in the error below the fn branch.
        EngineMethodInfo info;
        if (engine) {
            if (atWord("live")) {
                QM_TRY(advance());
                info.live = true;
                if (!at(TokenKind::Identifier)) return fail("a trait has no state (var): only param and fn");
            }
            if (at(TokenKind::Identifier) && isCombineWord(current_.text)) {
                info.combine = current_.text;
                QM_TRY(advance());
            }
        }
        if (atWord("param")) {
            QM_TRY(advance());
            QM_TRY_ASSIGN(const FieldDecl param, parseField(false, false));
            if (!paramNames.add(param.name)) return fail({"param ", param.name, " declared twice"});
            params.push_back(param);
            isNative = false;  // the engine words belong to the next fn; a param drops them
            continue;
        }
        if (atWord("fn")) {
            // Hands the record to parseFn through methodInfo_. The live and combine words are
            // copied in first, and parseFn then adds the meanings, the when text and the default
            // to the same record.
            EngineMethodInfo* methodInfo = engine ? make<EngineMethodInfo>() : nullptr;
            if (methodInfo) *methodInfo = info;
            methodInfo_ = methodInfo;
            Result<FnDecl*> fn = parseFn(nullptr);
            // parseFn clears this itself, but it can fail before it gets there, for example on a
            // bad name. That is why the error is returned only on the next line.
            methodInfo_ = nullptr;
            if (!fn) return fn.error();
            if (!methodNames.add((*fn)->name)) return methodTwice((*fn)->name);
            // noBody_ was set by the parseFn call just above, so it must be read before another
            // function is parsed.
            methods.push_back(TraitMethodDecl{*fn, methodInfo, !noBody_, isNative});
            isNative = false;
            continue;
        }
        // End of file also lands here, so a missing } ends the loop with an error.
        return fail("a trait has no state (var): only param and fn");
    }
    QM_TRY(advance());
    trait->methods = listOf(methods);
    trait->params = listOf(params);
    trait->engine = engineInfo;
    return trait;
}

} // namespace qm
