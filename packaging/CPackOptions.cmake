# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the packages'
# dates. Every file and member of a .deb carries SOURCE_DATE_EPOCH as its
# time, so that the same commit packs to the same bytes whenever and
# wherever it is packed; unless the caller sets it (as Debian's tools do),
# it is the time of the source tree's last commit. Without Git the time of
# packing stays.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_TARNEL_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch ERROR_QUIET RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(WARNING "no last commit in ${CPACK_TARNEL_SOURCE_DIR}: the packages carry the time of packing")
  endif()
endif()
