// The parse tree's shape for the cases where the grammar decides something
// subtle: grouping, what a name means, spans, slots, implicit components.
#include "parse_helpers.h"
#include "script/front/tree_print.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace qm {
namespace {

using testing::Parsed;
using testing::parseInto;

// The printed tree without its " @line" marks.
std::string withoutLines(const std::string& printed)
{
    // A mark is a space, an @ and digits, so "local 0 @12\n" comes out as "local 0\n".
    std::string out;
    for (size_t i = 0; i < printed.size(); ++i) {
        // The digit test is what keeps object literals whole: in "object @a::b::c" a letter
        // follows the @, so the text is copied. The cast to unsigned char is needed because
        // std::isdigit is undefined for negative char values.
        if (printed.compare(i, 2, " @") == 0 && i + 2 < printed.size() && std::isdigit(static_cast<unsigned char>(printed[i + 2]))) {
            // This puts i on the first digit. The loop below stops on the last one, and the for
            // statement's own ++i then steps past it.
            i += 2;
            while (i + 1 < printed.size() && std::isdigit(static_cast<unsigned char>(printed[i + 1]))) ++i;
            continue;
        }
        out += printed[i];
    }
    return out;
}

// The tree of one expression, written as a method's return value, where the
// locals a, b, c and xs exist and other names are variables of self.
std::string exprTree(const std::string& expression)
{
    // The tree belongs to parsed, which lives until the printed text has been returned as a string
    // of its own.
    Parsed parsed;
    // Parameters take the first slots in order, so a, b, c and xs print as local 0, 1, 2 and 3 in
    // the expected trees. The component around the method gives unknown names a self to belong to,
    // so T prints as self-var T.
    parseInto(parsed, "component C { fn f(a, b, c, xs) { return " + expression + "; } }");
    EXPECT_EQ(parsed.error, Error::None) << expression << ": " << parsed.diagnostic.message;
    // EXPECT_EQ lets the function go on after a failed parse, so a missing module has to be caught
    // before it is dereferenced. The empty result then fails the caller's comparison as well.
    if (!parsed.module) return {};
    const Stmt& stmt = parsed.top().components[0]->fns[0]->body[0];
    return withoutLines(printExpr(*stmt.returnStmt.value));
}

TEST(ScriptParser, OperatorsGroupByPrecedenceAndFromTheLeft)
{
    // Indentation shows the grouping: a deeper node is an operand of the one above it. Two rows
    // are easy to misread. "not a == b" compares (not a) with b, because not binds tighter than
    // ==, and "a < b is T" asks the trait question about the whole comparison. Parentheses leave
    // no node of their own, as "(a)" shows.
    const std::pair<const char*, const char*> cases[] = {
        {"a - b - c", "binary sub\n  binary sub\n    local 0\n    local 1\n  local 2\n"},
        {"-a.b", "unary minus\n  field .b\n    local 0\n"},
        {"not a == b", "binary eq\n  unary not\n    local 0\n  local 1\n"},
        {"1 + 2 * 3 % 4",
         "binary add\n  literal int 1\n  binary mod\n    binary mul\n      literal int 2\n      literal int 3\n"
         "    literal int 4\n"},
        {"a or b and c", "or\n  local 0\n  and\n    local 1\n    local 2\n"},
        {"a < b is T", "trait-query is T\n  binary lt\n    local 0\n    local 1\n"},
        {"not a is T", "trait-query is T\n  unary not\n    local 0\n"},
        {"a == b != c", "binary ne\n  binary eq\n    local 0\n    local 1\n  local 2\n"},
        {"!-a", "unary not\n  unary minus\n    local 0\n"},
        {"(a)", "local 0\n"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(exprTree(expression), expected) << expression;
    // A call cannot follow a call: the parse stops before the second "(".
    Parsed parsed;
    parseInto(parsed, "fn f() { return f(1)(2); }");
    // f(1) is already a complete return value, so the complaint comes from the return statement,
    // which wants its semicolon where the second parenthesis stands.
    EXPECT_EQ(parsed.diagnostic.message, "expected ; after return");
}

TEST(ScriptParser, TraitQueriesNeedACapitalNameThatIsNoLocal)
{
    // A query needs a single argument whose last part starts with a capital and which names no
    // local. So m::T qualifies, while t, m::t, the local b and the pair (T, 1) each fall back to
    // an ordinary method call. The word is has no such call form, so a.is(T) stays a method call.
    // After a dot even trait and if are plain names.
    const std::pair<const char*, const char*> cases[] = {
        {"a.is(T)", "method-call .is\n  local 0\n  self-var T\n"},
        {"a.as(T)", "trait-query as T\n  local 0\n"},
        {"a.get(m::T)", "trait-query get m::T\n  local 0\n"},
        {"a.all(T)", "trait-query all T\n  local 0\n"},
        {"a.as(t)", "method-call .as\n  local 0\n  self-var t\n"},
        {"a.as(m::t)", "method-call .as\n  local 0\n  path m::t\n"},
        {"a.as(b)", "method-call .as\n  local 0\n  local 1\n"},
        {"a.as(T, 1)", "method-call .as\n  local 0\n  self-var T\n  literal int 1\n"},
        {"a.trait", "field .trait\n  local 0\n"},
        {"a.if(1)", "method-call .if\n  local 0\n  literal int 1\n"},
        {"xs[0].b", "field .b\n  index\n    local 3\n    literal int 0\n"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(exprTree(expression), expected) << expression;
}

TEST(ScriptParser, LiteralsListsMapsAndArguments)
{
    // Named arguments may be written with = or with a colon, and both give the same node, while ==
    // stays an operator, so f(a == 1) passes one positional argument. The classic forms look names
    // up without regard to case: "This" is recognised as this, and "B" finds the parameter b in
    // slot 1, though both keep their written spelling.
    const std::pair<const char*, const char*> cases[] = {
        {"2147483647", "literal int 2147483647\n"},
        {"1.5e1", "literal float 15\n"},
        {"\"a\\tb\"", "literal string \"a\\tb\"\n"},
        {"~k\"look\"", "literal string \"look\" sigil 10\n"},
        {"[]", "list 0\n"},
        {"[1,]", "list 1\n  literal int 1\n"},
        {"{}", "map 0\n"},
        {"{1: 2,}", "map 1\n  entry\n    literal int 1\n    literal int 2\n"},
        {"f(x = 1, y: 2)", "call f\n  named x\n    literal int 1\n  named y\n    literal int 2\n"},
        {"f(a == 1)", "call f\n  binary eq\n    local 0\n    literal int 1\n"},
        {"f(1,)", "call f\n  literal int 1\n"},
        {"@a::b::c", "object @a::b::c\n"},
        {"@\"x y\"", "object @x y\n"},
        {"m::n", "path m::n\n"},
        {"m::n(1)", "call m::n\n  literal int 1\n"},
        {"host", "host\n"},
        {"self", "self\n"},
        {"classic::name(\"This\")", "classic-var \"This\" this\n"},
        {"classic::maybe(\"B\")", "classic-var \"B\" slot 1\n"},
        {"classic::not(a)", "classic-op not\n  local 0\n"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(exprTree(expression), expected) << expression;
}

TEST(ScriptParser, DataModeReadsBareNamesAsPaths)
{
    Parsed parsed;
    // No function surrounds this call, so there are no locals and no self for a bare name to refer
    // to. That is why melee becomes a path here, where exprTree would give a self-var. The words
    // true and nil remain literals.
    parseInto(parsed, "Row(kind = melee, other = nowhere(1), flag = true, none = nil);");
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    EXPECT_EQ(withoutLines(printExpr(*parsed.top().calls[0])),
              "call Row\n  named kind\n    path melee\n  named other\n    call nowhere\n      literal int 1\n"
              "  named flag\n    literal bool true\n  named none\n    literal nil\n");
}

TEST(ScriptParser, StatementsAndLocalSlots)
{
    Parsed parsed;
    // The line breaks and indentation in this text count, because the expected tree records byte
    // offsets. The first line takes 13 bytes and the next is indented by two, so var x = 1; starts
    // at 15 and is 10 bytes long, printed as 15+10. Any edit here shifts the numbers after it.
    parseInto(parsed, "fn f(p, q) {\n"
                      "  var x = 1;\n"
                      "  var list ys;\n"
                      "  if (p) { var inner; } else q = 2;\n"
                      "  inner = 3;\n"
                      "  var x;\n"
                      "  for (i in 0..p) ;\n"
                      "  for v in ys { }\n"
                      "  return;\n"
                      "  { }\n"
                      "  ;\n"
                      "  classic::add(1, 2);\n"
                      "}");
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    const FnDecl& fn = *parsed.top().fns[0];
    // Locals belong to the whole function: inner is declared inside the if block, yet the later
    // assignment still reaches slot 4, and the second var x reuses slot 2. The empty block and the
    // lone semicolon leave no statement, and a bare return carries a nil literal. The declaration
    // and the assignment made from var x = 1 share one span.
    EXPECT_EQ(withoutLines(printStmts(fn.body)),
                  "declare 2 other 15+10\n"
                  "assign 15+10\n  to local 2 =\n    literal int 1\n"
                  "declare 3 other 28+12\n"
                  "if 43+33\n  local 0\n  then\n    declare 4 other 52+10\n  else\n    assign 70+6\n"
                  "      to local 1 =\n        literal int 2\n"
                  "assign 79+10\n  to local 4 =\n    literal int 3\n"
                  "declare 2 other 92+6\n"
                  "for 5 101+17\n  literal int 0\n  to\n    local 0\n  do\n"
                  "for 6 121+15\n  local 3\n  do\n"
                  "return 139+7\n  literal nil\n"
                  "expression 159+19\n  classic-op add\n    literal int 1\n    literal int 2\n");
    const std::vector<std::string_view> locals(fn.locals.begin(), fn.locals.end());
    // The position in this list is the slot number. Parameters come first, and x stands once
    // although it is declared twice, which gives 7 names and not 8.
    EXPECT_EQ(locals, (std::vector<std::string_view>{"p", "q", "x", "ys", "inner", "i", "v"}));
    EXPECT_EQ(fn.localsCount, 7);
    EXPECT_EQ(fn.params[0].slot, 0);
    EXPECT_EQ(fn.params[1].slot, 1);
    // var x = 1 is two statements, both on the line of var.
    EXPECT_EQ(fn.body[0].line, 2u);
    EXPECT_EQ(fn.body[1].line, 2u);
    EXPECT_EQ(fn.body[0].source, "test.qms");
    const SourceSpan ifSpan = fn.body[3].span;
    // Statement 3 is the if, since var x = 1 takes up two places and var list ys one. Its span
    // runs through the else branch and that branch's semicolon.
    EXPECT_EQ(parsed.module->source.substr(ifSpan.offset, ifSpan.length), "if (p) { var inner; } else q = 2;");
}

TEST(ScriptParser, ClassicFailKeepsItsCodeOnlyInTheFoundation)
{
    const char* source = "fn f() {\n classic::fail(\"ParseError\", \"a.qms\", 3, \"broken\"); }";
    // The same text is parsed twice, and the foundation flag alone decides the code: ParseError is
    // kept with it and becomes ScriptFault without it. File, line and message come through
    // unchanged both times.
    for (const bool foundation : {false, true}) {
        Parsed parsed;
        parseInto(parsed, source, foundation);
        ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
        const Stmt& stmt = parsed.top().fns[0]->body[0];
        // This is an assertion and not an expectation because the lines below follow stmt.fail,
        // which is meaningful for a Fail statement.
        ASSERT_EQ(stmt.kind, StmtKind::Fail);
        EXPECT_EQ(stmt.fail->code, foundation ? Error::ParseError : Error::ScriptFault);
        EXPECT_EQ(stmt.fail->file, "a.qms");
        EXPECT_EQ(stmt.fail->line, 3u);
        EXPECT_EQ(stmt.fail->message, "broken");
        EXPECT_EQ(stmt.line, 2u);
    }
}

TEST(ScriptParser, ExpressionSpansCoverTheWrittenText)
{
    const std::string source = "component C { fn f(a) { g(a + 1 * 2, a.b[3].m(4), -a, \"s\", [1, 2], @x); } }";
    Parsed parsed;
    parseInto(parsed, source);
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    const Stmt& stmt = parsed.top().components[0]->fns[0]->body[0];
    const Expr& call = *stmt.expression.expr;
    // Span offsets count from the start of the module's own source, so the text is cut from there.
    auto text = [&](SourceSpan span) { return std::string(parsed.module->source.substr(span.offset, span.length)); };
    // The statement's span takes in the closing semicolon, and the span of the call inside it
    // stops at the parenthesis.
    EXPECT_EQ(text(stmt.span), "g(a + 1 * 2, a.b[3].m(4), -a, \"s\", [1, 2], @x);");
    EXPECT_EQ(text(call.span), "g(a + 1 * 2, a.b[3].m(4), -a, \"s\", [1, 2], @x)");
    const char* arguments[] = {"a + 1 * 2", "a.b[3].m(4)", "-a", "\"s\"", "[1, 2]", "@x"};
    for (uint32_t i = 0; i < call.call.args.count; ++i) EXPECT_EQ(text(call.call.args[i]->span), arguments[i]);
    // The first argument is the addition, because * binds tighter, so its right operand is the
    // product and covers just "1 * 2".
    EXPECT_EQ(text(call.call.args[0]->binary.right->span), "1 * 2");

    // A chain that starts with a parenthesised operand spans from its "(".
    Parsed grouped;
    parseInto(grouped, "component C { fn f(a) { return (a + 1) * (a).b is T; } }");
    ASSERT_EQ(grouped.error, Error::None) << grouped.diagnostic.message;
    const Expr& query = *grouped.top().components[0]->fns[0]->body[0].returnStmt.value;
    auto groupedText = [&](SourceSpan span) {
        return std::string(grouped.module->source.substr(span.offset, span.length));
    };
    EXPECT_EQ(groupedText(query.span), "(a + 1) * (a).b is T");
    EXPECT_EQ(groupedText(query.traitQuery.subject->span), "(a + 1) * (a).b");
    // The parentheses are not part of the operand's own span, so this is "a + 1", while the
    // product that begins with the same operand starts at the bracket. The next line shows the
    // same for (a).b, where the field access includes the brackets around a.
    EXPECT_EQ(groupedText(query.traitQuery.subject->binary.left->span), "a + 1");
    EXPECT_EQ(groupedText(query.traitQuery.subject->binary.right->span), "(a).b");
}

TEST(ScriptParser, NamesAreInternedAndResolutionCellsStartEmpty)
{
    Parsed parsed;
    // The source writes the names with capitals and the checks below look them up in other
    // spellings, such as Hp as "hp" and Go as "GO". The ids match because names that differ only
    // in case share one id.
    parseInto(parsed, "component C { var Hp; fn f(a) { a.Field = Go(a.Run(1)); Mana = a is Brave; } }");
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    const ComponentDecl& component = *parsed.top().components[0];
    EXPECT_EQ(component.fields[0].nameId, names::find("hp"));
    const Stmt& first = component.fns[0]->body[0];
    EXPECT_EQ(first.assign.field.nameId, names::find("field"));
    const Expr& call = *first.assign.value;
    EXPECT_EQ(call.call.nameId, names::find("GO"));
    // The parser creates the target cell but leaves it Unresolved. The trait cell checked at the
    // end is in the same state, present with the tag None.
    EXPECT_EQ(call.call.target->kind, CallTargetKind::Unresolved);
    // The argument a.Run(1) is a method call, which keeps its name id in a separate call node.
    EXPECT_EQ(call.call.args[0]->methodCall.call->nameId, names::find("run"));
    const Stmt& second = component.fns[0]->body[1];
    EXPECT_EQ(second.assign.selfVar.nameId, names::find("mana"));
    EXPECT_EQ(second.assign.value->traitQuery.trait->tag, TraitRefTag::None);
}

TEST(ScriptParser, ModuleBodiesInOrder)
{
    Parsed empty;
    parseInto(empty, "");
    ASSERT_EQ(empty.error, Error::None);
    // Even an empty text yields one declaration, the top level with an empty path, so callers can
    // take the first one without a check.
    ASSERT_EQ(empty.module->decls.count, 1u);
    EXPECT_TRUE(empty.top().modulePath.empty());
    EXPECT_TRUE(empty.top().blocks.empty() && empty.top().calls.empty() && empty.top().fns.empty());

    Parsed parsed;
    parseInto(parsed, "module a { module b { item x { fn f() {} } } }\nmodule c::d { }");
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    const List<Decl>& decls = parsed.module->decls;
    // There is one entry per module body plus the top level, in the order the bodies open: "", a,
    // a::b, c::d. Nested paths are joined with ::, and module c::d adds a single entry, with none
    // for c.
    ASSERT_EQ(decls.count, 4u);
    EXPECT_EQ(decls[0].modulePath, "");
    EXPECT_EQ(decls[1].modulePath, "a");
    EXPECT_EQ(decls[2].modulePath, "a::b");
    EXPECT_EQ(decls[3].modulePath, "c::d");
    // The block's implicit component belongs to the body that holds the block.
    EXPECT_TRUE(decls[1].components.empty());
    ASSERT_EQ(decls[2].components.count, 1u);
    EXPECT_EQ(decls[2].components[0]->modulePath, "a::b");
}

TEST(ScriptParser, WordsThatAreNoDeclarationHereStartCalls)
{
    Parsed parsed;
    // What follows the word decides: with a parenthesis after it, struct or enum is the name of a
    // call, and with a name after it, it opens a declaration, as in the second half of this test.
    parseInto(parsed, "struct(1); enum(x = 2);");
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    ASSERT_EQ(parsed.top().calls.count, 2u);
    EXPECT_EQ(parsed.top().calls[0]->call.name, "struct");
    EXPECT_EQ(parsed.top().calls[1]->call.name, "enum");

    Parsed hosts;
    // The host keeps both a and A, though they differ only in case. An empty enum and a comma
    // after the last value are accepted too.
    parseInto(hosts, "host H { int a; int A; }\nenum E { }\nenum F { A = -2147483647, B, }");
    ASSERT_EQ(hosts.error, Error::None) << hosts.diagnostic.message;
    EXPECT_EQ(hosts.top().hosts[0]->fields.count, 2u);
    EXPECT_TRUE(hosts.top().enums[0]->values.empty());
    EXPECT_EQ(hosts.top().enums[1]->values[0].value, -2147483647);
    // B has no written value, and the parser just records that. It does not count on from A.
    EXPECT_FALSE(hosts.top().enums[1]->values[1].hasValue);
}

TEST(ScriptParser, BlocksAndTheirImplicitComponents)
{
    Parsed parsed;
    // Whether a block gets an implicit component depends on its contents. A fn is enough, as in c
    // and h, and so is injects alone, as in i. Assignments, var, attach and child blocks are not,
    // so k has none.
    parseInto(parsed, "fighter \"a \\\"b\\\"\" { }\n"
                      "area a { area b { item c { fn f() {} } } }\n"
                      "hero h { fn g() {} }\n"
                      "item i { injects T; }\n"
                      "look k { x = 1; var y; attach C(); area z { } }\n"
                      "scene s { Go(); }");
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    const Decl& top = parsed.top();
    ASSERT_EQ(top.blocks.count, 6u);
    EXPECT_EQ(top.blocks[0].name, "a \"b\"");
    const Block& c = top.blocks[1].children[0].children[0];
    EXPECT_EQ(c.name, "c");
    ASSERT_NE(c.component, nullptr);
    // The component's name is the path of block names from the outermost inwards, joined with
    // slashes.
    EXPECT_EQ(c.component->name, "a/b/c");
    EXPECT_EQ(c.component->hostKinds[0], "item");
    EXPECT_EQ(c.component->fns[0]->owner, c.component);
    // The kind of host is not always the block's own word: a hero block gives a component for
    // fighter, whereas the item block above gives item.
    EXPECT_EQ(top.blocks[2].component->hostKinds[0], "fighter");
    EXPECT_EQ(top.blocks[3].component->supertraits[0], "T");
    EXPECT_TRUE(top.blocks[3].component->fns.empty());
    EXPECT_EQ(top.blocks[4].component, nullptr);
    EXPECT_EQ(top.blocks[4].attachments[0].args.count, 0u);
    // A bare call inside a scene is stored with the block as a command.
    EXPECT_EQ(top.blocks[5].commands.count, 1u);
    // Components: a/b/c, h, i, in the order their blocks ended.
    ASSERT_EQ(top.components.count, 3u);
    EXPECT_EQ(top.components[0]->name, "a/b/c");
    EXPECT_EQ(top.components[1]->name, "h");
    EXPECT_EQ(top.components[2]->name, "i");
}

TEST(ScriptParser, FieldTypesAndTypeCells)
{
    Parsed parsed;
    // Fields and parameters are put side by side because they record types differently. A field
    // keeps the text of its list type, while a parameter written list<int> or any keeps none.
    parseInto(parsed, "component C {\n"
                      "  var list<int> a;\n"
                      "  var list<list<m::T>> b;\n"
                      "  param c = 2;\n"
                      "  param Mood d;\n"
                      "  param string e \"doc\";\n"
                      "  fn f(p: list<int>, q: any, r: Mood, s: int, t) {}\n"
                      "}");
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    const ComponentDecl& component = *parsed.top().components[0];
    const List<FieldDecl>& fields = component.fields;
    EXPECT_EQ(fields[0].typeText, "list<int>");
    EXPECT_EQ(fields[0].type, TypeKind::Other);
    EXPECT_EQ(fields[0].typeRef, nullptr);
    // The two closing angle brackets stand together here, and each still closes its own list.
    EXPECT_EQ(fields[1].typeText, "list<list<m::T>>");
    EXPECT_TRUE(fields[2].typeText.empty());
    EXPECT_EQ(fields[2].type, TypeKind::Other);
    // Mood is no built-in type, so the field gets a cell for the type it refers to. Built-in types
    // and lists leave typeRef null, as fields[0] and params[3] show.
    EXPECT_NE(fields[3].typeRef, nullptr);
    EXPECT_EQ(fields[4].type, TypeKind::String);
    EXPECT_EQ(fields[4].doc, "doc");
    const List<ParamDecl>& params = component.fns[0]->params;
    EXPECT_TRUE(params[0].typeText.empty());
    EXPECT_EQ(params[0].type, TypeKind::Other);
    EXPECT_TRUE(params[1].typeText.empty());
    EXPECT_EQ(params[2].typeText, "Mood");
    EXPECT_NE(params[2].typeRef, nullptr);
    EXPECT_EQ(params[3].type, TypeKind::Int);
    EXPECT_TRUE(params[3].typeText.empty());
    EXPECT_EQ(params[3].typeRef, nullptr);
    EXPECT_EQ(params[4].slot, 4);
}

TEST(ScriptParser, TraitsTakeTheirBodysUsesAndEngineWordsOnlyInTheFoundation)
{
    Parsed parsed;
    // One use stands before the trait and one after it, and the trait sees both, so its uses are
    // those of the whole body and not just the ones read so far.
    parseInto(parsed, "use a;\ntrait T { fn f(); fn g() { } }\nuse b;");
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    const TraitDecl& trait = *parsed.top().traits[0];
    ASSERT_EQ(trait.uses.count, 2u);
    EXPECT_EQ(trait.uses[1], "b");
    EXPECT_EQ(trait.engine, nullptr);
    // An empty body and a missing body both leave the statement list empty. hasBody is what tells
    // g() { } from f();.
    EXPECT_FALSE(trait.methods[0].hasBody);
    EXPECT_TRUE(trait.methods[0].fn->body.empty());
    EXPECT_TRUE(trait.methods[1].hasBody);
    EXPECT_EQ(trait.methods[0].engine, nullptr);

    // The source name gives no privileges; only the foundation flag does.
    Parsed named;
    parseInto(named, "role trait R { }", false, "engine.qms");
    EXPECT_EQ(named.error, Error::ParseError);

    Parsed foundation;
    parseInto(foundation, "role trait R { fn f(); }\nmark trait M { }\ntrait P { param x; live fn g(); }", true);
    ASSERT_EQ(foundation.error, Error::None) << foundation.diagnostic.message;
    EXPECT_TRUE(foundation.module->foundation);
    const List<TraitDecl*>& traits = foundation.top().traits;
    EXPECT_EQ(traits[0]->engine->kind, TraitKind::Role);
    EXPECT_EQ(traits[1]->engine->kind, TraitKind::Mark);
    // In the foundation even a plain trait carries engine data, with the kind Trait. Outside it
    // the pointer is null, as checked above, so code must test it before use.
    EXPECT_EQ(traits[2]->engine->kind, TraitKind::Trait);
    // The role's method states no way of combining, and "all" is what it gets by default.
    EXPECT_EQ(traits[0]->methods[0].engine->combine, "all");
    EXPECT_TRUE(traits[2]->methods[0].engine->live);
}

TEST(ScriptParser, TheTreeOutlivesTheCallersText)
{
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    // The result is declared out here so that it outlives the inner block, and it starts as an
    // error until parseModule replaces it.
    Result<Module*> module = Error::OutOfMemory;
    {
        std::string source = "Row(name = \"kept\");";
        std::string name = "rows.qms";
        module = parseModule(arena, source, name, diagnostic);
        // Both strings are overwritten before they are destroyed. A tree that still pointed into
        // them would then show x characters, where freed memory might by chance still hold the old
        // text.
        source.assign(source.size(), 'x');
        name.assign(name.size(), 'x');
    }
    ASSERT_TRUE(module);
    EXPECT_EQ((*module)->sourceName, "rows.qms");
    EXPECT_EQ((*module)->decls[0].calls[0]->call.named[0].value->literal.value.asString(), "kept");
}

TEST(ScriptParser, LinesStayTrueAfterAnEscapedLineFeed)
{
    Parsed parsed;
    parseInto(parsed, "Row(a = \"one\\\ntwo\",\n b = 1);\nRow(c = 2);");
    ASSERT_EQ(parsed.error, Error::None) << parsed.diagnostic.message;
    EXPECT_EQ(parsed.top().calls[0]->call.named[0].value->line, 1u);
    EXPECT_EQ(parsed.top().calls[0]->call.named[1].value->line, 3u);
    // The second call shows that the count stays right after the statement that held the string
    // has ended.
    EXPECT_EQ(parsed.top().calls[1]->line, 4u);
}

// A resource that refuses every allocation after the first `budget` ones.
class LimitedResource : public std::pmr::memory_resource {
public:
    // The budget counts requests and not bytes: with 2, two allocations succeed and the third
    // throws.
    explicit LimitedResource(size_t budget) : budget_(budget) {}

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        if (budget_ == 0) throw std::bad_alloc();
        --budget_;
        return upstream_.allocate(bytes, alignment);
    }
    // Freeing does nothing here because the upstream arena returns its memory all at once when it
    // is destroyed.
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

    size_t budget_;
    std::pmr::monotonic_buffer_resource upstream_;
};

TEST(ScriptParser, RunningOutOfArenaIsOutOfMemory)
{
    const std::string source = testing::readFileText(
        std::string(QM_TEST_SOURCE_DIR) + "/golden/logic.qms");
    bool parsedWhole = false;
    // The budget grows by one each round, so the parse is stopped at each of its allocations in
    // turn. A parse that needs three fails with 0, 1 and 2 and succeeds with 3. The upper bound
    // keeps the loop finite if it never succeeds.
    for (size_t budget = 0; budget < 100000 && !parsedWhole; ++budget) {
        // Each round has a fresh arena, since the budget is used up and a broken-off parse leaves
        // its nodes behind.
        LimitedResource arena(budget);
        ParseDiagnostic diagnostic;
        Result<Module*> module = parseModule(arena, source, "logic.qms", diagnostic);
        if (module) {
            parsedWhole = true;
        } else {
            // An error of another kind would mean that a failed allocation had been taken for a
            // fault in the script. The budget in the message says which allocation it was.
            ASSERT_EQ(module.error(), Error::OutOfMemory) << budget << ": " << diagnostic.message;
        }
    }
    EXPECT_TRUE(parsedWhole);
}

} // namespace
} // namespace qm
