// Plays the part of a world's set-up for the checker's tests: a runtime with
// test natives registered, the checker's hooks installed (a small block-field
// schema of its own), the project's sources parsed, then the two checker
// phases. It reports the warning lines and the modules that stay.
#pragma once

#include "platform/log.h"
#include "platform/text.h"
#include "script/checker/checker.h"
#include "script/checker/checker_passes.h"
#include "script/traits/foundation.h"
#include "script/front/parser.h"
#include "script/runtime/runtime.h"
#include "script/traits/traits.h"

#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// Both members are views, so the text has to outlive its use by the harness: literals do, and a
// built string is declared before the harness.
struct Source {
    std::string_view name;
    std::string_view text;
};

// What a test native saw of its last call.
struct NativeCall {
    std::string name;
    std::vector<Value> args;
};

// Answers of the tests' schema.
inline FieldInfo answer(FieldInfo::Code code)
{
    FieldInfo info;
    info.code = code;
    return info;
}
// typedField() and validatedField() start from this answer with the kind Other, because their type
// text or validator decides about the value instead.
inline FieldInfo engineField(std::string_view label, TypeKind kind, SigilKind sigil = SigilKind::None)
{
    FieldInfo info = answer(FieldInfo::EngineField);
    info.label = label;
    info.valueKind = kind;
    info.sigil = sigil;
    return info;
}
inline FieldInfo typedField(std::string_view label, std::string_view type)
{
    FieldInfo info = engineField(label, TypeKind::Other);
    info.typeText = type;
    return info;
}
// The validator returns nullopt to accept a value, or else the words that follow the field name in
// the warning: portrait = 3 gives "portrait: a picture name".
inline FieldInfo validatedField(std::string_view label, FieldValidator validator, bool freeForm)
{
    FieldInfo info = engineField(label, TypeKind::Other);
    info.validator = validator;
    info.freeForm = freeForm;
    return info;
}

// The block kinds and engine fields the tests' schema knows.
inline FieldInfo testBlockField(void*, std::string_view kind, std::string_view field)
{
    // These kinds are answered before the field name is looked at, so the schema accepts every
    // field in them. The warnings about ai_profile fields such as scoring therefore come from the
    // checker itself.
    constexpr std::string_view kPlainKinds[] = {"path", "scene", "dialog", "speaker", "game", "ai_profile", "action"};
    for (const std::string_view plain : kPlainKinds)
        if (kind == plain) return answer(FieldInfo::AnythingGoes);
    constexpr std::string_view kEngineKinds[] = {"fighter", "hero",  "item",  "weapon",   "actor", "area",
                                                "anim",    "active_anim", "level", "battle", "obstacle", "look"};
    bool known = false;
    for (const std::string_view engine : kEngineKinds) known = known || kind == engine;
    // An unknown kind and an unknown field get different codes, so gizmo g {} warns about the
    // kind, and wings = 2 in a fighter about the field.
    if (!known) return answer(FieldInfo::NoSuchKind);
    // Free-form fields take anything and are only walked for sigils.
    const FieldValidator anything = [](const Expr&) -> std::optional<std::string_view> { return std::nullopt; };
    if (field == "same_as" || field == "notes") return validatedField(field, anything, true);
    if (kind == "fighter" || kind == "hero") {
        if (field == "hp") return engineField("hp", TypeKind::Int);
        if (field == "speed") return engineField("speed", TypeKind::Float);
        if (field == "brave") return engineField("brave", TypeKind::Bool);
        if (field == "title") return engineField("title", TypeKind::String);
        // The sigil kind makes a bare name a reference: look = nowhere asks for a look block and
        // warns "no look nowhere".
        if (field == "look") return engineField("look", TypeKind::String, SigilKind::Look);
        if (field == "gender") return typedField("gender", "Gender");
        if (field == "resist") return typedField("resist", "list<Resistance>");
        if (field == "portrait")
            return validatedField(
                "portrait",
                [](const Expr& value) -> std::optional<std::string_view> {
                    if (value.kind == ExprKind::Literal && value.literal.value.isString()) return std::nullopt;
                    return std::string_view("a picture name");
                },
                false);
    }
    if (kind == "level" || kind == "battle") {
        if (field == "placement") return typedField("placement", "list<Place>");
        if (field == "music") return engineField("music", TypeKind::String, SigilKind::Sound);
        if (field == "intro") return engineField("intro", TypeKind::String, SigilKind::Scene);
    }
    if (kind == "item" && field == "kind") return typedField("kind", "ItemKind");
    return answer(FieldInfo::NoSuchField);
}

// Owns the arena, the runtime and, through the runtime, the checker. The natives and the asset
// hooks keep the harness's address; the arena member makes the class neither copyable nor movable,
// so that address holds. Use a new harness for each project, since run() adds to parsedModules and
// never clears it.
class CheckHarness {
public:
    // Names of assets the asset hook knows; with `assetHook` clear there is no hook.
    std::vector<std::string> assets;
    bool assetHook = false;
    bool schemaHook = true;
    // Run last on the hooks, so a test can put the engine's own lookups in.
    std::function<void(CheckHooks&)> adjustHooks;

    // A harness whose runtime has no natives yet, for the engine's own table.
    struct WithoutNatives {};

    // The delegated constructor finishes first, so the runtime is complete when the natives are
    // registered in it.
    CheckHarness() : CheckHarness(WithoutNatives{}) { registerNatives(); }

    explicit CheckHarness(WithoutNatives)
    {
        traits::load();
        traits::resolveBits();
        auto owned = std::make_unique<Checker>();
        // The plain pointer is taken before the move, which leaves owned empty.
        checker = owned.get();
        runtime.checker = std::move(owned);
    }

    // Parses the sources, runs both phases and gives the warning lines, then
    // "modules:" and the source names that stay.
    std::string run(std::initializer_list<Source> sources) { return run(std::vector<Source>(sources)); }

    std::string run(const std::vector<Source>& sources)
    {
        // Starts before parsing, so that parse warnings land among the lines too.
        log::Capture capture;
        checker::PhaseInput input{*checker, world_, runtime.loadError, foundation::longText()};
        for (const Source& source : sources) {
            ParseDiagnostic diagnostic;
            Result<Module*> parsed = parseModule(world_, source.text, source.name, diagnostic);
            if (!parsed) {
                // A source that does not parse costs only itself: it warns and the loop goes on.
                log::warnParen(ScriptError{source.name, diagnostic.message, diagnostic.line}, parsed.error());
                continue;
            }
            // Added before registration, so module() also finds a module that one of the phases
            // drops later.
            parsedModules.push_back(*parsed);
            // A duplicate definition is no error here: the phase warns, drops that module and
            // returns None. An error that does come back ends the run with a "failed: " text.
            if (const Error error = checker::registerPhase(input, **parsed); error != Error::None)
                return text::cat("failed: ", errorName(error));
        }
        CheckHooks hooks;
        hooks.context = &runtime;
        hooks.nativeLookup = [](void* context, std::string_view name) {
            return natives::lookupByName(*static_cast<Runtime*>(context), name);
        };
        // The hooks share one context pointer. The asset hook needs the harness for its list, so
        // the context changes and nativeLookup has to change with it; the earlier lambda would
        // cast a CheckHarness to a Runtime.
        if (assetHook) {
            hooks.context = this;
            hooks.nativeLookup = [](void* context, std::string_view name) {
                return natives::lookupByName(static_cast<CheckHarness*>(context)->runtime, name);
            };
            // The sigil kind is ignored: a name in assets counts for sounds, scenes and looks
            // alike. With an empty list every name is missing.
            hooks.assetExists = [](void* context, SigilKind, std::string_view name) {
                for (const std::string& asset : static_cast<CheckHarness*>(context)->assets)
                    if (asset == name) return AssetAnswer{true, true};
                return AssetAnswer{true, false};
            };
        }
        if (schemaHook) hooks.blockFieldInfo = testBlockField;
        hooks.abilities = traits::abilities();
        if (adjustHooks) adjustHooks(hooks);
        if (const Error error = checker::checkPhase(input, hooks); error != Error::None)
            return text::cat("failed: ", errorName(error));
        // Each warning ends in a newline and the module list does not, so a.qms without warnings
        // gives exactly "modules: a.qms".
        std::string out;
        for (const std::string& line : capture.lines()) out.append(line).append("\n");
        out += "modules:";
        for (const Module* module : checker->modules)
            if (!module->foundation) out.append(" ").append(module->sourceName);
        return out;
    }

    // The first warning line, or "ok" when every module passed.
    std::string firstWarning(std::initializer_list<Source> sources)
    {
        const std::string out = run(sources);
        if (out.starts_with("warning: ")) return out.substr(0, out.find('\n'));
        return out.starts_with("modules:") ? "ok" : out;
    }

    // The module of that source name among those parsed.
    Module* module(std::string_view name) const
    {
        for (Module* parsed : parsedModules)
            if (parsed->sourceName == name) return parsed;
        return nullptr;
    }

    Checker* checker = nullptr;
    std::vector<Module*> parsedModules;
    std::vector<NativeCall> nativeCalls;

private:
    // Declared before runtime, which is built on it: members are destroyed in reverse order, so
    // the runtime and its checker go while the arena's memory still exists.
    std::pmr::monotonic_buffer_resource world_;

public:
    Runtime runtime{world_};

private:
    static void record(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
    {
        auto* harness = static_cast<CheckHarness*>(context);
        harness->nativeCalls.push_back({{}, std::vector<Value>(args, args + count)});
        result.value = Value::ofInt(static_cast<int32_t>(count));
    }

    void registerNatives()
    {
        struct Entry {
            std::string_view classicName;
            NativeDescriptor descriptor;
        };
        // A ? marks a parameter that may be left out. Naming from after only who and amount leaves
        // kind as a gap, which the checker refuses for natives. Bare has no signature text, so no
        // argument of it can be named.
        const Entry entries[] = {
            {"Damage", {"int(string who, int amount, ?string kind, ?string from)", "fighter::Damage", {}}},
            {"EnableObject", {"bool(string who)", "object::Enable", {}}},
            {"ItemAnimation", {"int(string who, string anim)", "item::Animation", {}}},
            {"PathAnimation", {"int(string who, string anim)", "path::Animation", {}}},
            {"PlaySound", {"int(sound, ?int)", "sound::Play", {}}},
            {"Hidden", {"int()", "", {0, 0, 1, 0}}},
            {"str", {"string(any)", "", {}}},
            {"Subscribe", {"bool(string event, method handler)", "events::Subscribe", {}}},
            {"Note", {"int(string text, ?int level, ?int times)", "", {}}},
            {"Bare", {"", "", {}}},
        };
        for (const Entry& entry : entries) (void)runtime.registerNative(entry.classicName, this, record, entry.descriptor);
    }
};

} // namespace qm::testing
