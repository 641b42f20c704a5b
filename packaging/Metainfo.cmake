# The summary, the long description and the AppStream metainfo in English, the
# template that each language's translations are merged into. Included by
# Packaging.cmake; scripts/translation_template.sh runs it as a script, to find
# the metainfo's texts without a build:
#   cmake -DOUTPUT=FILE -P packaging/Metainfo.cmake

# The AppStream component ID. The project has no domain of its own, so the ID
# sits under the reserved top-level domain "example" rather than claim one.
set (GLIMT_APPSTREAM_ID example.glimt.Glimt)

set (GLIMT_SUMMARY "watch a small neural network learn to read a seven-segment digit")

# One text for both the package's long description and the AppStream one: its
# paragraphs, separated by empty lines, become AppStream's <p> elements.
set (GLIMT_DESCRIPTION_FILE ${CMAKE_CURRENT_LIST_DIR}/description.txt)
file (READ ${GLIMT_DESCRIPTION_FILE} glimt_description)
string (STRIP "${glimt_description}" glimt_description)
string (REPLACE "\n\n" "</p><p>" glimt_description "${glimt_description}")
string (REPLACE "\n" "\n       " glimt_description "${glimt_description}")
string (REPLACE "</p><p>" "</p>\n    <p>" glimt_description "${glimt_description}")
set (GLIMT_APPSTREAM_DESCRIPTION "    <p>${glimt_description}</p>")

string (SUBSTRING "${GLIMT_SUMMARY}" 0 1 glimt_first_letter)
string (TOUPPER "${glimt_first_letter}" glimt_first_letter)
string (SUBSTRING "${GLIMT_SUMMARY}" 1 -1 glimt_summary_rest)
set (GLIMT_APPSTREAM_SUMMARY "${glimt_first_letter}${glimt_summary_rest}")

if (CMAKE_SCRIPT_MODE_FILE)
    configure_file (${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in ${OUTPUT} @ONLY)
endif()
