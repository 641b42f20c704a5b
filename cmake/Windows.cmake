# The Windows build: cross-built on Debian with MinGW-w64 (mingw-w64-x86_64.cmake),
# run on Windows and under Wine. Included by the top-level CMakeLists.txt.

# Debian's JUCE uses the system's zlib, libpng and libjpeg instead of its own
# copies: zlib from libz-mingw-w64-dev, libpng and libjpeg-turbo built from
# Debian's sources (scripts/windows_deps.sh).
set (ZLIB_USE_STATIC_LIBS ON)
find_package (ZLIB REQUIRED)
find_package (PNG REQUIRED)
find_package (JPEG REQUIRED)
# JUCE's JPEG reader needs the header shim in Source/desktop/windows/include with MinGW.
add_library (glimt_jpeglib_shim INTERFACE)
target_include_directories (glimt_jpeglib_shim INTERFACE ${PROJECT_SOURCE_DIR}/Source/desktop/windows/include)
# With MinGW JUCE draws text through GDI: say so rather than have it warn.
add_compile_definitions (JUCE_USE_DIRECTWRITE=0)

set (GLIMT_IMAGE_LIBRARIES glimt_jpeglib_shim PNG::PNG JPEG::JPEG ZLIB::ZLIB)

# No link time in the programs' headers: the same sources link to the same bytes.
add_link_options (-Wl,--no-insert-timestamp)

# The benchmarks need Google Benchmark and an X server: Linux only.
set (GLIMT_BENCHMARKS OFF CACHE BOOL "" FORCE)

# The icon, drawn from the project's SVG: JUCE makes each program's .ico from
# the PNG, and the installer takes the .ico made here.
find_program (RSVG_CONVERT rsvg-convert REQUIRED)
find_program (ICOTOOL icotool REQUIRED)
set (GLIMT_ICON_DIR ${PROJECT_BINARY_DIR}/icon)
file (MAKE_DIRECTORY ${GLIMT_ICON_DIR})
set (glimt_icon_pngs)
foreach (size IN ITEMS 16 32 48 256)
    execute_process (COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${GLIMT_ICON_DIR}/glimt-${size}.png
                             ${PROJECT_SOURCE_DIR}/desktop/glimt.svg
                     COMMAND_ERROR_IS_FATAL ANY)
    list (APPEND glimt_icon_pngs ${GLIMT_ICON_DIR}/glimt-${size}.png)
endforeach()
execute_process (COMMAND ${ICOTOOL} -c -o ${GLIMT_ICON_DIR}/glimt.ico ${glimt_icon_pngs} COMMAND_ERROR_IS_FATAL ANY)
set (GLIMT_ICON ${GLIMT_ICON_DIR}/glimt.ico)
# The publisher in each program's version resource, as the installer names it.
set (GLIMT_APP_OPTIONS ICON_BIG ${GLIMT_ICON_DIR}/glimt-256.png ICON_SMALL ${GLIMT_ICON_DIR}/glimt-32.png
                       COMPANY_NAME "Glimt developers")
