# The release version and date as a header for the programs (the title
# screen's credit lines).
string(REGEX MATCH "^[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]$" _kovalen_date_ok "${KOVALEN_RELEASE_DATE}")
if(NOT _kovalen_date_ok)
  message(FATAL_ERROR "KOVALEN_RELEASE_DATE must be YYYY-MM-DD, not '${KOVALEN_RELEASE_DATE}'")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/kovalen_version.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
