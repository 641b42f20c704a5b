# Release builds on Debian take the flags Debian builds its own packages with,
# from dpkg-buildflags: the stack protector, _FORTIFY_SOURCE, format checks,
# read-only relocations and, asked for with hardening=+all as lintian expects,
# immediate binding (BIND_NOW). So do the package, which CPack makes from the
# Release build, and the tests and benchmarks built beside it.
#
# The build keeps its own optimisation: dpkg-buildflags' -O2 and -g are left
# out, so CMake's Release -O3 (and JUCE's) stand alone, and -ffp-contract=off
# is untouched. None of these flags changes a floating-point operation, so the
# network's results stay the same bit for bit.
#
# Where dpkg-buildflags is missing (no dpkg-dev), and for a cross build, whose
# target is not this Debian machine, the flags are what they were.

option (GLIMT_DEBIAN_BUILD_FLAGS "Release builds take Debian's hardening flags from dpkg-buildflags" ON)

find_program (GLIMT_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced (GLIMT_DPKG_BUILDFLAGS)

# glimt_debian_flags (KIND OUT): dpkg-buildflags' KIND (CPPFLAGS, CXXFLAGS ...)
# as a list, without its optimisation level and debug information.
function (glimt_debian_flags kind out)
    execute_process (COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                             ${GLIMT_DPKG_BUILDFLAGS} --get ${kind}
                     WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                     OUTPUT_VARIABLE flags
                     OUTPUT_STRIP_TRAILING_WHITESPACE
                     RESULT_VARIABLE status)

    if (NOT status EQUAL 0)
        message (FATAL_ERROR "dpkg-buildflags --get ${kind} failed: ${status}")
    endif()

    separate_arguments (flags UNIX_COMMAND "${flags}")
    list (FILTER flags EXCLUDE REGEX "^-(O|g)")
    set (${out} ${flags} PARENT_SCOPE)
endfunction()

if (GLIMT_DEBIAN_BUILD_FLAGS AND GLIMT_DPKG_BUILDFLAGS AND NOT CMAKE_CROSSCOMPILING
    AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    glimt_debian_flags (CPPFLAGS glimt_cppflags)
    glimt_debian_flags (CFLAGS glimt_cflags)
    glimt_debian_flags (CXXFLAGS glimt_cxxflags)
    glimt_debian_flags (LDFLAGS glimt_ldflags)

    foreach (flag IN LISTS glimt_cppflags glimt_cflags)
        add_compile_options ("$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:C>>:${flag}>")
    endforeach()

    foreach (flag IN LISTS glimt_cppflags glimt_cxxflags)
        add_compile_options ("$<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:CXX>>:${flag}>")
    endforeach()

    foreach (flag IN LISTS glimt_ldflags)
        add_link_options ("$<$<CONFIG:Release>:${flag}>")
    endforeach()

    if (CMAKE_CONFIGURATION_TYPES OR CMAKE_BUILD_TYPE STREQUAL "Release")
        list (JOIN glimt_cppflags " " glimt_shown_cppflags)
        list (JOIN glimt_cxxflags " " glimt_shown_cxxflags)
        list (JOIN glimt_ldflags " " glimt_shown_ldflags)
        message (STATUS "Release builds add Debian's flags: ${glimt_shown_cppflags} ${glimt_shown_cxxflags}; linker ${glimt_shown_ldflags}")
    endif()
endif()
