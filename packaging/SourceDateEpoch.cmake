# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE): sets
# SOURCE_DATE_EPOCH, unless the environment has it, to the time of the source
# tree's last commit. A tree that is no git checkout keeps the build's times.
# And the zip's file times, which ZIP keeps in local time, are UTC's.
set (ENV{TZ} UTC)
if (NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process (COMMAND git -C "${CPACK_GLIMT_SOURCE_DIR}" log -1 --format=%ct
                     OUTPUT_VARIABLE glimt_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                     RESULT_VARIABLE glimt_git_status ERROR_QUIET)
    if (glimt_git_status EQUAL 0 AND glimt_epoch MATCHES "^[0-9]+$")
        set (ENV{SOURCE_DATE_EPOCH} ${glimt_epoch})
    else()
        message (WARNING "No git history in ${CPACK_GLIMT_SOURCE_DIR} and no SOURCE_DATE_EPOCH: "
                         "the package keeps the build's file times")
    endif()
endif()
