# Runs at install time, after the default component has put the launcher at the
# top of the course folder: gives the folder what the launcher needs, in one
# hidden folder beside it, and points the launcher and Qt there.
# Given: VL_PROGRAM (the launcher's file name in the prefix), VL_PLUGINS_DIR
# (Qt's plugin folder) and VL_PLUGINS (the plugins the launcher uses, relative to it).

set(bundle_name .videolectures)
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(program "${prefix}/${VL_PROGRAM}")
# Laid out beside the old one first, which stays until the new one is complete.
set(bundle "${prefix}/${bundle_name}.new")
if(NOT EXISTS "${program}")
    message(FATAL_ERROR "No launcher at ${program}: install the default component first")
endif()
find_program(VL_PATCHELF patchelf REQUIRED)
find_program(VL_DPKG_QUERY dpkg-query REQUIRED)

# What stays out: what each system must bring in its own version, matched to
# its kernel, drivers, display server and configuration. Everything else the
# launcher and its plugins reach goes in.
set(system_libraries
    # The C library and its loader, which must match each other.
    "^ld-linux" "^lib(c|m|dl|pthread|rt|resolv|util|mvec|anl)\\.so"
    # The compiler's runtime: every system with this C library or a newer one
    # has it at least as new, and an older second copy breaks drivers built
    # against the system's.
    "^lib(stdc\\+\\+|gcc_s)\\.so"
    # OpenGL and EGL, their dispatch and the drivers behind them. Not
    # libOpenGL, the dispatch's entry points for programs without GLX or EGL:
    # only such programs bring it, and Qt's are the usual ones.
    "^lib(GL|EGL|GLX|GLESv1_CM|GLESv2|GLdispatch|gbm|drm)\\.so"
    # The X11 and Wayland client libraries, which every desktop of the release
    # brings with its display server's clients. The libraries of the X
    # protocol's extensions are not among them: a desktop without Qt programs
    # may lack those that Qt uses (libxcb-xkb), so they go in.
    "^lib(X11|X11-xcb|Xau|Xdmcp|xcb)\\.so"
    "^libwayland-(client|cursor|egl)\\.so"
    # Text: fontconfig reads the system's configuration and caches, which follow
    # the system's own version; every desktop draws its text through these two.
    "^lib(fontconfig|freetype)\\.so")

# The fonts the windows are drawn with, by the Debian package that holds them.
# Z003 comes in three formats there; an installed launcher draws with the
# Type 1 one, so the bundle takes that one too and draws the same pixels. The
# launcher emboldens the bold captions itself, whatever the format: Qt does so
# only for the OpenType one.
set(fonts
    fonts-urw-base35 Z003-MediumItalic.pfb
    fonts-dejavu-core DejaVuSans.ttf
    fonts-dejavu-core DejaVuSans-Bold.ttf)

# The package that installed a file; dpkg knows some by their path before the
# /usr merge.
function(vl_package_of path out)
    file(REAL_PATH "${path}" real)
    set(candidates)
    foreach(candidate IN ITEMS "${path}" "${real}")
        list(APPEND candidates "${candidate}")
        if(candidate MATCHES "^/usr(/.*)$")
            list(APPEND candidates "${CMAKE_MATCH_1}")
        else()
            list(APPEND candidates "/usr${candidate}")
        endif()
    endforeach()
    foreach(candidate IN LISTS candidates)
        execute_process(COMMAND "${VL_DPKG_QUERY}" -S "${candidate}"
            OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
        if(NOT failed AND owner MATCHES "^([^:, ]+)")
            set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "No Debian package holds ${path}, so its licence is unknown")
endfunction()

function(vl_copy_licence package)
    set(copyright "/usr/share/doc/${package}/copyright")
    if(NOT EXISTS "${copyright}")
        message(FATAL_ERROR "${package} has no ${copyright}")
    endif()
    file(REAL_PATH "${copyright}" copyright)
    file(MAKE_DIRECTORY "${bundle}/licences/${package}")
    file(COPY_FILE "${copyright}" "${bundle}/licences/${package}/copyright")
endfunction()

function(vl_set_runpath file runpath)
    execute_process(COMMAND "${VL_PATCHELF}" --set-rpath "${runpath}" "${file}"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "patchelf could not set the RUNPATH of ${file}")
    endif()
endfunction()

file(REMOVE_RECURSE "${bundle}")
file(MAKE_DIRECTORY "${bundle}/lib" "${bundle}/fonts" "${bundle}/licences")

set(plugins)
foreach(plugin IN LISTS VL_PLUGINS)
    list(APPEND plugins "${VL_PLUGINS_DIR}/${plugin}")
endforeach()
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${program}"
    MODULES ${plugins}
    PRE_EXCLUDE_REGEXES ${system_libraries}
    RESOLVED_DEPENDENCIES_VAR libraries
    UNRESOLVED_DEPENDENCIES_VAR unresolved)
if(unresolved)
    message(FATAL_ERROR "Libraries not found: ${unresolved}")
endif()

set(packages)
# RUNPATH applies only to an object's own dependencies, so every copy gets one.
foreach(library IN LISTS libraries)
    get_filename_component(name "${library}" NAME)
    file(REAL_PATH "${library}" real)
    file(COPY_FILE "${real}" "${bundle}/lib/${name}")
    vl_set_runpath("${bundle}/lib/${name}" "$ORIGIN")
    vl_package_of("${library}" package)
    list(APPEND packages ${package})
endforeach()
foreach(plugin IN LISTS VL_PLUGINS)
    file(REAL_PATH "${VL_PLUGINS_DIR}/${plugin}" real)
    get_filename_component(folder "${bundle}/plugins/${plugin}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${real}" "${bundle}/plugins/${plugin}")
    vl_set_runpath("${bundle}/plugins/${plugin}" "$ORIGIN/../../lib")
    vl_package_of("${VL_PLUGINS_DIR}/${plugin}" package)
    list(APPEND packages ${package})
endforeach()

while(fonts)
    list(POP_FRONT fonts package font)
    execute_process(COMMAND "${VL_DPKG_QUERY}" -L "${package}"
        OUTPUT_VARIABLE files RESULT_VARIABLE failed)
    string(REGEX MATCH "[^\n]*/${font}\n" path "${files}")
    string(STRIP "${path}" path)
    if(failed OR NOT path)
        message(FATAL_ERROR "${package} does not hold ${font}")
    endif()
    file(COPY_FILE "${path}" "${bundle}/fonts/${font}")
    list(APPEND packages ${package})
endwhile()

# The licences ask for the source to be available: these are the Debian
# source packages that each file was built from.
list(REMOVE_DUPLICATES packages)
set(sources "")
foreach(package IN LISTS packages)
    vl_copy_licence(${package})
    execute_process(COMMAND "${VL_DPKG_QUERY}" -W
            "-f=${package} \${Version}, from the source package \${source:Package} \${source:Version}\n"
            ${package}
        OUTPUT_VARIABLE line)
    string(APPEND sources "${line}")
endforeach()
file(WRITE "${bundle}/licences/packages.txt" "${sources}")

# The old folder may hold what is no longer needed; the locale that the default
# component has just put there stays.
if(EXISTS "${prefix}/${bundle_name}/locale")
    file(COPY "${prefix}/${bundle_name}/locale" DESTINATION "${bundle}")
endif()
file(REMOVE_RECURSE "${prefix}/${bundle_name}")
file(RENAME "${bundle}" "${prefix}/${bundle_name}")
vl_set_runpath("${program}" "$ORIGIN/${bundle_name}/lib")
# Qt reads qt.conf only beside the executable; a relative prefix is taken from there.
file(WRITE "${prefix}/qt.conf" "[Paths]\nPrefix = ${bundle_name}\nLibraries = lib\nPlugins = plugins\n")
list(LENGTH libraries count)
message(STATUS "Bundled ${count} libraries, the plugins ${VL_PLUGINS} and the fonts in ${prefix}/${bundle_name}")
