# The same commit makes the same bytes, wherever and whenever it is built: the
# .deb, the Windows installer and zip, and the programs inside them. Included
# by both packagings.
#
# - Package file times are clamped to SOURCE_DATE_EPOCH, the time of the last
#   commit, read when the package is made (or the environment's, as Debian's
#   builders set it). CPack's DEB generator takes it for its own archive
#   members too; the ZIP and NSIS generators store the files' times.
# - JUCE stamps the compiler's __DATE__ and __TIME__ into juce_Time.cpp: they
#   are the release date of this version, which moves with the version (a
#   stamp that moved with every commit would rebuild JUCE at every commit).
# - The Windows programs carry no link time (cmake/Windows.cmake).

execute_process (COMMAND date -u -d "${GLIMT_RELEASE_DATE}" +%s
                 OUTPUT_VARIABLE glimt_release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set_property (TARGET glimt_juce PROPERTY CXX_COMPILER_LAUNCHER
              ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${glimt_release_epoch})

# Both run inside cpack: the first as it reads its configuration, the second
# once the files are installed into its staging folder.
set (CPACK_GLIMT_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set (CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
set (CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ClampFileTimes.cmake)
