// Test sources parsed into modules, in the order given, in one arena.
#pragma once

#include "script/front/parser.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::testing {

struct NamedSource {
    std::string name;
    std::string text;
};

class ParsedSources {
public:
    // A list written in the call: beside the vector alone, g++ also reads a
    // single source's two literals as the vector's iterator pair.
    explicit ParsedSources(std::initializer_list<NamedSource> sources)
        : ParsedSources(std::vector<NamedSource>(sources))
    {
    }
    explicit ParsedSources(std::vector<NamedSource> sources) : sources_(std::move(sources))
    {
        for (const NamedSource& source : sources_) {
            ParseDiagnostic diagnostic;
            const Result<Module*> module = parseModule(arena_, source.text, source.name, diagnostic);
            if (!module) {
                ADD_FAILURE() << source.name << ":" << diagnostic.line << ": " << diagnostic.message;
                continue;
            }
            modules.push_back(*module);
        }
    }

    std::pmr::memory_resource& arena() { return arena_; }
    std::vector<Module*> modules;

private:
    std::pmr::monotonic_buffer_resource arena_;
    std::vector<NamedSource> sources_;
};

} // namespace qm::testing
