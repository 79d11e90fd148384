# Runs at install time: writes autorun.sh with the dynamic loader that the
# launcher asks for and installs it at the top of the prefix, beside the launcher.
# Given: VL_AUTORUN_TEMPLATE, VL_AUTORUN_SCRATCH (written here, then installed),
# VL_PROGRAM_FILE (the built launcher), VL_PROGRAM (its file name in the prefix),
# VL_READELF.

if(NOT VL_READELF)
    message(FATAL_ERROR "No readelf to read the launcher's dynamic loader from")
endif()
execute_process(COMMAND "${VL_READELF}" --program-headers --wide "${VL_PROGRAM_FILE}"
    OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed OR NOT headers MATCHES "Requesting program interpreter: ([^]\n]+)]")
    message(FATAL_ERROR "${VL_PROGRAM_FILE} names no dynamic loader")
endif()
set(VL_LOADER "${CMAKE_MATCH_1}")
# It stands in single quotes in the script.
if(NOT VL_LOADER MATCHES "^/[A-Za-z0-9._/+-]+$")
    message(FATAL_ERROR "Unexpected dynamic loader ${VL_LOADER}")
endif()
configure_file("${VL_AUTORUN_TEMPLATE}" "${VL_AUTORUN_SCRATCH}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}" TYPE FILE FILES "${VL_AUTORUN_SCRATCH}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
