// The language Glimt speaks. English is written in the source; every other
// language is a translation of its texts, chosen once at start-up and used by
// every TRANS from then on. The process's locale is never changed: the C
// library keeps writing numbers with a point, and Glimt writes them as the
// language does where it shows them.

#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace glimt_language
{
    // The languages carried besides English, by their codes ("de", "pt_BR"), in
    // the order the build lists them.
    std::vector<std::string> carried();

    // The carried language that the locale name `name` ("de_DE.UTF-8",
    // "pt-BR", "nn_NO") asks for: the language in its territory, the language
    // alone, or the language in any territory ("pt" has "pt_BR"); "no" and "nn"
    // have Bokmål ("nb"). Empty where none is carried.
    std::string carried_language_for (const std::string& name, const std::vector<std::string>& languages);

    // The language that the environment asks for, as gettext reads it: the
    // locale is the first of LC_ALL, LC_MESSAGES and LANG that is set, and a
    // "C" or "POSIX" locale (or none) means English whatever LANGUAGE says;
    // otherwise the first of LANGUAGE's colon-separated list, LC_ALL,
    // LC_MESSAGES and LANG that names a carried language or English. Empty
    // for English.
    // `variable` reads an environment variable, nullptr where it is not set.
    std::string chosen_by_environment (const std::function<const char* (const char*)>& variable,
                                       const std::vector<std::string>& languages);

    // Makes `code` (one of carried(), or empty for English) the language of
    // every TRANS, and of the numbers that number_text writes.
    void use (const std::string& code);

    // The language in use: empty for English.
    std::string in_use();

    // A number as the C library writes it ("0.500000", "1,000,000") written as
    // the language in use does ("0,500000", "1 000 000"); unchanged in English.
    juce::String number_text (const juce::String& written_in_c);

    // A number that a learner typed, as the C library reads it: the language's
    // decimal sign taken as the point.
    juce::String c_number_text (const juce::String& typed);
}
