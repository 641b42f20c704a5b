// The translations the build embeds (EmbeddedTranslations.cpp, made from
// po/*.po): each language's messages as msgcat writes them in the
// string-table format, which juce::LocalisedStrings reads.

#pragma once

#include <cstddef>
#include <vector>

namespace glimt_language
{
    struct EmbeddedTranslation
    {
        const char* code;    // as in po/LINGUAS: "de", "pt_BR"
        const char* text;    // UTF-8, not terminated
        std::size_t size;    // of text, in bytes
    };

    const std::vector<EmbeddedTranslation>& embedded_translations();
}
