# Writes OUTPUT, a C++ source that holds each language's string table (from
# TABLES/<language>.strings) as bytes, for embedded_translations().

set (source "// Made by the build from po/*.po; see EmbedTranslations.cmake.\n\n#include \"EmbeddedTranslations.h\"\n\nnamespace\n{\n")
set (entries "")

foreach (language IN LISTS LANGUAGES)
    file (READ ${TABLES}/${language}.strings contents)

    # JUCE's reader undoes \" \' \t \r and \n, but not a doubled backslash.
    if (contents MATCHES "\\\\\\\\")
        message (FATAL_ERROR "po/${language}.po: a message holds a backslash, which the programs could not show")
    endif()

    file (READ ${TABLES}/${language}.strings hex HEX)
    string (LENGTH "${hex}" digits)
    math (EXPR size "${digits} / 2")
    string (REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string (MAKE_C_IDENTIFIER "${language}" name)
    string (APPEND source "    const char ${name}[] = { ${bytes} };\n")
    string (APPEND entries "        { \"${language}\", ${name}, ${size} },\n")
endforeach()

string (APPEND source "}\n\nconst std::vector<glimt_language::EmbeddedTranslation>& glimt_language::embedded_translations()\n{\n"
                      "    static const std::vector<EmbeddedTranslation> translations {\n${entries}    };\n    return translations;\n}\n")

# Written only when it changes, so that nothing is rebuilt for nothing.
file (CONFIGURE OUTPUT ${OUTPUT} CONTENT "${source}" @ONLY)
