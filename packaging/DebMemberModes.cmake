# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS). A
# .deb is an ar archive whose members (debian-binary, control.tar.*,
# data.tar.*) CPack writes with the modes of the files it made, and so with
# the umask of whoever packs; here each member's mode becomes 0644, as
# dpkg-deb writes them, so that the same tree packs to the same bytes for
# everyone. The ar header is text of fixed width: the mode is 8 characters at
# 40, the size 10 at 48, and the member's data (padded to an even length)
# follows the header's 60 characters.
set(mode_file ${CMAKE_CURRENT_BINARY_DIR}/deb-member-mode)
file(WRITE ${mode_file} "100644  ")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${deb} size)
  file(READ ${deb} magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${deb} is no ar archive")
  endif()
  set(offset 8)
  while(offset LESS size)
    file(READ ${deb} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 end)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT end STREQUAL "`\n" OR NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at ${offset}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND dd of=${deb} bs=1 seek=${mode_at} conv=notrunc status=none
      INPUT_FILE ${mode_file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${deb}: the mode of the member at ${offset} could not be set")
    endif()
    math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
  endwhile()
endforeach()
file(REMOVE ${mode_file})
