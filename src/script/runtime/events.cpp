#include "script/runtime/events.h"

#include "platform/log.h"
#include "platform/text.h"
#include "script/runtime/runtime.h"
#include "script/traits/traits.h"

#include <new>
#include <optional>

namespace qm {

namespace {

bool warningsOn() { return log::level() >= static_cast<uint8_t>(log::LogLevel::Warn); }

// Where a chain method's answer goes: the argument whose index is the number
// of commas in its parameter text.
size_t chainIndexOf(const TraitMethod& method)
{
    size_t commas = 0;
    for (const char c : method.parameterText)
        if (c == ',') ++commas;
    return commas;
}

CallResult answer(const Value& value)
{
    CallResult result;
    result.value = value;
    result.answered = true;
    return result;
}

// The running fold of one event's answers.
class Fold {
public:
    Fold(const TraitMethod& method, std::span<Value> args) : mode_(method.combine), args_(args)
    {
        if (mode_ == CombineMode::Chain) chainIndex_ = chainIndexOf(method);
    }

    // Takes one answer; gives the event's result when the answer ends it.
    std::optional<CallResult> take(const Value& value)
    {
        folded_ = true;
        switch (mode_) {
        case CombineMode::All: latest_ = value; break;
        case CombineMode::Chain:
            latest_ = Value::ofInt(value.toInt());
            // A caller that passed fewer arguments than the method has
            // parameters has no place for the answer: nothing is written.
            if (chainIndex_ < args_.size()) args_[chainIndex_] = latest_;
            break;
        case CombineMode::Veto:
            if (!value.truthy()) return answer(Value::ofBool(false));
            break;
        case CombineMode::First: return answer(value);
        case CombineMode::Handled:
            if (value.truthy()) return answer(Value::ofBool(true));
            break;
        case CombineMode::Sum: sum_ += static_cast<uint32_t>(value.toInt()); break;
        }
        return std::nullopt;
    }

    CallResult result() const
    {
        if (!folded_) return CallResult{};
        switch (mode_) {
        case CombineMode::All: return answer(latest_);
        case CombineMode::Chain: return answer(chainIndex_ < args_.size() ? args_[chainIndex_] : latest_);
        case CombineMode::Veto: return answer(Value::ofBool(true));
        case CombineMode::Handled: return answer(Value::ofBool(false));
        case CombineMode::Sum: return answer(Value::ofInt(static_cast<int32_t>(sum_)));
        case CombineMode::First: break;
        }
        return CallResult{};
    }

private:
    CombineMode mode_;
    std::span<Value> args_;
    size_t chainIndex_ = 0;
    Value latest_;
    uint32_t sum_ = 0;
    bool folded_ = false;
};

// The method of the class chain that answers the event, as callMethod finds
// it, or why the chain gives none.
EventAnswer answerOf(Runtime& runtime, const TraitMethod& event, const Class& cls)
{
    if (const std::optional<EventAnswer> known = runtime.eventAnswers.find(event, cls, runtime.epoch)) return *known;
    EventAnswer answer;
    if (ClassMethod* method = cls.findMethod(event.nameId)) {
        // Ids match in any case; a script function also wants its own spelling.
        const std::string_view declared = method->body ? method->body->name : method->name;
        if (method->isScript() && declared != event.name)
            answer.unanswered = true;
        else
            answer.method = method;
    }
    runtime.eventAnswers.remember(event, cls, runtime.epoch, answer);
    return answer;
}

} // namespace

void events::warnCallFailed(std::string_view component, std::string_view method, Error error)
{
    if (!warningsOn()) return;
    try {
        log::warn(text::cat(component, ".", method, ": ", errorName(error)));
    } catch (const std::bad_alloc&) {
        // A line that cannot be written is dropped.
    }
}

void events::warnScriptError(const ScriptError& error, std::string_view component, std::string_view method)
{
    if (!warningsOn()) return;
    try {
        log::warn(text::cat(error.text(), " (", component, ".", method, ")"));
    } catch (const std::bad_alloc&) {
    }
}

CallResult Runtime::callEvent(std::span<Object* const> hosts, const TraitMethod& method, std::span<Value> args)
{
    if (!method.hasBit || hosts.empty()) return CallResult{};
    const uint32_t bit = static_cast<uint32_t>(method.bit);
    std::optional<OuterCall> outer;  // taken only once a handler runs
    Fold fold(method, args);
    Error fault = Error::None;  // the first handler failure passed over
    const auto withFault = [&fault](CallResult result) {
        result.fault = fault;
        return result;
    };

    for (Object* host : hosts) {
        if (!host || !host->traitMask.test(bit)) continue;
        for (Object* component : host->components) {
            if (!host->serves(*component)) continue;
            const Class* cls = component->cls;
            if (!outer) outer.emplace(*this);
            Value value;
            Error error = Error::None;
            if (cls && cls->nativeComponent) {
                if (!cls->traitMask.test(bit)) continue;
                CallResult result;
                if (nativeComponentCall)
                    result = nativeComponentCall(*this, *component, cls->nativeComponent->kind, method.name, args);
                if (result.error != Error::None && result.error != Error::OutOfMemory) {
                    lastError = ScriptError{component->name, errorName(result.error), 0};
                    result.error = Error::ScriptFault;
                }
                if (!result.answered && result.error == Error::None) continue;
                value = result.value;
                error = result.error;
            } else if (const EventAnswer answer = cls ? answerOf(*this, method, *cls) : EventAnswer{}; answer.method) {
                // As callMethod runs it, without its look-up.
                error = invoke(*component, *answer.method, args, value);
            } else if (answer.unanswered || (cls && component->components.empty())) {
                continue;  // callMethod would give no answer: nothing on the chain, no components to ask
            } else {
                const CallResult result = callMethod(*component, method.nameId, method.name, args);
                if (!result.answered && result.error == Error::None) continue;
                value = result.value;
                error = result.error;
            }

            if (error == Error::OutOfMemory) {
                CallResult failed;
                failed.error = Error::OutOfMemory;
                return failed;
            }
            if (error == Error::ScriptFault) {
                events::warnScriptError(lastError, component->name, method.name);
                if (fault == Error::None) fault = error;
                continue;
            }
            if (error != Error::None) {
                events::warnCallFailed(component->name, method.name, error);
                if (fault == Error::None) fault = error;
                continue;
            }
            if (value.isNil()) continue;
            if (std::optional<CallResult> ended = fold.take(value)) return withFault(*ended);
        }
    }
    return withFault(fold.result());
}

} // namespace qm
