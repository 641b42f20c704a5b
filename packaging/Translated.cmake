# glimt_translated (desktop|xml TEMPLATE OUTPUT): OUTPUT is the English
# TEMPLATE with the translations of every language in po/LINGUAS merged in by
# msgfmt (--desktop: a desktop entry's keys as Name[de]=...; --xml: the
# elements that gettext's ITS rules for the file name translatable, once more
# with xml:lang="de"). A message a language has not translated stays English.

include_guard (GLOBAL)

find_program (GLIMT_MSGFMT msgfmt REQUIRED)

set (glimt_po_folder ${PROJECT_SOURCE_DIR}/po)
file (STRINGS ${glimt_po_folder}/LINGUAS glimt_languages REGEX "^[^#]")
list (TRANSFORM glimt_languages STRIP)
list (TRANSFORM glimt_languages PREPEND ${glimt_po_folder}/ OUTPUT_VARIABLE glimt_po_files)
list (TRANSFORM glimt_po_files APPEND .po)

function (glimt_translated kind template output)
    get_filename_component (name ${output} NAME)
    add_custom_command (OUTPUT ${output}
                        COMMAND ${GLIMT_MSGFMT} --${kind} --template=${template} -d ${glimt_po_folder} -o ${output}
                        DEPENDS ${template} ${glimt_po_folder}/LINGUAS ${glimt_po_files}
                        COMMENT "Translating ${name}"
                        VERBATIM)
endfunction()
