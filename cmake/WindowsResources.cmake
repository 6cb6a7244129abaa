# The resources of the Windows programs. The resource script is written at
# build time by tools/make-rc from the same tables the other window
# layers use (res/Resources.cpp, res/StringTable.cpp), so the two cannot
# drift; windres compiles it into the program.
#
#   tarnel_windows_resources(<target> [DESKTOP])
#
# DESKTOP: the whole script (menu, accelerators, toolbar, both dialog
# templates, string table, icon, toolbar and banner bitmaps, version record,
# manifest). Without it (the command-line tool): icon, version record and
# manifest, the record naming the target's own file.
#
# make-rc runs on the build machine: in a cross build it is compiled with the
# host's C++ compiler from its source and the tables' sources, apart from the
# target's toolchain.
include_guard(GLOBAL)
enable_language(RC)

set(TARNEL_RC_PICTURES ${PROJECT_SOURCE_DIR}/res/pictures)
set(TARNEL_RC_MANIFEST ${PROJECT_SOURCE_DIR}/res/win32/tarnel.manifest)
set(TARNEL_RC_INPUTS
  ${TARNEL_RC_PICTURES}/tarnel.ico
  ${TARNEL_RC_PICTURES}/toolbar.bmp
  ${TARNEL_RC_PICTURES}/banner.bmp
  ${TARNEL_RC_MANIFEST})

set(tarnel_rc_sources
  ${PROJECT_SOURCE_DIR}/tools/make-rc.cpp
  ${PROJECT_SOURCE_DIR}/res/Resources.cpp
  ${PROJECT_SOURCE_DIR}/res/StringTable.cpp
  ${PROJECT_SOURCE_DIR}/res/Pictures.cpp
  ${PROJECT_SOURCE_DIR}/protocol/Messages.cpp)
file(GLOB tarnel_rc_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/*.h
  ${PROJECT_SOURCE_DIR}/res/pictures/*.xpm)
list(APPEND tarnel_rc_headers
  ${PROJECT_SOURCE_DIR}/protocol/Messages.h
  ${PROJECT_SOURCE_DIR}/platform/WindowResources.h)

if(CMAKE_CROSSCOMPILING)
  find_program(TARNEL_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED
    DOC "The build machine's C++ compiler (for make-rc)")
  set(TARNEL_RC_GENERATOR ${CMAKE_BINARY_DIR}/host/make-rc)
  set(tarnel_rc_warnings -Wall -Wextra)
  if(TARNEL_WERROR)
    list(APPEND tarnel_rc_warnings -Werror)
  endif()
  add_custom_command(OUTPUT ${TARNEL_RC_GENERATOR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${TARNEL_HOST_CXX} -std=c++20 -O1 ${tarnel_rc_warnings} -I${PROJECT_SOURCE_DIR}
      ${tarnel_rc_sources} -o ${TARNEL_RC_GENERATOR}
    DEPENDS ${tarnel_rc_sources} ${tarnel_rc_headers}
    COMMENT "Building make-rc for the build machine"
    VERBATIM)
  add_custom_target(tarnel_rc_generator DEPENDS ${TARNEL_RC_GENERATOR})
else()
  # A native Windows build runs the make-rc target of tools/.
  set(TARNEL_RC_GENERATOR $<TARGET_FILE:make-rc>)
  add_custom_target(tarnel_rc_generator)
  add_dependencies(tarnel_rc_generator make-rc)
endif()

function(tarnel_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DESKTOP" "" "")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc)
  if(arg_DESKTOP)
    set(kind --desktop)
  else()
    set(kind --file-name $<TARGET_FILE_NAME:${target}>)
  endif()
  add_custom_command(OUTPUT ${rc}
    COMMAND ${TARNEL_RC_GENERATOR} ${kind} ${TARNEL_RC_PICTURES} ${TARNEL_RC_MANIFEST} ${rc}
    DEPENDS tarnel_rc_generator ${TARNEL_RC_GENERATOR}
    COMMENT "Writing the resource script of ${target}"
    VERBATIM)
  # windres reports no dependencies: the pictures and the manifest it reads
  # are named here.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${TARNEL_RC_INPUTS}")
  target_sources(${target} PRIVATE ${rc})
endfunction()
