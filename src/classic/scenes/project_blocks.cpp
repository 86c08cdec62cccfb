/*
 * Turns a project's parsed scene, dialog and path blocks into the structures the classic side
 * reads. The public functions wrap scene, dialog and pathOf so that running out of memory comes
 * back as an error. Small helpers read the named arguments of calls and fall back to 0 or empty
 * text, so a missing or unsuitable argument does not fail a block. A failed text conversion does,
 * and ends the whole result.
 */
#include "classic/scenes/project_blocks.h"

#include "core/schema/schema.h"
#include "platform/checked.h"

namespace qm::classic {
namespace {

constexpr std::string_view kVoicePrefix = "voice/";

// The name has to match exactly, and the first of several equal names counts.
const Expr* namedArg(const CallExpr& call, std::string_view name)
{
    for (const NamedArg& arg : call.named)
        if (arg.name == name) return arg.value;
    return nullptr;
}

float floatArg(const CallExpr& call, std::string_view name)
{
    // Only a literal number is read: a missing argument, a text or a computed value gives 0.
    const Expr* value = namedArg(call, name);
    return value != nullptr ? schema::literalFloat(*value).value_or(0.0f) : 0.0f;
}

std::string_view textArg(const CallExpr& call, std::string_view name)
{
    const Expr* value = namedArg(call, name);
    // The view points into the parsed expression, so callers that keep the text copy it.
    return value != nullptr ? argumentText(*value).value_or(std::string_view{}) : std::string_view{};
}

const ListExpr* listField(const BlockField& field)
{
    return field.value != nullptr && field.value->kind == ExprKind::List ? &field.value->list : nullptr;
}

// The first field of that name, when it holds a list.
const ListExpr* firstListField(const Block& block, std::string_view name)
{
    for (const BlockField& field : block.assignments)
        if (field.name == name) return listField(field);
    return nullptr;
}

bool isBoolLiteral(const Expr& value) { return value.kind == ExprKind::Literal && value.literal.value.isBool(); }

// The order of the tests matters. An object name has to be caught before the text case, because
// argumentText reads it too and would turn it into plain text. A value of no known form becomes
// empty text, so that the arguments after it keep their places.
SceneArg sceneArg(const Expr& value)
{
    if (isBoolLiteral(value)) return SceneArg::ofBool(value.literal.value.asBool());
    if (const std::optional<float> number = schema::literalFloat(value)) return SceneArg::ofNumber(*number);
    if (value.kind == ExprKind::ObjectByName) return SceneArg::ofObjectName(value.objectByName.name);
    return SceneArg::ofText(argumentText(value).value_or(std::string_view{}));
}

Result<ScriptletFile> scene(const Block& block, TextConversion toClassicText)
{
    ScriptletFile file;
    std::vector<SceneArg> args;
    for (const Expr* item : block.commands) {
        if (item == nullptr || item->kind != ExprKind::Call) continue;
        const CallExpr& call = item->call;
        // The list is emptied and reused for each call; without this a command would also get the
        // arguments of those before it.
        args.clear();
        for (const Expr* arg : call.args) args.push_back(sceneArg(*arg));
        // Named arguments follow the positional ones in the order written, and their names are
        // dropped. The order in the script therefore decides which parameter each one fills.
        for (const NamedArg& arg : call.named) args.push_back(sceneArg(*arg.value));
        QM_TRY_ASSIGN(ScriptletCommand command, convertSceneCall(call.name, args, item->line, toClassicText));
        file.commands.push_back(std::move(command));
    }
    for (const BlockField& field : block.assignments) {
        if (field.name == "points") {
            const ListExpr* points = listField(field);
            // A "points" field that is no list is passed over, while several lists add up in the
            // order of the fields.
            if (points == nullptr) continue;
            for (const Expr* point : points->items) {
                if (point == nullptr || point->kind != ExprKind::Call) continue;
                const CallExpr& call = point->call;
                file.points.push_back({std::string(textArg(call, "name")), floatArg(call, "x"), floatArg(call, "y"),
                                       floatArg(call, "angle")});
            }
        } else if (field.name == "enabled" && field.value != nullptr && isBoolLiteral(*field.value)) {
            // The file stores the opposite of the field: "enabled" set to false gives disabled =
            // true. The last such field wins, and a value that is no literal bool changes nothing.
            file.disabled = !field.value->literal.value.asBool();
        }
    }
    return file;
}

Result<DialogLine> dialogLine(const CallExpr& call, TextConversion toClassicText)
{
    DialogLine line;
    line.label = std::string(textArg(call, "who"));
    // Only the spoken text goes through the conversion; the label and the voice are copied as they
    // are.
    QM_TRY_ASSIGN(line.text, toClassicText(textArg(call, "text")));
    std::string_view voice = textArg(call, "voice");
    // The prefix is optional: "voice/a1" and "a1" both give "a1".
    if (voice.starts_with(kVoicePrefix)) voice.remove_prefix(kVoicePrefix.size());
    line.voice = std::string(voice);
    const Expr* camera = namedArg(call, "cam");
    // A camera needs a list of exactly two items. With any other count the line is kept, but its
    // camera fields stay as they were.
    if (camera != nullptr && camera->kind == ExprKind::List && camera->list.items.size() == 2) {
        // Truncated toward zero as classic code converts floats (0 past the range).
        const auto coordinate = [](const Expr* value) {
            return checked::truncateLow32(value != nullptr ? schema::literalFloat(*value).value_or(0.0f) : 0.0f);
        };
        // For example, 12.9 and -3.7 become 12 and -3; an item that is no literal number becomes
        // 0.
        line.cameraX = coordinate(camera->list.items.begin()[0]);
        line.cameraY = coordinate(camera->list.items.begin()[1]);
        line.camera = true;
    }
    return line;
}

Result<std::vector<DialogLine>> dialog(const Block& block, TextConversion toClassicText)
{
    std::vector<DialogLine> lines;
    for (const Expr* item : block.commands) {
        // Other commands are skipped without an error, so a dialog with no "Line" call gives an
        // empty list.
        if (item == nullptr || item->kind != ExprKind::Call || item->call.name != "Line") continue;
        QM_TRY_ASSIGN(DialogLine line, dialogLine(item->call, toClassicText));
        lines.push_back(std::move(line));
    }
    return lines;
}

LevelPath pathOf(const Block& path)
{
    LevelPath out;
    out.name = std::string(path.name);
    if (const ListExpr* link = firstListField(path, "link")) {
        size_t i = 0;
        for (const Expr* value : link->items) {
            // Values past the size of the link are dropped, and with fewer the remaining slots
            // keep their initial value. An item that is no number still takes its slot, as 0.
            if (i == out.link.size()) break;
            out.link[i++] = value != nullptr ? schema::literalFloat(*value).value_or(0.0f) : 0.0f;
        }
    }
    if (const ListExpr* points = firstListField(path, "points")) {
        for (const Expr* point : points->items) {
            if (point == nullptr || point->kind != ExprKind::Call) continue;
            const CallExpr& call = point->call;
            // The angle stands before z here, in the order of the fields being filled and not that
            // of the coordinates.
            out.points.push_back({floatArg(call, "x"), floatArg(call, "y"), floatArg(call, "angle"), floatArg(call, "z")});
        }
    }
    return out;
}

} // namespace

std::optional<std::string_view> argumentText(const Expr& value)
{
    switch (value.kind) {
    case ExprKind::ObjectByName:
        return value.objectByName.name;
    case ExprKind::Path: {
        const std::string_view text = value.path.text;
        // Only the part behind the last "::" counts: "a::b::key" gives "key", and a path without
        // "::" is returned whole.
        const size_t colons = text.rfind("::");
        return colons == std::string_view::npos ? text : text.substr(colons + 2);
    }
    case ExprKind::Literal:
        if (value.literal.value.isString()) return value.literal.value.asString();
        // Numbers and bools are no text; the callers here turn this into an empty one.
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

Result<ScriptletFile> sceneFromBlock(const Block& block, TextConversion toClassicText)
{
    return catchOutOfMemory([&] { return scene(block, toClassicText); });
}

Result<std::vector<DialogLine>> dialogFromBlock(const Block& block, TextConversion toClassicText)
{
    return catchOutOfMemory([&] { return dialog(block, toClassicText); });
}

Status appendPaths(const Block& level, std::vector<LevelPath>& out)
{
    return catchOutOfMemory([&]() -> Status {
        // Only direct children are looked at, and their paths are added behind what out already
        // holds. If memory runs out, those added so far stay in out.
        for (const Block& child : level.children)
            if (child.kind == "path") out.push_back(pathOf(child));
        return success();
    });
}

} // namespace qm::classic
