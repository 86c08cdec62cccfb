// A runtime with the classic layer installed over an in-memory source
// provider that records every name it is asked for, for the compiler and
// registry tests: classes by file name, objects of them, method calls under
// the real interpreter and the printed trees of compiled functions.
#pragma once

#include "classic/classes/layer.h"
#include "classic/classes/registry.h"
#include "platform/text.h"
#include "script/runtime/runtime.h"
#include "script/values/text_writer.h"
#include "script/front/tree_print.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qm::classic::classic_testing {

class ClassicHarness {
public:
    ClassicHarness()
    {
        runtime.nameResolver.context = this;
        runtime.nameResolver.resolve = &ClassicHarness::resolve;
        layer = *install(runtime);
    }

    Runtime runtime;
    Layer* layer = nullptr;
    std::map<std::string, std::string> files;  // lower-cased name to text
    std::vector<std::string> requests;         // every name the provider was asked for, as asked

    void add(std::string_view name, std::string_view text) { files[text::toLower(name)] = std::string(text); }

    Result<Class*> cls(std::string_view fileName) { return runtime.classicClass(fileName); }

    Object* object(Class& cls, std::string_view name = "obj")
    {
        Object* made = *Object::make(runtime.worldArena(), name, &cls);
        (void)runtime.registerObject(*made);
        return made;
    }

    void setVar(Object& object, std::string_view name, Value value, TypeKind kind = TypeKind::Other)
    {
        (void)object.putVar(runtime.worldArena(), text::toLower(name), VarSlot{value, kind});
    }

    ClassMethod* method(const Class& cls, std::string_view name)
    {
        return cls.findMethod(*names::intern(name));
    }

    // The method's answer printed, or the error's name ("ScriptFault: " and
    // the error's text for a script fault).
    std::string call(Object& object, std::string_view name, std::vector<Value> args = {})
    {
        const CallResult result = runtime.callMethod(object, *names::intern(name), name, args);
        if (result.error == Error::ScriptFault) return "ScriptFault: " + runtime.lastError.text();
        if (result.error != Error::None) return std::string(errorName(result.error));
        if (!result.answered) return "unanswered";
        std::string text;
        StringWriter out(text);
        (void)result.value.format(out);
        return text;
    }

    // The compiled body of the class's method, printed.
    std::string compiled(const Class& cls, std::string_view name)
    {
        ClassMethod* found = method(cls, name);
        if (!found) return "no method";
        Result<FnDecl*> function = runtime.compileClassic(*found);
        if (!function) return std::string(errorName(function.error()));
        return printStmts((*function)->body);
    }

private:
    static std::string_view resolve(void* context, std::string_view name)
    {
        auto& self = *static_cast<ClassicHarness*>(context);
        self.requests.emplace_back(name);
        const auto found = self.files.find(text::toLower(name));
        return found == self.files.end() ? std::string_view() : std::string_view(found->second);
    }
};

} // namespace qm::classic::classic_testing
