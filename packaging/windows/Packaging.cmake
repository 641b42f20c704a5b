# The Windows installer and the portable zip, made by CPack:
#   cmake --build build-windows --target package     (or ./run.sh --windows)
# writes build-windows/glimt-<version>-win64.exe (NSIS) and
# build-windows/glimt-<version>-win64.zip (a folder with the three programs).

# The programs side by side in the installation folder, with the licence. (Their
# icons are inside them: the icon files JUCE names as resources stay out.)
set_property (TARGET ${GLIMT_PROGRAMS} PROPERTY RESOURCE)
install (TARGETS ${GLIMT_PROGRAMS} RUNTIME DESTINATION .)
install (FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set (CPACK_GENERATOR NSIS ZIP)
# Values reach cpack exactly as written here: quotes, backslashes and all.
set (CPACK_VERBATIM_VARIABLES ON)
set (CPACK_PACKAGE_NAME Glimt)
set (CPACK_PACKAGE_VENDOR "Glimt developers")
set (CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "Glimt: watch a small neural network learn to read a seven-segment digit")
set (CPACK_PACKAGE_FILE_NAME glimt-${PROJECT_VERSION}-win64)
set (CPACK_PACKAGE_INSTALL_DIRECTORY Glimt)
set (CPACK_PACKAGE_INSTALL_REGISTRY_KEY Glimt)
set (CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set (CPACK_STRIP_FILES ON)

# Each program's name as Windows shows it, "Glimt 7 to 10" for Glimt_7to10:
# its entry in the Start-menu folder "Glimt" (in the installer's language, see
# below), and its version resource's description and product name (Explorer,
# Task Manager).
foreach (program IN LISTS GLIMT_PROGRAMS)
    string (REGEX REPLACE "^Glimt_([0-9]+)to([0-9]+)$" "Glimt \\1 to \\2" glimt_display_name ${program})
    set (glimt_display_name_${program} "${glimt_display_name}")
    configure_file (${CMAKE_CURRENT_LIST_DIR}/version.rc.in ${PROJECT_BINARY_DIR}/${program}_version.rc @ONLY)
    # JUCE's resources.rc includes the file this names. windres hands its -D
    # options to the preprocessor through a shell once more, so the quotes
    # come escaped.
    get_target_property (glimt_generated_code ${program} JUCE_GENERATED_SOURCES_DIRECTORY)
    set_property (SOURCE ${glimt_generated_code}/resources.rc TARGET_DIRECTORY ${program} APPEND PROPERTY
                  COMPILE_DEFINITIONS "JUCE_USER_DEFINED_RC_FILE=\\\"${PROJECT_BINARY_DIR}/${program}_version.rc\\\"")
    set_property (SOURCE ${glimt_generated_code}/resources.rc TARGET_DIRECTORY ${program} APPEND PROPERTY
                  OBJECT_DEPENDS ${PROJECT_BINARY_DIR}/${program}_version.rc)
endforeach()

# NSIS: per machine into C:\Program Files\Glimt, 64-bit (the template in this
# folder), with the Glimt icon.
set (CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_MODULE_PATH})
set (CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set (CPACK_NSIS_PACKAGE_NAME Glimt)
set (CPACK_NSIS_DISPLAY_NAME Glimt)
set (CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set (CPACK_NSIS_INSTALLED_ICON_NAME Glimt_7to10.exe)
set (CPACK_NSIS_MUI_ICON ${GLIMT_ICON})
set (CPACK_NSIS_MUI_UNIICON ${GLIMT_ICON})
set (CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set (CPACK_NSIS_MODIFY_PATH OFF)
# Sharp on a screen at 150 % and more, not enlarged and blurred by Windows.
set (CPACK_NSIS_MANIFEST_DPI_AWARE ON)

# The installer speaks English and every language of po/LINGUAS, each by the
# name NSIS gives it; the user picks one as it starts (the user's display
# language chosen at first). A Start-menu entry is named as the menu entries
# on Linux are, by the translation of its English name in po/<language>.po
# (the desktop entry's Name), English where there is none.
set (glimt_nsis_language_de German)
set (glimt_nsis_language_es Spanish)
set (glimt_nsis_language_fr French)
set (glimt_nsis_language_nb Norwegian)
set (glimt_nsis_language_pt_BR PortugueseBR)
set (glimt_nsis_language_uk Ukrainian)

find_program (GLIMT_MSGATTRIB msgattrib REQUIRED)
set (glimt_po_folder ${PROJECT_SOURCE_DIR}/po)
file (STRINGS ${glimt_po_folder}/LINGUAS glimt_installer_languages REGEX "^[^#]")
list (TRANSFORM glimt_installer_languages STRIP)
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${glimt_po_folder}/LINGUAS)

# glimt_nsis_string (TEXT VARIABLE): TEXT inside an NSIS string's quotes.
function (glimt_nsis_string text variable)
    string (REPLACE "$" "$$" text "${text}")
    string (REPLACE "\"" "$\\\"" text "${text}")
    set (${variable} "${text}" PARENT_SCOPE)
endfunction()

# glimt_translation (PO_TEXT MESSAGE VARIABLE): MESSAGE's translation in
# PO_TEXT (msgattrib's output of one language), or MESSAGE itself where it has
# none.
function (glimt_translation translated message variable)
    set (text "${message}")
    set (entry "\nmsgid \"${message}\"\nmsgstr \"")
    string (FIND "${translated}" "${entry}" at)
    if (at GREATER_EQUAL 0)
        string (LENGTH "${entry}" length)
        math (EXPR at "${at} + ${length}")
        string (SUBSTRING "${translated}" ${at} -1 text)
        string (REGEX REPLACE "\"\n.*" "" text "${text}")
        string (REPLACE "\\\"" "\"" text "${text}")
    endif()
    set (${variable} "${text}" PARENT_SCOPE)
endfunction()

# The installer's own texts, as msgids of packaging/windows/installer.pot, by
# the name of their NSIS string.
set (glimt_installer_texts
    glimt_uninstall "Uninstall"
    glimt_installed_already "Glimt is already installed."
    glimt_uninstall_old "Do you want to uninstall the old version before installing the new one?"
    glimt_uninstall_failed "Uninstall failed."
    glimt_installer_language "Installer Language"
    glimt_select_language "Please select a language.")

# English first: NSIS takes the first language where the user's is not there.
set (CPACK_GLIMT_NSIS_LANGUAGES "  !insertmacro MUI_LANGUAGE \"English\"\n")
set (glimt_name_strings)
set (glimt_shortcut_names)
set (glimt_uninstall_names)
foreach (language IN ITEMS en ${glimt_installer_languages})
    if (language STREQUAL en)
        set (nsis_language English)
        set (translated "")
    else()
        set (nsis_language ${glimt_nsis_language_${language}})
        if (NOT nsis_language)
            message (FATAL_ERROR "po/LINGUAS has ${language}: packaging/windows/Packaging.cmake needs its NSIS language's name")
        endif()
        string (APPEND CPACK_GLIMT_NSIS_LANGUAGES "  !insertmacro MUI_LANGUAGE \"${nsis_language}\"\n")
        # The translated messages alone, neither fuzzy nor obsolete, each on one line.
        set (po ${glimt_po_folder}/${language}.po)
        set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${po})
        execute_process (COMMAND ${GLIMT_MSGATTRIB} --translated --no-fuzzy --no-obsolete --no-wrap ${po}
                         OUTPUT_VARIABLE translated COMMAND_ERROR_IS_FATAL ANY)
    endif()

    # Each program's Start-menu entry, and the uninstaller's, are files.
    set (file_names)
    foreach (program IN LISTS GLIMT_PROGRAMS)
        glimt_translation ("${translated}" "${glimt_display_name_${program}}" name)
        list (APPEND file_names "${name}")
        list (APPEND glimt_shortcut_names "${name}")
        glimt_nsis_string ("${name}" name)
        string (APPEND glimt_name_strings "  LangString glimt_name_${program} \${LANG_${nsis_language}} \"${name}\"\n")
    endforeach()

    set (texts ${glimt_installer_texts})
    while (texts)
        list (POP_FRONT texts string message)
        glimt_translation ("${translated}" "${message}" text)
        if (string STREQUAL glimt_uninstall)
            list (APPEND file_names "${text}")
            list (APPEND glimt_uninstall_names "${text}")
        endif()
        glimt_nsis_string ("${text}" text)
        string (APPEND glimt_name_strings "  LangString ${string} \${LANG_${nsis_language}} \"${text}\"\n")
    endwhile()

    foreach (name IN LISTS file_names)
        string (FIND "${name}" "\\" backslash)
        if (backslash GREATER_EQUAL 0 OR name MATCHES "[/:*?\"<>|]")
            message (FATAL_ERROR "po/${language}.po names a Start-menu entry \"${name}\", which cannot be a file's name on Windows")
        endif()
    endforeach()
endforeach()
string (APPEND CPACK_GLIMT_NSIS_LANGUAGES "\n${glimt_name_strings}")

# The shortcuts in the installer's language; the uninstaller deletes each
# shortcut in any of the languages, whichever it runs in.
set (CPACK_GLIMT_NSIS_CREATE_ICONS)
foreach (program IN LISTS GLIMT_PROGRAMS)
    string (APPEND CPACK_GLIMT_NSIS_CREATE_ICONS
            "  CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\$(glimt_name_${program}).lnk\" \"$INSTDIR\\${program}.exe\"\n")
endforeach()
list (APPEND glimt_shortcut_names ${glimt_uninstall_names})
list (REMOVE_DUPLICATES glimt_shortcut_names)
list (SORT glimt_shortcut_names)
set (CPACK_GLIMT_NSIS_DELETE_ICONS)
foreach (name IN LISTS glimt_shortcut_names)
    glimt_nsis_string ("${name}" name)
    string (APPEND CPACK_GLIMT_NSIS_DELETE_ICONS "  Delete \"$SMPROGRAMS\\$MUI_TEMP\\${name}.lnk\"\n")
endforeach()

# The uninstaller deletes the installed files in the order of their names
# (CPack would list them in the order the file system gives them, which
# differs between build folders), and the zip holds them in that order.
set (glimt_installed_files LICENSE.txt)
foreach (program IN LISTS GLIMT_PROGRAMS)
    list (APPEND glimt_installed_files ${program}.exe)
endforeach()
list (SORT glimt_installed_files)
set (CPACK_GLIMT_NSIS_DELETE_FILES)
foreach (file IN LISTS glimt_installed_files)
    string (APPEND CPACK_GLIMT_NSIS_DELETE_FILES "  Delete \"$INSTDIR\\${file}\"\n")
endforeach()

include (${PROJECT_SOURCE_DIR}/packaging/Reproducible.cmake)
list (APPEND CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/SortedZip.cmake)
include (CPack)
