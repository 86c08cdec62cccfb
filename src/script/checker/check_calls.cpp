// Call binding: what every call by name in a checked body calls (a struct to
// construct, an enum value by name, a method of the current trait, a trait's
// default body, a script function or an engine native), with its arguments
// checked against the callee.
#include "script/checker/checker_context.h"

#include "script/values/arena.h"
#include "script/runtime/runtime_targets.h"
#include "script/traits/traits.h"

#include <algorithm>

namespace qm::checker {

namespace {

// Finds the target of one call and checks its arguments. bindCall sends super calls to bindSuper
// and gives the rest to a CallBinder, whose run tries each meaning in a fixed order and takes the
// first that fits. Finding and checking are separate steps: findFunction picks a Callee, then
// bindFunction matches the arguments to its parameters. A Callee without a function is no failure;
// it sends run on to bindNativeOrFail, which looks for a native and otherwise words the error.
struct Callee {
    const FnDecl* function = nullptr;
    bool native = false;  // an accepted native matched through a used namespace
};

bool acceptedNative(const CheckContext& context, std::string_view name)
{
    if (!context.hooks.nativeLookup) return false;
    const NativeLookup answer = context.hooks.nativeLookup(context.hooks.context, name);
    // A native can be found and still be refused. Such a name does not count as a match in a used
    // namespace; bindNativeOrFail reports the refusal.
    return answer.found && !answer.refusal;
}

// Made for a single call and holds only references, so the context and the expression must outlive
// it. The arguments should already have been through checkExpr.
class CallBinder {
public:
    CallBinder(CheckContext& context, uint32_t line, const Expr& expr)
        : context_(context), line_(line), expr_(expr), call_(expr.call)
    {
    }

    Result<CallTarget> run()
    {
        const std::string_view name = call_.name;
        // The last "::" splits the name: in a::b::f the position is 4, the prefix a::b and the
        // last part f.
        const size_t colons = name.rfind("::");
        const bool qualified = colons != std::string_view::npos;

        // Null means the name is no struct, and the search goes on; an error from the record check
        // ends the binding at once.
        QM_TRY_ASSIGN(const HostDecl* record, checkRecord(context_, {}, line_, expr(), false));
        if (record) return targets::record(record);

        // Color::from("Red") lands here with prefix Color. When the prefix is no enum, nothing is
        // reported and the name is tried as a trait call or function.
        if (qualified && name.substr(colons + 2) == "from")
            if (const EnumDecl* enumeration =
                    lookupQualified(context_.checker, context_.module, name.substr(0, colons)).enumeration) {
                if (call_.args.size() == 1 && call_.named.empty()) return targets::enumFromName(enumeration);
                return context_.fail(line_, {name, " takes one argument (the value's name)"});
            }

        // Inside a trait a plain name is first taken as one of its methods, which hides a function
        // of the same name. The count is an upper limit: with 2 parameters a third argument fails,
        // while fewer pass.
        if (context_.trait && !qualified) {
            const Arity arity = methodArity(context_.traitList, name);
            if (arity.found) {
                if (call_.args.size() <= arity.count) {
                    return targets::traitMethod();
                }
                return tooMany(arity.count);
            }
        }

        // Prefixes that are reserved packages skip the trait lookup and go on to the functions and
        // natives under the full name.
        if (qualified && !names::isReservedPackage(name.substr(0, colons)))
            if (auto trait = qm::traits::lookup(context_, context_.modulePath(), context_.uses(), name.substr(0, colons)))
                return bindTraitCall(context_, line_, expr(), *trait, name.substr(colons + 2));

        QM_TRY_ASSIGN(Callee callee, findFunction(qualified));
        // A null function covers both an accepted native and no match at all; the next step tells
        // them apart.
        if (callee.function) return bindFunction(*callee.function);
        return bindNativeOrFail(qualified);
    }

private:
    const Expr& expr() const { return expr_; }

    Error tooMany(uint32_t count)
    {
        const std::string written = checkutil::decimal(count);
        return context_.fail(line_, {call_.name, " takes ", written, " arguments"});
    }

    const FnDecl* function(std::string_view key) const
    {
        // The table stores pointers, so find gives a pointer to a pointer; it is null when the key
        // is absent.
        const FnDecl* const* found = context_.checker.functions.find(key);
        return found ? *found : nullptr;
    }

    Result<Callee> findFunction(bool qualified)
    {
        const std::string_view name = call_.name;
        // A qualified name is tried exactly as written, without the current module or the used
        // namespaces in front.
        if (qualified) return Callee{function(name), false};
        // Plain names are searched from near to far: the component's methods, the current module,
        // the used namespaces, then the bare name. An earlier match hides the later ones without
        // an ambiguity error.
        if (context_.component)
            for (const MethodRef& method : context_.methodList)
                if (method.fn->name == name) return Callee{method.fn, false};
        std::string buffer;
        if (const FnDecl* found = function(checkutil::under(buffer, context_.modulePath(), name)))
            return Callee{found, false};
        Callee match;
        bool matched = false;
        for (const std::string_view use : context_.uses()) {
            const std::string_view candidate = checkutil::under(buffer, use, name);
            Callee here;
            if (const FnDecl* found = function(candidate)) {
                // Within one namespace a script function wins over a native of the same name.
                here.function = found;
            } else if (acceptedNative(context_, candidate)) {
                here.native = true;
            } else {
                continue;
            }
            // Reaching the same function twice is allowed. Anything else is ambiguous: a::f and
            // b::f with both a and b used, a function beside a native, or two natives, since those
            // have no function to compare.
            if (matched && !(here.function && here.function == match.function))
                return context_.fail(line_, {name, " is in more than one used namespace"});
            match = here;
            matched = true;
        }
        // The loop runs to the end before returning, as a later namespace could still make the
        // name ambiguous.
        if (matched) return match;
        return Callee{function(name), false};
    }

    Result<CallTarget> bindFunction(const FnDecl& callee)
    {
        const uint32_t parameters = callee.params.size();
        const uint32_t positional = call_.args.size();
        const List<NamedArg>& named = call_.named;
        // From here on positional is at most parameters, which the checks below rely on for their
        // indexes.
        if (positional > parameters) return tooMany(parameters);
        if (!named.empty() && parameters == 0)
            return context_.fail(line_, {call_.name, " has no parameter ", named[0].name});
        for (uint32_t i = 0; i < named.size(); ++i) {
            const std::string_view argument = named[i].name;
            // Compares with the earlier named arguments only, so each pair is looked at once and
            // the second of the two is reported.
            for (uint32_t j = 0; j < i; ++j)
                if (named[j].name == argument) return context_.fail(line_, {call_.name, ": ", argument, " given twice"});
            // The parameter count serves as "not found", as no valid index can equal it.
            uint32_t index = parameters;
            for (uint32_t p = 0; p < parameters; ++p)
                if (callee.params[p].name == argument) {
                    index = p;
                    break;
                }
            if (index == parameters) return context_.fail(line_, {call_.name, " has no parameter ", argument});
            // Positional arguments fill the first parameters. For f(a, b) called as f(1, a: 2), a
            // has index 0, which is below 1, so it already has a value.
            if (index < positional) return context_.fail(line_, {call_.name, ": ", argument, " given twice"});
        }
        // Starts after the positional ones. For f(a, b = 2, c), the call f(1, c: 3) passes: b has
        // a default and c is named. The call f(1) fails with no value for c.
        for (uint32_t p = positional; p < parameters; ++p) {
            const ParamDecl& param = callee.params[p];
            if (param.defaultValue) continue;
            bool given = false;
            for (const NamedArg& argument : named) given = given || argument.name == param.name;
            if (!given) return context_.fail(line_, {call_.name, ": no value for ", param.name});
        }
        return targets::function(&callee);
    }

    Result<CallTarget> bindNativeOrFail(bool qualified)
    {
        const std::string_view written = call_.name;
        // Stays the name as written unless a used namespace accepts it, so a native without a
        // namespace is still found below.
        std::string_view asked = written;
        std::string buffer;
        std::string chosen;
        if (!qualified)
            for (const std::string_view use : context_.uses()) {
                const std::string_view candidate = checkutil::under(buffer, use, written);
                if (acceptedNative(context_, candidate)) {
                    // asked is a view into chosen, which therefore has to live until the lookup
                    // after the loop.
                    chosen.assign(candidate);
                    asked = chosen;
                    // Stopping at the first is enough: findFunction has already refused a name
                    // that two used namespaces accept.
                    break;
                }
            }
        if (context_.hooks.nativeLookup) {
            const NativeLookup answer = context_.hooks.nativeLookup(context_.hooks.context, asked);
            if (answer.found) {
                // A refusal without text gives the bare error, one with text adds it as a
                // suggestion, and no refusal at all means the native can be bound.
                if (answer.refusal && answer.refusal->empty())
                    return context_.fail(line_, {"unknown function ", written});
                if (answer.refusal)
                    return context_.fail(line_, {"unknown function ", written, " (did you mean ", *answer.refusal, ")"});
                return bindNative(answer);
            }
        }
        std::string hint;
        // The hint is sought for plain names only; a qualified name gets the error without one.
        if (!qualified) hint = diag::foundationHint(context_.checker, written);
        return context_.fail(line_, {"unknown function ", written, hint});
    }

    // The names of a native's parameters, by index; an item without a blank has none.
    static std::vector<std::string_view> parameterNames(std::string_view signature)
    {
        std::vector<std::string_view> names;
        const size_t open = signature.find('(');
        const size_t close = signature.rfind(')');
        // Without a proper pair of brackets the list stays empty, and then every named argument is
        // reported as unknown.
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) return names;
        std::string_view list = signature.substr(open + 1, close - open - 1);
        for (;;) {
            const size_t comma = list.find(',');
            // For f(string name, int count) the items are "string name" and "int count", and the
            // last blank in each gives name and count. The names are views into the signature,
            // which must outlive them.
            std::string_view item = list.substr(0, comma);
            while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
            while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
            const size_t blank = item.find_last_of(" \t");
            // An empty entry keeps the indexes in step with the parameters. Even f() gives one
            // such entry, which bindNative skips when it compares names.
            names.push_back(blank == std::string_view::npos ? std::string_view() : item.substr(blank + 1));
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
        return names;
    }

    Result<CallTarget> bindNative(const NativeLookup& native)
    {
        const List<NamedArg>& named = call_.named;
        const uint32_t positional = call_.args.size();
        // Without named arguments each position is its own index, so the target needs no map.
        if (named.empty()) {
            for (uint32_t i = 0; i < positional; ++i)
                QM_TRY(checkNativeArg(native.signature, i, *call_.args[i]));
            return targets::native(native.id);
        }
        if (native.signature.empty())
            return context_.fail(line_, {"builtin ", call_.name, " has no parameter ", named[0].name});
        // The map comes from the context's arena because the returned target keeps using it after
        // this binder is gone.
        QM_TRY_ASSIGN(uint16_t* map, arena::allocateArray<uint16_t>(context_.arena, named.size()));
        const std::vector<std::string_view> names = parameterNames(native.signature);
        const uint32_t given = std::min<uint32_t>(positional, 63);
        // One bit for each filled parameter. Two positional arguments shift by 62 and leave binary
        // 11. Zero is handled apart because a shift by 64 is undefined.
        uint64_t filled = given == 0 ? 0 : (~uint64_t{0} >> (64 - given));
        for (uint32_t i = 0; i < named.size(); ++i) {
            const std::string_view argument = named[i].name;
            uint32_t index = UINT32_MAX;
            for (uint32_t p = 0; p < names.size(); ++p)
                if (!names[p].empty() && names[p] == argument) {
                    index = p;
                    break;
                }
            if (index == UINT32_MAX)
                return context_.fail(line_, {"builtin ", call_.name, " has no parameter ", argument});
            if (index >= 32 || (filled >> index) & 1)
                return context_.fail(line_, {call_.name, ": ", argument, " given twice"});
            filled |= uint64_t{1} << index;
            map[i] = static_cast<uint16_t>(index);
        }
        // Passes only if the set bits run from 0 without a gap. Binary 011 plus one is 100, which
        // shares no bit; 101 plus one is 110, which shares 100, so parameter 1 is missing.
        if ((filled & (filled + 1)) != 0)
            return context_.fail(line_, {call_.name, ": the arguments before a named one are needed"});
        // A named argument is checked against the parameter it maps to, not against its place in
        // the call.
        for (uint32_t i = 0; i < named.size(); ++i)
            QM_TRY(checkNativeArg(native.signature, map[i], *named[i].value));
        for (uint32_t i = 0; i < positional; ++i)
            QM_TRY(checkNativeArg(native.signature, i, *call_.args[i]));
        return targets::native(native.id, map);
    }

    Error checkNativeArg(std::string_view signature, uint32_t index, const Expr& argument)
    {
        const std::string_view type = signature::paramType(signature, index);
        const bool literalString = argument.kind == ExprKind::Literal && argument.literal.value.isString();
        // Such a parameter takes the name of a method, which means something only where a
        // component or trait supplies the methods.
        if (type == "method") {
            if (!context_.component && !context_.trait)
                return context_.fail(line_, {call_.name, ": call it in a component's method"});
            // A name computed at run time cannot be checked here, so only string literals are
            // compared with the method list.
            if (!literalString) return Error::None;
            const std::string_view wanted = argument.literal.value.asString();
            // The component's methods decide when there is one; the trait's list is used only
            // without a component.
            if (context_.component) {
                for (const MethodRef& method : context_.methodList)
                    if (method.fn->name == wanted) return Error::None;
                return context_.fail(line_, {call_.name, ": ", context_.component->name, " has no method ", wanted});
            }
            if (methodArity(context_.traitList, wanted).found) return Error::None;
            return context_.fail(line_, {call_.name, ": ", context_.trait->name, " has no method ", wanted});
        }
        // From here on only a string literal written with a sigil can conflict with the parameter
        // type.
        if (!literalString || argument.sigil == SigilKind::None) return Error::None;
        // Looks for the sigil kind that the parameter type names. If none matches, the parameter
        // does not ask for a sigil and any is accepted. A new kind numbered above 10 would go
        // unchecked until this bound is raised.
        for (uint8_t kind = 1; kind <= 10; ++kind) {
            const std::string_view kindName = sigilName(static_cast<SigilKind>(kind));
            if (type != kindName) continue;
            if (static_cast<SigilKind>(kind) == argument.sigil) return Error::None;
            // Indexes count from 0 and messages from 1, so index 0 is shown as argument 1.
            const std::string number = checkutil::decimal(index + 1);
            return context_.fail(line_, {call_.name, ": argument ", number, " is a ", kindName, ", not a ",
                                         sigilName(argument.sigil)});
        }
        return Error::None;
    }

    CheckContext& context_;
    uint32_t line_;
    const Expr& expr_;
    const CallExpr& call_;
};

} // namespace

Result<CallTarget> bindCall(CheckContext& context, uint32_t line, const Expr& call)
{
    // Must come before the binder, which goes by the name alone and would otherwise bind a super
    // call like an ordinary one.
    if (call.call.isSuper) return bindSuper(context, line, call);
    return CallBinder(context, line, call).run();
}

} // namespace qm::checker
