// Engine event calls: the engine asks a foundation trait method of its hosts
// (Runtime::callEvent), every component that may answer runs in attach order,
// and the answers fold into one by the method's combine mode. A failing
// handler becomes one warning line, and the event goes on.
//
// The world's code knows some of these under other names; they are the same:
//   callNamed (a call by name from classic code)  -> Runtime::callById
//   callBound (a checker-bound call node)         -> Runtime::callResolved
//   in-script flag                                -> Runtime::inNative
//   serial number of the top-level call           -> Runtime::outerCalls
//   engine field writer                           -> Runtime::stringToInt
//   engine-computed variable reader               -> Runtime::nativeMethod
//   native component caller, ClassicMark          -> Runtime::nativeComponentCall, Ability
// The warning lines are "<file>:<line>: <message> (<component>.<method>)" for
// a script error and "<component>.<method>: <error name>" for another error.
#pragma once

#include "platform/error.h"
#include "script/values/script_error.h"

#include <string_view>

namespace qm::events {

// When warnings are on: component "." method ": " the error's name.
void warnCallFailed(std::string_view component, std::string_view method, Error error);
// When warnings are on: the script error's text, " (", component, ".", method, ")".
void warnScriptError(const ScriptError& error, std::string_view component, std::string_view method);

} // namespace qm::events
