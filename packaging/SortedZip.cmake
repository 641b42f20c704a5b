# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): makes
# the zip again with Info-ZIP, its files in the order of their names. CPack
# adds them in the order the file system lists them, which differs between
# folders and file systems, and stores each file's change time, which no
# build can fix. Here each file has only its time, clamped to
# SOURCE_DATE_EPOCH, as zip keeps it: in local time, which SourceDateEpoch.cmake
# makes UTC.
foreach (package IN LISTS CPACK_PACKAGE_FILES)
    if (NOT package MATCHES "\\.zip$")
        continue()
    endif()

    get_filename_component (top "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
    file (GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${top}" "${CPACK_TEMPORARY_DIRECTORY}/*")
    list (SORT files)
    file (REMOVE "${package}")
    # -X: no extra fields (uid, gid, access and change times); -D: no folder entries.
    execute_process (COMMAND zip -q -X -D -9 "${package}" ${files}
                     WORKING_DIRECTORY "${top}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
