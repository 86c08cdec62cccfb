// Data blocks: the header, the items (fields, import, attach, var, injects,
// methods, nested blocks, commands) and the implicit component that a block
// with methods or injected traits gets.
#include "script/front/parser_state.h"

namespace qm {

// Turns one data block, from its kind word to the closing brace, into a Block, and recurses for
// nested blocks. The header is read first; then a loop looks at an item's first word, and where
// needed at the token after it, to choose the item's form. Items gather in local vectors that
// become the tree's lists at the end. Values and commands go through parseExpr, whose reading of
// bare names depends on the dataMode_ and inMethod_ flags set here. A block with methods or
// injected traits also yields a component, queued in pendingComponents_.
Result<Block> Parser::parseBlock()
{
    // Nested blocks recurse into this function, so a block counts against the nesting limit like
    // any other recursion. The guard is made after enterNesting succeeds and gives the level back
    // on return.
    QM_TRY(enterNesting());
    const NestingExit nested{depth_};

    Block block;
    block.line = current_.line;
    block.position = current_.position;
    QM_TRY_ASSIGN(block.kind, expectName("kind"));
    if (at(TokenKind::String)) {
        QM_TRY_ASSIGN(block.name, unescape(current_.text));
        QM_TRY(advance());
    } else {
        QM_TRY_ASSIGN(block.name, expectName("name"));
    }
    if (at(TokenKind::Colon)) {
        QM_TRY(advance());
        QM_TRY_ASSIGN(block.archetype, qualifiedName("archetype"));
    }
    QM_TRY(expect(TokenKind::LeftBrace, "expected {"));

    // From here on a bare name in a value is a Path, not a local lookup. Restore puts the old mode
    // back on the error returns too.
    const Restore<bool> keepData(dataMode_, true);
    std::string_view path = block.name;
    if (!blockPath_.empty()) {
        // blockPath_ holds the enclosing block's path, so a block card inside museum gets the path
        // museum/card; a top-level block's path is its bare name.
        QM_TRY_ASSIGN(path, names::joinSlash(arena_, blockPath_, block.name));
    }
    const Restore<std::string_view> keepPath(blockPath_, path);

    std::vector<BlockField> assignments;
    std::vector<AttachDecl> attachments;
    std::vector<FieldDecl> variables;
    std::vector<Block> children;
    std::vector<Expr*> commands;
    std::vector<std::string_view> injected;
    std::vector<FnDecl*> methods;
    SeenNames methodNames;
    ComponentDecl* component = nullptr;
    // Safe to repeat: the first method creates the component because parseFn needs it, and a block
    // with injects alone creates it after the loop. Its name, host kinds and lists stay unfilled
    // until the closing brace.
    auto makeComponent = [&] {
        if (component) return;
        component = make<ComponentDecl>();
        component->fromBlock = true;
    };
    // An import is stored as a field named same_as, and writing same_as = directly is refused
    // below, so a hit here means an earlier import in this block.
    auto hasSameAs = [&] {
        for (const BlockField& field : assignments)
            if (field.name == "same_as") return true;
        return false;
    };
    // The items written on one line (injects, import, attach, field = value and
    // commands) end with ";", which closes the item's span; var, fn and nested
    // blocks close themselves.
    auto closeItem = [&](uint32_t start, BlockField* field, AttachDecl* attach, Expr* command) -> Status {
        QM_TRY(expect(TokenKind::Semicolon, "expected ;"));
        // lastEnd_ is now the end of the ";", so "hp = 5;" at offset 10 gets start 10 and end 17.
        // The pointer aims into a vector, so it must be used before the next push_back can move
        // the elements.
        if (field) {
            field->start = start;
            field->end = lastEnd_;
        }
        if (attach) {
            attach->start = start;
            attach->end = lastEnd_;
        }
        if (command) {
            // Replaces the span parseExpr gave the call, which stopped before the ";".
            command->span.offset = start;
            command->span.length = lastEnd_ - start;
        }
        return success();
    };

    while (!at(TokenKind::RightBrace)) {
        if (at(TokenKind::Semicolon)) {
            QM_TRY(advance());
            continue;
        }
        if (!at(TokenKind::Identifier)) return fail("expected a field, attach, a block or }");
        const Token word = current_;
        const uint32_t start = word.position;

        // var, injects, attach and fn are chosen by the word alone, so none of them can name a
        // field. import can: "import = 5" falls through to the assignment case.
        if (word.text == "var") {
            QM_TRY(advance());
            QM_TRY_ASSIGN(const FieldDecl variable, parseField(true, false));
            variables.push_back(variable);
            continue;
        }
        if (word.text == "injects") {
            QM_TRY(advance());
            for (;;) {
                QM_TRY_ASSIGN(const std::string_view trait, qualifiedName("trait"));
                injected.push_back(trait);
                if (!at(TokenKind::Comma)) break;
                QM_TRY(advance());
            }
            QM_TRY(closeItem(start, nullptr, nullptr, nullptr));
            continue;
        }
        QM_TRY_ASSIGN(const Token* next, peek());
        // Copied out, since the import branch tests it again after advancing.
        const TokenKind nextKind = next->kind;
        if (word.text == "import" && (nextKind == TokenKind::String || nextKind == TokenKind::Identifier)) {
            if (hasSameAs()) return fail("a block imports one block (import \xE2\x80\xA6 once)");
            QM_TRY(advance());
            Expr* value = nullptr;
            if (nextKind == TokenKind::String) {
                const Token text = current_;
                QM_TRY_ASSIGN(const std::string_view content, unescape(text.text));
                QM_TRY(advance());
                value = makeExpr(ExprKind::Literal, word.line, text.position);
                std::construct_at(&value->literal, LiteralExpr{Value::ofString(content)});
                finishSpan(value, text.position);
            } else {
                const uint32_t pathStart = current_.position;
                QM_TRY_ASSIGN(std::string_view importPath, qualifiedName("block"));
                if (at(TokenKind::Less)) {
                    QM_TRY(advance());
                    QM_TRY_ASSIGN(const std::string_view kind, expectName("block kind"));
                    QM_TRY(expect(TokenKind::Greater, "expected > after the block kind"));
                    // The kind travels inside the path text: characters::c_scout<hero> stays one
                    // string, without spaces.
                    importPath = concat({importPath, "<", kind, ">"});
                }
                value = makeExpr(ExprKind::Path, word.line, pathStart);
                std::construct_at(&value->path, PathExpr{importPath});
                finishSpan(value, pathStart);
            }
            // The zero offsets are placeholders that closeItem fills.
            assignments.push_back(BlockField{"same_as", value, 0, 0});
            QM_TRY(closeItem(start, &assignments.back(), nullptr, nullptr));
            continue;
        }
        if (word.text == "attach") {
            QM_TRY(advance());
            AttachDecl attach;
            attach.line = word.line;
            QM_TRY_ASSIGN(attach.componentPath, qualifiedName("component"));
            if (!at(TokenKind::LeftParen)) return fail("expected ( after the component");
            ExprList positional;
            QM_TRY(parseArgs(positional, attach.args));
            if (!positional.empty()) return fail("attach takes named parameters (p = value)");
            attachments.push_back(attach);
            QM_TRY(closeItem(start, nullptr, &attachments.back(), nullptr));
            continue;
        }
        if (word.text == "fn") {
            makeComponent();
            FnDecl* fn = nullptr;
            {
                // A method body is code inside a data block: its names resolve to locals or
                // component variables again, and host and self are allowed. The inner scope ends
                // both settings before the next item is read.
                const Restore<bool> keepMethod(inMethod_, true);
                const Restore<bool> keepDataOff(dataMode_, false);
                QM_TRY_ASSIGN(fn, parseFn(component));
            }
            if (!methodNames.add(fn->name)) return methodTwice(fn->name);
            methods.push_back(fn);
            continue;
        }
        // Two words in a row, or a word and a string, open a nested block. Nothing is consumed
        // yet, because parseBlock reads the kind word itself.
        if (!syntax::isKeyword(word.text) && (nextKind == TokenKind::Identifier || nextKind == TokenKind::String)) {
            QM_TRY_ASSIGN(const Block child, parseBlock());
            children.push_back(child);
            continue;
        }
        if (nextKind == TokenKind::Assign) {
            if (word.text == "same_as")
                return fail("write import: import characters::c_scout; import \"03_museum/card\";");
            QM_TRY(advance());
            QM_TRY(advance());
            QM_TRY_ASSIGN(Expr* value, parseExpr());
            assignments.push_back(BlockField{word.text, value, 0, 0});
            QM_TRY(closeItem(start, &assignments.back(), nullptr, nullptr));
            continue;
        }
        if (nextKind == TokenKind::ColonColon || nextKind == TokenKind::LeftParen) {
            if (block.kind != "scene" && block.kind != "dialog")
                return fail("commands are in scene and dialog blocks only");
            QM_TRY_ASSIGN(Expr* command, parseExpr());
            // "start(1) + 2" parses as Binary and a::b without parentheses as Path, so both are
            // refused.
            if (command->kind != ExprKind::Call) return fail("expected a command");
            commands.push_back(command);
            QM_TRY(closeItem(start, nullptr, nullptr, command));
            continue;
        }
        return fail("expected a field, attach, a block or }");
    }
    // Taken while current_ is still the "}"; the end is one past it.
    block.endOffset = current_.position + 1;
    QM_TRY(advance());

    if (!methods.empty() || !injected.empty()) {
        makeComponent();
        component->name = path;
        component->modulePath = modulePath_;
        const std::string_view hostKind = block.kind == "hero" ? std::string_view("fighter") : block.kind;
        component->hostKinds = listOf(std::vector<std::string_view>{hostKind});
        component->supertraits = listOf(injected);
        component->fns = listOf(methods);
        component->line = block.line;
        component->position = block.position;
        component->bodyEnd = block.endOffset;
        component->bodyStart = 0;
        // Nested blocks finished inside the loop, so their components are queued ahead of the
        // enclosing one's.
        pendingComponents_.push_back(component);
        block.component = component;
    }
    block.assignments = listOf(assignments);
    block.attachments = listOf(attachments);
    block.variables = listOf(variables);
    block.children = listOf(children);
    block.commands = listOf(commands);
    return block;
}

} // namespace qm
