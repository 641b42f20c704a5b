#include "Language.h"

#include "EmbeddedTranslations.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace glimt_language
{
namespace
{
    std::string language_in_use;

    // How the language in use writes a number; English's until another is used.
    juce::juce_wchar decimal_sign = '.', group_sign = ',';

    // TRANSLATORS: how your language writes one thousand two hundred and
    // thirty-four and a half, in digits: its group sign (a no-break space
    // where it groups with a space) and its decimal sign.
    const char* const written_number = NEEDS_TRANS ("1,234.5");

    // JUCE's own texts that learners meet: a text field's context menu.
    [[maybe_unused]] const char* const toolkit_texts[] {
        NEEDS_TRANS ("Cut"), NEEDS_TRANS ("Copy"), NEEDS_TRANS ("Paste"), NEEDS_TRANS ("Delete"),
        NEEDS_TRANS ("Select All"), NEEDS_TRANS ("Undo"), NEEDS_TRANS ("Redo")
    };

    std::string lower (std::string text)
    {
        std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        return text;
    }

    std::string upper (std::string text)
    {
        std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::toupper (c)); });
        return text;
    }

    bool is_c_locale (const std::string& name)
    {
        const auto base = name.substr (0, name.find_first_of (".@"));
        return base == "C" || base == "POSIX";
    }

    // A locale name's language and territory: language[_territory][.codeset][@modifier],
    // or language-territory as Windows writes it ("de", "DE").
    std::pair<std::string, std::string> parts_of (const std::string& name)
    {
        const auto base = name.substr (0, name.find_first_of (".@"));
        const auto split = base.find_first_of ("_-");
        return { lower (base.substr (0, split)), split == std::string::npos ? std::string() : upper (base.substr (split + 1)) };
    }
}

std::vector<std::string> carried()
{
    std::vector<std::string> codes;

    for (const auto& translation : embedded_translations())
        codes.push_back (translation.code);

    return codes;
}

std::string carried_language_for (const std::string& name, const std::vector<std::string>& languages)
{
    auto [language, territory] = parts_of (name);

    if (language.empty() || is_c_locale (name))
        return {};

    // Norwegian: Bokmål serves "no" and Nynorsk readers best of what is carried.
    if (language == "no" || language == "nn")
        language = "nb";

    const auto find = [&] (auto&& matches) -> std::string
    {
        const auto found = std::find_if (languages.begin(), languages.end(), matches);
        return found == languages.end() ? std::string() : *found;
    };

    if (! territory.empty())
        if (auto exact = find ([&] (const std::string& code) { return code == language + "_" + territory; }); ! exact.empty())
            return exact;

    if (auto alone = find ([&] (const std::string& code) { return code == language; }); ! alone.empty())
        return alone;

    return find ([&] (const std::string& code) { return code.rfind (language + "_", 0) == 0; });
}

std::string chosen_by_environment (const std::function<const char* (const char*)>& variable,
                                   const std::vector<std::string>& languages)
{
    const auto value = [&] (const char* name)
    {
        const auto* text = variable (name);
        return std::string (text != nullptr ? text : "");
    };

    std::vector<std::string> locales;

    for (const auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (auto locale = value (name); ! locale.empty())
            locales.push_back (locale);

    if (locales.empty() || is_c_locale (locales.front()))
        return {};

    std::vector<std::string> wishes;
    const auto list = value ("LANGUAGE");

    for (std::size_t start = 0; start <= list.size();)
    {
        const auto end = std::min (list.find (':', start), list.size());

        if (end > start)
            wishes.push_back (list.substr (start, end - start));

        start = end + 1;
    }

    wishes.insert (wishes.end(), locales.begin(), locales.end());

    for (const auto& wish : wishes)
    {
        // English, the language the texts are written in, ends the search too.
        if (parts_of (wish).first == "en")
            return {};

        if (auto code = carried_language_for (wish, languages); ! code.empty())
            return code;
    }

    return {};
}

void use (const std::string& code)
{
    language_in_use.clear();
    decimal_sign = '.';
    group_sign = ',';

    const auto& translations = embedded_translations();
    const auto found = std::find_if (translations.begin(), translations.end(),
                                     [&] (const EmbeddedTranslation& t) { return t.code == code; });

    if (found == translations.end())
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        return;
    }

    auto* strings = new juce::LocalisedStrings ("language: " + juce::String (found->code) + "\n"
                                                    + juce::String::fromUTF8 (found->text, static_cast<int> (found->size)),
                                                false);
    juce::LocalisedStrings::setCurrentMappings (strings);
    language_in_use = found->code;

    // The signs between the digits of "1,234.5" as the language writes it.
    const auto number = strings->translate (written_number).trim();
    const auto signs = number.removeCharacters ("0123456789");

    if (signs.length() == 2)
    {
        group_sign = signs[0];
        decimal_sign = signs[1];
    }
    else
    {
        jassertfalse; // the translation of "1,234.5" is a number with a group and a decimal sign
    }
}

std::string in_use()
{
    return language_in_use;
}

juce::String number_text (const juce::String& written_in_c)
{
    if (decimal_sign == '.' && group_sign == ',')
        return written_in_c;

    juce::String text;

    for (auto c : written_in_c)
        text += c == '.' ? decimal_sign : c == ',' ? group_sign : c;

    return text;
}

juce::String c_number_text (const juce::String& typed)
{
    return typed.replaceCharacter (decimal_sign, '.');
}
}
