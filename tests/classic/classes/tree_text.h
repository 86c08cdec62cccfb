// A compact text of a classic parse tree for the tests: one top-level item a
// line, expressions as prefix forms ("add(x, neg(2))", "x = (y = 2)").
#pragma once

#include "classic/classes/tree.h"

#include <string>

namespace qm::classic::classic_testing {

// Builds one string from a parsed classic file, so that a test can compare a whole tree with a
// literal. fileText walks the declarations and passes bodies to statementText, which calls itself
// for nested statements and passes expressions to nodeText, which in turn calls itself for
// operands and arguments. typeText gives the words for declared types. The functions keep nothing
// between calls and only read the tree.
inline std::string typeText(DeclType type)
{
    switch (type) {
    case DeclType::Int: return "int";
    case DeclType::Float: return "float";
    case DeclType::String: return "string";
    default: return "object";
    }
}

inline std::string nodeText(const Node& node)
{
    switch (node.kind) {
    case NodeKind::Integer: return std::to_string(node.intValue);
    case NodeKind::Float: {
        // std::to_string writes six decimals, so trailing zeros are cut until one digit is left
        // after the point: 1.5 goes from "1.500000" to "1.5", and 2 becomes "2.0", which keeps it
        // distinct from the integer 2.
        std::string text = std::to_string(node.floatValue);
        while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
        return text;
    }
    case NodeKind::String: return "\"" + std::string(node.text) + "\"";
    case NodeKind::Variable: return std::string(node.text);
    case NodeKind::Call: {
        std::string text = std::string(node.text) + "(";
        for (uint32_t i = 0; i < node.args.size(); ++i) text += (i ? ", " : "") + nodeText(*node.args[i]);
        return text + ")";
    }
    case NodeKind::Unary: return (node.unary == UnaryKind::Not ? "not(" : "neg(") + nodeText(*node.left) + ")";
    case NodeKind::Binary:
        return std::string(opName(node.op)) + "(" + nodeText(*node.left) + ", " + nodeText(*node.right) + ")";
    // The value is bracketed even when it is a plain number, so x = y = 2 reads "x = (y = (2))".
    case NodeKind::Assign: return std::string(node.text) + " = (" + nodeText(*node.left) + ")";
    }
    return "?";
}

inline std::string statementText(const Statement& statement)
{
    switch (statement.kind) {
    case StatementKind::Expression: return nodeText(*statement.expr) + ";";
    case StatementKind::VarDecl: return typeText(statement.var.type) + " " + std::string(statement.var.name) + ";";
    case StatementKind::Include: return "#include " + std::string(statement.argument);
    case StatementKind::Block: {
        // A space goes before each inner statement and before the closing brace, so an empty block
        // reads "{ }".
        std::string text = "{";
        for (const Statement& inner : statement.block) text += " " + statementText(inner);
        return text + " }";
    }
    case StatementKind::If: {
        // The condition and the first branch must be set, as they are read without a check; a null
        // elseStmt means there is no else.
        std::string text = "if (" + nodeText(*statement.expr) + ") " + statementText(*statement.thenStmt);
        if (statement.elseStmt) text += " else " + statementText(*statement.elseStmt);
        return text;
    }
    case StatementKind::Return: return statement.expr ? "return " + nodeText(*statement.expr) + ";" : "return;";
    case StatementKind::Empty: return ";";
    }
    return "?";
}

inline std::string fileText(const File& file)
{
    std::string text;
    for (const Decl& decl : file.decls) {
        switch (decl.kind) {
        // The square brackets show where the argument begins and ends, so a stray space in it
        // changes the text.
        case DeclKind::Inherit: text += "#inherit [" + std::string(decl.argument) + "]"; break;
        case DeclKind::Include: text += "#include [" + std::string(decl.argument) + "]"; break;
        case DeclKind::Variable: text += "var " + typeText(decl.var.type) + " " + std::string(decl.var.name); break;
        case DeclKind::Function: {
            text += "function " + std::string(decl.function.name) + "(";
            for (uint32_t i = 0; i < decl.function.params.size(); ++i)
                text += (i ? ", " : "") + typeText(decl.function.params[i].type) + " " +
                        std::string(decl.function.params[i].name);
            text += ") {";
            for (const Statement& statement : decl.function.body) text += " " + statementText(statement);
            text += " }";
            break;
        }
        case DeclKind::Statement: text += statementText(decl.statement); break;
        }
        text += "\n";
    }
    return text;
}

} // namespace qm::classic::classic_testing
