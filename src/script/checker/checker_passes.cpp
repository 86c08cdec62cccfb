/*
 * Takes a world's script modules through registration and checking, and drops those that fail.
 * Registration adds one module's names to the tables shared by all modules, with the foundation
 * loaded ahead of the first. The check then runs in rounds over the modules not yet passed until
 * one round ends without a failure. After a drop the tables are rebuilt from the modules that
 * remain, because they hold pointers into the dropped tree.
 */
#include "script/checker/checker_passes.h"

#include "platform/log.h"
#include "platform/text.h"
#include "script/traits/foundation.h"
#include "platform/result.h"
#include "script/front/parser.h"

#include <cstdlib>
#include <new>

namespace qm::checker {

namespace {

// The diagnostic becomes the runtime's load error and the module's one warning line.
void report(const PhaseInput& input, const Diagnostic& diagnostic, Error code)
{
    // Each report overwrites loadError, so after several drops it holds the last one.
    input.loadError = ScriptError{diagnostic.file, diagnostic.message, diagnostic.line};
    log::warnParen(input.loadError, code);
}

// The engine's own text is compiled in: when it does not parse the build is
// broken, and no world can run without it.
[[noreturn]] void foundationFault(const Diagnostic& diagnostic, Error parseError)
{
    const ScriptError error{diagnostic.file, diagnostic.message, diagnostic.line};
    log::error(text::cat(error.text(), " (", errorName(parseError), ")"));
    std::exit(EXIT_FAILURE);
}

Error loadFoundation(const PhaseInput& input)
{
    ParseDiagnostic parse;
    ParseOptions options;
    options.foundation = true;
    Result<Module*> parsed = parseModule(input.arena, input.foundationText, foundation::kSourceName, parse, options);
    if (!parsed) {
        // Running out of memory says nothing about the text, so it goes back to the caller instead
        // of stopping the program.
        if (parsed.error() == Error::OutOfMemory) return parsed.error();
        Diagnostic diagnostic;
        // inEngineQms answers LinkError once the message is set, so only OutOfMemory is a failure
        // here.
        if (diagnostic.inEngineQms(input.arena, parse.line, parse.message) == Error::OutOfMemory)
            return Error::OutOfMemory;
        foundationFault(diagnostic, parsed.error());
    }
    QM_TRY(catchOutOfMemory([&]() -> Status {
        input.checker.modules.push_back(*parsed);
        return success();
    }));
    Diagnostic unused;
    return registerModules(input.checker, input.arena, unused);
}

} // namespace

Error registerPhase(const PhaseInput& input, Module& module)
{
    Checker& checker = input.checker;
    if (checker.modules.empty())
        QM_TRY(loadFoundation(input));
    QM_TRY(catchOutOfMemory([&]() -> Status {
        checker.modules.push_back(&module);
        return success();
    }));
    Diagnostic diagnostic;
    const Error error = registerLast(checker, input.arena, diagnostic);
    if (error == Error::None) return Error::None;
    // The refused module may have entered some names before its error, so the tables are rebuilt
    // without it. The separate scratch record keeps the first message for the report.
    checker.modules.pop_back();
    Diagnostic scratch;
    if (const Error again = registerModules(checker, input.arena, scratch); again == Error::OutOfMemory) return again;
    if (error == Error::OutOfMemory) return error;
    report(input, diagnostic, error);
    return Error::None;
}

Error checkPhase(const PhaseInput& input, const CheckHooks& hooks)
{
    Checker& checker = input.checker;
    for (;;) {
        // Records past the saved count come from a failed round whose modules are checked again,
        // so they are cut off first.
        checker.methodRecords.resize(checker.savedMethodRecords);
        Diagnostic diagnostic;
        size_t failed = checker.modules.size();
        Error error = Error::None;
        for (size_t i = checker.passedModules; i < checker.modules.size(); ++i) {
            error = checkModule(checker, input.arena, hooks, diagnostic, *checker.modules[i]);
            if (error != Error::None) {
                failed = i;
                break;
            }
        }
        if (error == Error::None) {
            checker.passedModules = checker.modules.size();
            checker.savedMethodRecords = checker.methodRecords.size();
            return Error::None;
        }
        if (error == Error::OutOfMemory) return error;
        // failed is never below passedModules, so the passed modules keep their places. With 3
        // passed and a failure at index 4, the next round starts at 3 again and finds the former
        // module 5 at index 4.
        checker.modules.erase(checker.modules.begin() + static_cast<std::ptrdiff_t>(failed));
        Diagnostic scratch;
        QM_TRY(registerModules(checker, input.arena, scratch));
        report(input, diagnostic, error);
    }
}

} // namespace qm::checker
