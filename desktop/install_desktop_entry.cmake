# Runs at install time, when the program's final place is known: writes the
# desktop entry with that place in Exec and Path and installs it.
# Given: VL_DESKTOP_TEMPLATE, VL_DESKTOP_SCRATCH (written here, then installed),
# VL_PROGRAM (the executable's file name in the prefix), VL_APPLICATIONS_DIR.

# One argument of an Exec key. It is quoted when it holds a reserved character;
# inside the quotes ", `, $ and \ take a backslash, then the value's own escape
# rule doubles every backslash once more. A % is doubled so that it is no field code.
function(vl_exec_argument out value)
    if(value MATCHES "[\n\r\t]")
        message(FATAL_ERROR "A desktop entry cannot start a program whose path holds a control character: ${value}")
    endif()
    set(argument "${value}")
    if(value MATCHES "[] \"'\\\\><~|&;$*?#()`[]")
        string(REPLACE "\\" "\\\\" argument "${argument}")
        string(REPLACE "\"" "\\\"" argument "${argument}")
        string(REPLACE "`" "\\`" argument "${argument}")
        string(REPLACE "$" "\\$" argument "${argument}")
        set(argument "\"${argument}\"")
        string(REPLACE "\\" "\\\\" argument "${argument}")
    endif()
    string(REPLACE "%" "%%" argument "${argument}")
    set(${out} "${argument}" PARENT_SCOPE)
endfunction()

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
vl_exec_argument(VL_EXEC "${prefix}/${VL_PROGRAM}")
# Lessons start in the course folder, as they did from a double-click there.
# Path is a plain string: only the backslash takes an escape.
string(REPLACE "\\" "\\\\" VL_WORKING_DIR "${prefix}")
configure_file("${VL_DESKTOP_TEMPLATE}" "${VL_DESKTOP_SCRATCH}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VL_APPLICATIONS_DIR}" TYPE FILE FILES "${VL_DESKTOP_SCRATCH}")
