/*
 * Writes a parsed module, expression or statement list as indented text, one line for each node or
 * label. Every entry point makes its own TreePrinter, starts at depth 0 or 1 and returns the
 * collected text. The methods follow the tree downwards and call each other with a larger depth
 * for children, and all of them write through line() into the one shared string. The order of the
 * output follows the lists of the tree, grouped by kind of declaration, so equal trees give equal
 * text. The tree is only read, and child pointers that are not tested here must be set.
 */
#include "script/front/tree_print.h"

#include "platform/text.h"

#include <cstdio>

namespace qm {

namespace {

class TreePrinter {
public:
    std::string out;

    // Two blanks per level, so depth 3 starts at column 6. The text must hold no raw line break,
    // or one node would take two lines; string values and doc texts therefore pass through
    // quoted() first.
    void line(int depth, const std::string& text)
    {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += text;
        out += '\n';
    }

    // Escapes quotes, backslashes and control bytes, so the result stays on one line: a byte of
    // value 7 becomes \x07. Bytes from 0x80 up are copied as they are, which keeps UTF-8 text
    // readable.
    static std::string quoted(std::string_view text)
    {
        std::string result = "\"";
        for (const char c : text) {
            // Where char is signed, a byte from 0x80 up is negative and would pass the < 0x20 test
            // without this cast.
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                result += '\\';
                result += c;
            } else if (c == '\n') {
                result += "\\n";
            } else if (c == '\t') {
                result += "\\t";
            } else if (byte < 0x20 || byte == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                result += hex;
            } else {
                result += c;
            }
        }
        return result + "\"";
    }

    // The separator goes before each item but the first, so an empty list prints as [].
    static std::string names(const List<std::string_view>& list)
    {
        std::string result = "[";
        for (uint32_t i = 0; i < list.count; ++i) {
            if (i) result += ", ";
            result += list[i];
        }
        return result + "]";
    }

    static std::string at(uint32_t line) { return text::cat(" @", line); }
    // Offset and length, not start and end: 12+5 covers the bytes 12 to 16. Ranges printed with ..
    // elsewhere give start and end instead.
    static std::string spanOf(SourceSpan span) { return text::cat(" ", span.offset, "+", span.length); }

    // The type word comes first so that values with similar text stay distinct: int 1, float 1 and
    // string "1".
    static std::string valueText(const Value& value)
    {
        switch (value.tag) {
        case ValueTag::Int: return text::cat("int ", value.asInt());
        case ValueTag::Float: {
            char number[48];
            // Nine significant digits are enough to tell any two 32-bit floats apart; 0.1 prints
            // as 0.100000001.
            std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value.asFloat()));
            return text::cat("float ", number);
        }
        case ValueTag::String: return text::cat("string ", quoted(value.asString()));
        case ValueTag::Nil: return "nil";
        case ValueTag::Bool: return value.asBool() ? "bool true" : "bool false";
        default: return "value?";
        }
    }

    // Positional arguments come first, then named ones under a label line of their own. How the
    // two were mixed in the source cannot be seen in the output.
    void args(int depth, const ExprList& positional, const List<NamedArg>& named)
    {
        for (const Expr* arg : positional) expr(depth, *arg);
        for (const NamedArg& arg : named) {
            line(depth, text::cat("named ", arg.name));
            expr(depth + 1, *arg.value);
        }
    }

    // Prints the node's line and then its operands one level deeper, in evaluation-neutral tree
    // order such as left before right. Each case returns, so only a kind without a case reaches
    // the last line, which prints its number. A new ExprKind needs a case here.
    void expr(int depth, const Expr& e)
    {
        const std::string where = at(e.line);
        switch (e.kind) {
        case ExprKind::Literal: {
            std::string head = text::cat("literal ", valueText(e.literal.value));
            // Printed as a number, and only when a sigil is set, so plain literals stay short.
            if (e.sigil != SigilKind::None) head += text::cat(" sigil ", static_cast<int>(e.sigil));
            line(depth, head + where);
            return;
        }
        case ExprKind::Local: line(depth, text::cat("local ", e.local.slot, where)); return;
        case ExprKind::ClassicVar: {
            // The variable's text is quoted; the slot appears only when hasLocal is set, since
            // v.slot has no meaning to print otherwise.
            const ClassicVarExpr& v = e.classicVar;
            std::string head = text::cat("classic-var ", quoted(v.text));
            if (v.hasLocal) head += text::cat(" slot ", v.slot);
            if (v.isThis) head += " this";
            line(depth, head + where);
            return;
        }
        case ExprKind::Call:
            // The same node kind serves both calls; only isSuper changes the first word.
            line(depth, text::cat(e.call.isSuper ? "super-call " : "call ", e.call.name, where));
            args(depth + 1, e.call.args, e.call.named);
            return;
        case ExprKind::ClassicOp:
            line(depth, text::cat("classic-op ", classic::opName(e.classicOp.op), where));
            args(depth + 1, e.classicOp.args, {});
            return;
        case ExprKind::Unary:
            line(depth, text::cat(e.unary.op == UnaryOp::Minus ? "unary minus" : "unary not", where));
            expr(depth + 1, *e.unary.operand);
            return;
        case ExprKind::Binary:
            line(depth, text::cat("binary ", binaryOpName(e.binary.op), where));
            expr(depth + 1, *e.binary.left);
            expr(depth + 1, *e.binary.right);
            return;
        case ExprKind::Logical:
            line(depth, text::cat(e.logical.isOr ? "or" : "and", where));
            expr(depth + 1, *e.logical.left);
            expr(depth + 1, *e.logical.right);
            return;
        case ExprKind::Assignment:
            line(depth, text::cat("assign-expr", where));
            // Shares the printer of assignment statements, so target and value look the same in
            // both places.
            assignment(depth + 1, *e.assign.assignment);
            return;
        case ExprKind::SelfVar: line(depth, text::cat("self-var ", e.selfVar.name, where)); return;
        case ExprKind::Host: line(depth, "host" + where); return;
        case ExprKind::Self: line(depth, "self" + where); return;
        case ExprKind::Field:
            line(depth, text::cat("field .", e.field.name, where));
            expr(depth + 1, *e.field.object);
            return;
        case ExprKind::Index:
            line(depth, "index" + where);
            expr(depth + 1, *e.index.object);
            expr(depth + 1, *e.index.index);
            return;
        case ExprKind::List:
            line(depth, text::cat("list ", e.list.items.count, where));
            for (const Expr* item : e.list.items) expr(depth + 1, *item);
            return;
        case ExprKind::Map:
            line(depth, text::cat("map ", e.map.keys.count, where));
            // Keys and values are parallel lists, so values must hold an item for each key. The
            // entry line keeps the pairs apart.
            for (uint32_t i = 0; i < e.map.keys.count; ++i) {
                line(depth + 1, "entry");
                expr(depth + 2, *e.map.keys[i]);
                expr(depth + 2, *e.map.values[i]);
            }
            return;
        case ExprKind::ObjectByName: line(depth, text::cat("object @", e.objectByName.name, where)); return;
        case ExprKind::MethodCall: {
            const MethodCall& call = *e.methodCall.call;
            line(depth, text::cat("method-call .", call.name, where));
            expr(depth + 1, *call.object);
            args(depth + 1, call.args, call.named);
            return;
        }
        case ExprKind::Path: line(depth, text::cat("path ", e.path.text, where)); return;
        case ExprKind::TraitQuery: {
            static constexpr const char* kQueries[] = {"is", "as", "get", "all"};
            // The mask keeps the index within the four names; a value of 4 would print as is. The
            // order of kQueries must follow the values of the enum.
            line(depth, text::cat("trait-query ", kQueries[static_cast<int>(e.traitQuery.query) & 3], " ",
                                  e.traitQuery.traitName, where));
            expr(depth + 1, *e.traitQuery.subject);
            return;
        }
        }
        line(depth, text::cat("expr? ", static_cast<int>(e.kind)));
    }

    // Prints the target with its operator and then the value one level deeper. For x += 2 with x
    // in slot 0 the lines are to local 0 += and, below it, the literal.
    void assignment(int depth, const Assignment& a)
    {
        static constexpr const char* kOps[] = {"=", "+=", "-="};
        // Indexed by the value of AssignOp, so a new operator needs an entry here; the remainder
        // only keeps the index inside the table.
        const char* op = kOps[static_cast<int>(a.op) % 3];
        switch (a.targetKind) {
        case AssignTargetKind::Local: line(depth, text::cat("to local ", a.local.slot, " ", op)); break;
        case AssignTargetKind::ClassicVar:
            line(depth, text::cat("to classic-var ", quoted(a.classicVar.text), " ", op));
            break;
        case AssignTargetKind::SelfVar: line(depth, text::cat("to self-var ", a.selfVar.name, " ", op)); break;
        case AssignTargetKind::Field:
            line(depth, text::cat("to field .", a.field.name, " ", op));
            // The object is printed before the value and at the same depth, so the first child
            // belongs to the target.
            expr(depth + 1, *a.field.object);
            break;
        }
        // Outside the switch, because each kind of target has a value.
        expr(depth + 1, *a.value);
    }

    void stmts(int depth, const StmtList& list)
    {
        for (const Stmt& s : list) stmt(depth, s);
    }

    // Unlike expressions, statements also show their span. If n has slot 0, var int n = 3; at the
    // start of a source prints declare 0 int @1 0+14 and then assign @1 0+14, since both Stmts
    // cover the same 14 bytes.
    void stmt(int depth, const Stmt& s)
    {
        // Indexed by the value of TypeKind, so the order must match the enum.
        static constexpr const char* kTypeNames[] = {"int", "float", "string", "object", "bool", "other"};
        const std::string where = at(s.line) + spanOf(s.span);
        switch (s.kind) {
        case StmtKind::Expression:
            line(depth, "expression" + where);
            expr(depth + 1, *s.expression.expr);
            return;
        case StmtKind::LocalDecl:
            line(depth, text::cat("declare ", s.localDecl.slot, " ", kTypeNames[static_cast<int>(s.localDecl.type) % 6],
                                  where));
            return;
        case StmtKind::Assign:
            line(depth, "assign" + where);
            assignment(depth + 1, s.assign);
            return;
        case StmtKind::If:
            line(depth, "if" + where);
            expr(depth + 1, *s.ifStmt.condition);
            // The then label is printed even for an empty branch, the else label only for a branch
            // with statements. A missing else and else ; therefore look the same.
            line(depth + 1, "then");
            stmts(depth + 2, s.ifStmt.thenBody);
            if (!s.ifStmt.elseBody.empty()) {
                line(depth + 1, "else");
                stmts(depth + 2, s.ifStmt.elseBody);
            }
            return;
        case StmtKind::Return:
            line(depth, "return" + where);
            // No null test is needed: the parser stores a nil literal for a bare return.
            expr(depth + 1, *s.returnStmt.value);
            return;
        case StmtKind::While:
            line(depth, "while" + where);
            expr(depth + 1, *s.whileStmt.condition);
            line(depth + 1, "do");
            stmts(depth + 2, s.whileStmt.body);
            return;
        case StmtKind::For:
            line(depth, text::cat("for ", s.forStmt.slot, where));
            expr(depth + 1, *s.forStmt.iterable);
            // A to part appears only for a range written with .. between two expressions.
            if (s.forStmt.rangeEnd) {
                line(depth + 1, "to");
                expr(depth + 2, *s.forStmt.rangeEnd);
            }
            line(depth + 1, "do");
            stmts(depth + 2, s.forStmt.body);
            return;
        case StmtKind::Break: line(depth, "break" + where); return;
        case StmtKind::Continue: line(depth, "continue" + where); return;
        case StmtKind::Fail: {
            const FailInfo& f = *s.fail;
            // Shows the code as parseFail stored it, so for a project script this is the script
            // fault and not the name written in the call.
            line(depth, text::cat("fail ", errorName(f.code), " ", quoted(f.file), " ", f.line, " ", quoted(f.message),
                                  where));
            return;
        }
        }
        line(depth, text::cat("stmt? ", static_cast<int>(s.kind)));
    }

    // The word names the role of the field, as the same record serves params, variables and host
    // fields. The type is shown as its text, its kind number and a typeref mark for a named type.
    void field(int depth, const char* word, const FieldDecl& f)
    {
        std::string head = text::cat(word, " ", f.name);
        if (!f.typeText.empty()) head += text::cat(" : ", f.typeText);
        head += text::cat(" kind ", static_cast<int>(f.type));
        if (f.typeRef) head += " typeref";
        if (!f.doc.empty()) head += text::cat(" doc ", quoted(f.doc));
        line(depth, head + at(f.line));
        if (f.defaultValue) expr(depth + 1, *f.defaultValue);
    }

    static std::string doc(const DocText& text) { return quoted(text.text); }

    // The locals list includes the parameters, because parseFn puts both in one table. Parameters
    // and statements are printed at the same depth, parameters first.
    void fn(int depth, const FnDecl& f, const char* word = "fn")
    {
        line(depth, text::cat(word, " ", f.name, at(f.line), " locals ", names(f.locals), " body ", f.bodyStart, "..",
                              f.bodyEnd, f.owner ? text::cat(" owner ", f.owner->name) : std::string()));
        for (const ParamDecl& p : f.params) {
            std::string head = text::cat("param ", p.name, " slot ", p.slot, " kind ", static_cast<int>(p.type));
            // Empty for built-in types, which parseFn does not keep as text; for those only the
            // kind number tells the type.
            if (!p.typeText.empty()) head += text::cat(" : ", p.typeText);
            if (p.typeRef) head += " typeref";
            line(depth + 1, head);
            if (p.defaultValue) expr(depth + 2, *p.defaultValue);
        }
        stmts(depth + 1, f.body);
    }

    // Fields come before functions whatever their order in the source; the line numbers still show
    // where each one stood.
    void component(int depth, const ComponentDecl& c)
    {
        line(depth, text::cat("component ", c.name, at(c.line), " module ", quoted(c.modulePath), " for ",
                              names(c.hostKinds), " : ", names(c.supertraits), " body ", c.bodyStart, "..", c.bodyEnd,
                              c.fromBlock ? " from-block" : ""));
        for (const FieldDecl& f : c.fields) field(depth + 1, f.isVariable ? "var" : "param", f);
        for (const FnDecl* f : c.fns) fn(depth + 1, *f);
    }

    // The engine line is printed only for traits of the foundation. Each method takes two levels:
    // a line with its flags and engine words, and the function itself below it.
    void trait(int depth, const TraitDecl& t)
    {
        line(depth, text::cat("trait ", t.name, at(t.line), " module ", quoted(t.modulePath), " : ",
                              names(t.supertraits), " uses ", names(t.uses)));
        if (t.engine) {
            static constexpr const char* kKinds[] = {"trait", "role", "mark"};
            line(depth + 1, text::cat("engine ", kKinds[static_cast<int>(t.engine->kind) % 3], " for ",
                                      quoted(t.engine->hostKind), " doc ", doc(t.engine->doc)));
        }
        for (const FieldDecl& p : t.params) field(depth + 1, "param", p);
        for (const TraitMethodDecl& m : t.methods) {
            std::string head = text::cat("method", m.hasBody ? " body" : " no-body", m.isNative ? " native" : "");
            // Null for the methods of project traits, which parseTrait gives no record.
            if (m.engine) {
                const EngineMethodInfo& info = *m.engine;
                head += text::cat(" combine ", info.combine, info.live ? " live" : "", " when ", doc(info.when));
                // Tested by the flag and not by the text, so a default written as "" still shows
                // up.
                if (info.hasDefault) head += text::cat(" default ", doc(info.defaultText));
                if (!info.meanings.empty()) {
                    head += " meanings [";
                    for (uint32_t i = 0; i < info.meanings.count; ++i)
                        head += (i ? ", " : "") + doc(info.meanings[i]);
                    head += "]";
                }
            }
            line(depth + 1, head);
            fn(depth + 2, *m.fn);
        }
    }

    // Prints the block's own parts and then its child blocks by calling itself one level deeper.
    // The optional parts, archetype and component, are left out of the line when not set.
    void block(int depth, const Block& b)
    {
        line(depth, text::cat("block ", b.kind, " ", quoted(b.name),
                              b.archetype.empty() ? std::string() : text::cat(" : ", b.archetype), at(b.line), " ",
                              b.position, "..", b.endOffset,
                              b.component ? text::cat(" component ", b.component->name) : std::string()));
        for (const BlockField& f : b.assignments) {
            line(depth + 1, text::cat("set ", f.name, " ", f.start, "..", f.end));
            expr(depth + 2, *f.value);
        }
        for (const AttachDecl& a : b.attachments) {
            line(depth + 1, text::cat("attach ", a.componentPath, at(a.line), " ", a.start, "..", a.end));
            // Attachments have named arguments only, so the positional list is passed empty.
            args(depth + 2, {}, a.args);
        }
        for (const FieldDecl& v : b.variables) field(depth + 1, "var", v);
        for (const Expr* command : b.commands) {
            // The span is added here because expr() prints only the line number of a node.
            line(depth + 1, text::cat("command", spanOf(command->span)));
            expr(depth + 2, *command);
        }
        for (const Block& child : b.children) block(depth + 1, child);
    }

    // One record serves hosts and structs; isHost picks the word.
    void host(int depth, const HostDecl& h)
    {
        line(depth, text::cat(h.isHost ? "host " : "struct ", h.name,
                              h.parent.empty() ? std::string() : text::cat(" : ", h.parent), at(h.line), " module ",
                              quoted(h.modulePath)));
        for (const FieldDecl& f : h.fields) field(depth + 1, "field", f);
    }

    void enumeration(int depth, const EnumDecl& e)
    {
        line(depth, text::cat("enum ", e.name, at(e.line), " module ", quoted(e.modulePath)));
        for (const EnumValue& v : e.values) {
            std::string head = text::cat("value ", v.name);
            // hasValue keeps a written value of 0 apart from a member without a value.
            if (v.hasValue) head += text::cat(" = ", v.value);
            if (!v.label.empty()) head += text::cat(" label ", quoted(v.label));
            line(depth + 1, head);
        }
    }

    // Prints one group after another in a fixed order, so the order between, say, a function and a
    // trait in the source shows only in their line numbers.
    void decl(int depth, const Decl& d)
    {
        line(depth, text::cat("decl ", quoted(d.modulePath)));
        for (std::string_view used : d.uses) line(depth + 1, text::cat("use ", used));
        for (const FnDecl* f : d.fns) fn(depth + 1, *f);
        for (const ComponentDecl* c : d.components) component(depth + 1, *c);
        for (const TraitDecl* t : d.traits) trait(depth + 1, *t);
        for (const HostDecl* h : d.hosts) host(depth + 1, *h);
        for (const EnumDecl* e : d.enums) enumeration(depth + 1, *e);
        for (const Block& b : d.blocks) block(depth + 1, b);
        for (const Expr* call : d.calls) {
            line(depth + 1, "row");
            expr(depth + 2, *call);
        }
    }
};

} // namespace

// The module line stands at depth 0 and the declarations at depth 1. The foundation mark matters
// when reading the rest, because engine details appear only in such modules.
std::string printTree(const Module& module)
{
    TreePrinter printer;
    printer.line(0, text::cat("module ", TreePrinter::quoted(module.sourceName),
                              module.foundation ? " foundation" : ""));
    for (const Decl& d : module.decls) printer.decl(1, d);
    return printer.out;
}

std::string printExpr(const Expr& expr)
{
    TreePrinter printer;
    printer.expr(0, expr);
    return printer.out;
}

// Adds no line of its own, so an empty list gives an empty string.
std::string printStmts(const StmtList& stmts)
{
    TreePrinter printer;
    printer.stmts(0, stmts);
    return printer.out;
}

} // namespace qm
