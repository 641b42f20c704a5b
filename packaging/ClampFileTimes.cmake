# Run by cpack once the files are in its staging folder (CPACK_PRE_BUILD_SCRIPTS):
# no file or folder there is newer than SOURCE_DATE_EPOCH (SourceDateEpoch.cmake).
if (DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process (COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -newermt "@$ENV{SOURCE_DATE_EPOCH}"
                             -exec touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} {} +
                     COMMAND_ERROR_IS_FATAL ANY)
endif()
