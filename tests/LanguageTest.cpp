/*
 * Checks how the program picks one of its translated languages, how it then writes text and
 * numbers, and that the C library's locale stays as it was. The choice tests are table-driven and
 * pure: they hand in an environment or a Windows language name along with the list of languages,
 * and compare the code that comes back. The number and text tests switch the language in use,
 * which is state shared by the whole process, so they end by going back to English. The last test
 * runs the real start-up path against a German locale built for it, and therefore has to prepare
 * the environment before the language is chosen.
 */
#include "DesktopLanguage.h"
#include "Language.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
    // Compared whole with the carried list further down, so order counts as well as content. The
    // region in pt_BR is part of the code, written with an underscore.
    const std::vector<std::string> six { "de", "es", "fr", "nb", "pt_BR", "uk" };

    struct ChoiceCase
    {
        const char* what;
        // A variable left out of the map counts as unset, which differs from one set to an empty
        // text.
        std::map<std::string, std::string> environment;
        const char* expected;   // empty: English
    };

    // In "sv:fi:fr:de", sv and fi are not among the six and are passed over; fr is the first
    // match, so neither the later de nor LANG's German is reached.
    const ChoiceCase choices[] = {
        { "nothing set: the C locale",           {},                                                   "" },
        { "LANG",                                { { "LANG", "de_DE.UTF-8" } },                        "de" },
        { "LANG with a modifier",                { { "LANG", "de_AT.UTF-8@euro" } },                   "de" },
        { "LANG names no carried language",      { { "LANG", "sv_SE.UTF-8" } },                        "" },
        { "LANG C",                              { { "LANG", "C" } },                                  "" },
        { "LANG POSIX",                          { { "LANG", "POSIX" } },                              "" },
        { "LANG C.UTF-8",                        { { "LANG", "C.UTF-8" } },                            "" },
        { "LC_MESSAGES over LANG",               { { "LC_MESSAGES", "es_ES.UTF-8" }, { "LANG", "de_DE.UTF-8" } }, "es" },
        { "LC_ALL over LC_MESSAGES and LANG",    { { "LC_ALL", "fr_FR.UTF-8" }, { "LC_MESSAGES", "es_ES.UTF-8" }, { "LANG", "de_DE.UTF-8" } }, "fr" },
        { "an unknown LC_ALL, then LANG",        { { "LC_ALL", "sv_SE.UTF-8" }, { "LANG", "uk_UA.UTF-8" } }, "uk" },
        { "LANGUAGE's list, unknown first",      { { "LANGUAGE", "sv:fi:fr:de" }, { "LANG", "de_DE.UTF-8" } }, "fr" },
        { "LANGUAGE's list with empty entries",  { { "LANGUAGE", "::es" }, { "LANG", "de_DE.UTF-8" } }, "es" },
        { "LANGUAGE over LC_ALL",                { { "LANGUAGE", "uk" }, { "LC_ALL", "fr_FR.UTF-8" } }, "uk" },
        // As gettext: LANGUAGE counts only where a locale other than C is set.
        { "LANGUAGE with LC_ALL C",              { { "LANGUAGE", "fr" }, { "LC_ALL", "C" }, { "LANG", "de_DE.UTF-8" } }, "" },
        { "LANGUAGE with no locale set",         { { "LANGUAGE", "fr" } },                             "" },
        // English is a language Glimt has: it ends the list.
        { "LANGUAGE English first",              { { "LANGUAGE", "en_GB:de" }, { "LANG", "de_DE.UTF-8" } }, "" },
        { "LANG English",                        { { "LANG", "en_US.UTF-8" } },                        "" },
        { "Norwegian Bokmål",                    { { "LANG", "nb_NO.UTF-8" } },                        "nb" },
        { "Norwegian: Bokmål for no",            { { "LANG", "no_NO.UTF-8" } },                        "nb" },
        { "Norwegian: Bokmål for Nynorsk",       { { "LANG", "nn_NO.UTF-8" } },                        "nb" },
        { "Brazilian Portuguese",                { { "LANG", "pt_BR.UTF-8" } },                        "pt_BR" },
        { "Portuguese of Portugal: Brazil's",    { { "LANG", "pt_PT.UTF-8" } },                        "pt_BR" },
        { "Portuguese alone in LANGUAGE",        { { "LANGUAGE", "pt" }, { "LANG", "en_US.UTF-8" } },  "pt_BR" },
        { "Ukrainian",                           { { "LANG", "uk_UA.UTF-8" } },                        "uk" },
    };

    struct LocaleNameCase
    {
        const char* name;
        const char* expected;
    };

    // Windows names its display languages with a hyphen.
    const LocaleNameCase windows_names[] = {
        { "de-DE", "de" }, { "de-CH", "de" }, { "fr-CA", "fr" }, { "es-MX", "es" }, { "nb-NO", "nb" },
        { "nn-NO", "nb" }, { "pt-BR", "pt_BR" }, { "pt-PT", "pt_BR" }, { "uk-UA", "uk" },
        { "en-US", "" }, { "sv-SE", "" }, { "", "" },
    };
}

TEST (LanguageChoice, FollowsTheEnvironmentAsGettextDoes)
{
    for (const auto& choice : choices)
    {
        // Stands in for getenv, with a null pointer for an unset variable, so no case depends on
        // the machine's real environment. The pointer returned stays valid for the call because
        // the table owns the text.
        const auto variable = [&] (const char* name) -> const char*
        {
            const auto found = choice.environment.find (name);
            return found == choice.environment.end() ? nullptr : found->second.c_str();
        };

        EXPECT_EQ (glimt_language::chosen_by_environment (variable, six), choice.expected) << choice.what;
    }
}

TEST (LanguageChoice, FollowsWindowsDisplayLanguage)
{
    for (const auto& name : windows_names)
        EXPECT_EQ (glimt_language::carried_language_for (name.name, six), name.expected) << name.name;
}

TEST (LanguageChoice, CarriesTheSixLanguages)
{
    EXPECT_EQ (glimt_language::carried(), six);
}

// Each language writes the number of its translators' "1,234.5": the
// decimal sign of six decimals, the group sign of an epoch count.
TEST (LanguageNumbers, WrittenWithTheLanguagesSigns)
{
    // U+00A0 as its two UTF-8 bytes. It is joined to the digits with + because a hex escape takes
    // in every hex digit after it: "\xa0" written straight before 000 would swallow the zeros.
    const std::string no_break_space = "\xc2\xa0";
    const struct { const char* code; std::string decimal, count; } numbers[] = {
        { "",      "0.500000", "1,000,000" },
        { "de",    "0,500000", "1.000.000" },
        { "es",    "0,500000", "1" + no_break_space + "000" + no_break_space + "000" },
        { "fr",    "0,500000", "1" + no_break_space + "000" + no_break_space + "000" },
        { "nb",    "0,500000", "1" + no_break_space + "000" + no_break_space + "000" },
        { "pt_BR", "0,500000", "1.000.000" },
        { "uk",    "0,500000", "1" + no_break_space + "000" + no_break_space + "000" },
    };

    for (const auto& number : numbers)
    {
        glimt_language::use (number.code);
        EXPECT_EQ (glimt_language::in_use(), number.code);
        EXPECT_EQ (glimt_language::number_text ("0.500000").toStdString(), number.decimal) << number.code;
        EXPECT_EQ (glimt_language::number_text ("1,000,000").toStdString(), number.count) << number.code;
        // There and back: in German 0.25 becomes 0,25, and must return with its point.
        EXPECT_EQ (glimt_language::c_number_text (glimt_language::number_text ("0.25")), "0.25") << number.code;
    }

    // Without this, tests run later in the same process would start in Ukrainian, the table's last
    // language.
    glimt_language::use ({});
}

TEST (LanguageTexts, TranslatedWhileInUseAndEnglishAfter)
{
    glimt_language::use ("de");
    // TRANS gives back its own argument when it finds no translation, so a difference proves that
    // one was found without fixing its wording.
    EXPECT_NE (TRANS ("Train some more"), "Train some more");

    glimt_language::use ({});
    EXPECT_EQ (TRANS ("Train some more"), "Train some more");
    EXPECT_EQ (glimt_language::number_text ("0.5"), "0.5");
}

// The program chooses its language without setting the process's locale: the
// C library keeps writing numbers with a point, which Glimt's own writing
// turns into the language's comma. Run where a German locale exists (a private
// one, made with localedef), so that setting it would show.
TEST (LanguageLocale, ProcessLocaleUntouched)
{
    // createTempFile only picks an unused name; the folder exists once createDirectory has made
    // it.
    const auto folder = juce::File::createTempFile ("locales");
    ASSERT_TRUE (folder.createDirectory());
    // The output folder bears the name that LANG is given below, since the C library looks for a
    // locale of that name under LOCPATH. Quoting keeps a path with spaces as one argument.
    const auto made = std::system (("localedef -i de_DE -f UTF-8 " + folder.getChildFile ("de_DE.UTF-8").getFullPathName().quoted()
                                    + " >/dev/null 2>&1").toRawUTF8());
    ASSERT_EQ (made, 0) << "localedef could not make de_DE.UTF-8";
    ::setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
    ::setenv ("LANG", "de_DE.UTF-8", 1);
    ::unsetenv ("LC_ALL");
    ::unsetenv ("LC_MESSAGES");
    ::unsetenv ("LANGUAGE");

    // The German locale is there to be set.
    ASSERT_NE (std::setlocale (LC_NUMERIC, ""), nullptr);
    // The check above really switched number writing to German, so it goes back to C before the
    // program's own start-up is tried.
    std::setlocale (LC_NUMERIC, "C");

    {
        // JUCE starts inside the block too, so a locale set by its start-up would also show.
        juce::ScopedJuceInitialiser_GUI gui;
        use_desktop_language();

        EXPECT_EQ (glimt_language::in_use(), "de");
        // A null locale only asks. The answer is plain "C" only if every category is still C.
        EXPECT_STREQ (std::setlocale (LC_ALL, nullptr), "C");
        // to_string follows LC_NUMERIC: under the German locale it would give 0,500000.
        EXPECT_EQ (std::to_string (0.5), "0.500000");
        EXPECT_EQ (glimt_language::number_text (std::to_string (0.5)), "0,500000");
        glimt_language::use ({});
    }

    folder.deleteRecursively();
}
