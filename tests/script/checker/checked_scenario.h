// The checker's end-to-end scenario, shared by the script tests (with test
// natives) and the engine's tests (with the engine's own natives table): a
// project with a trait, a function and a level component whose methods call
// super, a native with a named argument, a trait-qualified method and the
// function; and how a test runs one of those methods.
#pragma once

#include "script/runtime/runtime.h"
#include "script/values/text_writer.h"

#include <string>
#include <string_view>

namespace qm::testing {

// The scenario's project; its component's method "note" calls `nativeCall`.
inline std::string scenarioProject(std::string_view nativeCall)
{
    return "trait Mover {\n"
           "    fn step() { return 7; }\n"
           "}\n"
           "fn twice(n) { return n * 2; }\n"
           "component Stage for level : Mover {\n"
           "    fn Placement() { return super.Placement(); }\n"
           "    fn note() { return " +
           std::string(nativeCall) +
           "; }\n"
           "    fn moved() { return Mover::step(self) + twice(n = 1); }\n"
           "}\n";
}

// Runs the method on the object: the printed value, the script error's text,
// or the error's name.
inline std::string runMethod(Runtime& runtime, Object& self, const FnDecl& fn)
{
    Value out;
    const Error error = runtime.runBody(&self, fn, {}, {}, out);
    if (error == Error::ScriptFault) return runtime.lastError.text();
    if (error != Error::None) return std::string(errorName(error));
    std::string text;
    StringWriter writer(text);
    (void)out.format(writer);
    return text;
}

} // namespace qm::testing
