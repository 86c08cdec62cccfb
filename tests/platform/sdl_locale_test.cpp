/*
 * Checks that the preferred language is the bare code of the first locale in the environment, or
 * empty when none is set.
 */
#include "platform/sdl/locale.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm::platform {
namespace {

TEST(SdlLocale, FirstPreferredLanguageFromTheEnvironment)
{
    struct Case {
        const char* language;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"ru_RU:en_GB", nullptr, "ru"},
        {nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, ""},
    };
    // These two would take precedence over LANG, so values from the machine running the test must
    // not show through.
    testing::ScopedEnv all("LC_ALL", nullptr);
    testing::ScopedEnv messages("LC_MESSAGES", nullptr);
    for (const Case& c : cases) {
        testing::ScopedEnv language("LANGUAGE", c.language);
        testing::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(preferredLanguage(), c.expected) << (c.language ? c.language : c.lang);
    }
}

} // namespace
} // namespace qm::platform
