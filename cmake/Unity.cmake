# Unity builds: a target's files compile eight to a unit, so the headers they
# share (GoogleTest, CLI11, the standard library) are read, and their inline
# code generated, once a batch.
#   off       one file at a time
#   programs  the executables' own files (the tests' above all): a program
#             links every file it names, so batching them changes nothing in
#             it; and the libraries below, which every program that ships
#             links whole
#   all       every library too: for the trees that only test, as a library
#             batched links into a program all files of a batch that one of
#             its symbols is in (with the system libraries they call)
set(TARNEL_UNITY off CACHE STRING "Unity build: off, programs or all")
set_property(CACHE TARNEL_UNITY PROPERTY STRINGS off programs all)

# Linked whole by each shipping program that links them at all, as the
# linker's map (-Wl,-Map) shows: the command line's command families, the
# firmware reader, the protocol, the resources, the animation and each
# desktop's own. Not so the platform, the transport, app, the simulator or
# the terminal display, of which a program links a part.
set(tarnel_linked_whole tarnel_cli tarnel_cli_cipher tarnel_cli_firmware tarnel_cli_ports tarnel_cli_upload
  tarnel_cli_station tarnel_firmware tarnel_protocol tarnel_res tarnel_indicator tarnel_app_wx tarnel_platform_wx
  tarnel_app_win32)

function(tarnel_unity_build)
  if(NOT TARNEL_UNITY MATCHES "^(off|programs|all)$")
    message(FATAL_ERROR "TARNEL_UNITY is off, programs or all, not '${TARNEL_UNITY}'")
  endif()
  if(TARNEL_UNITY STREQUAL "off")
    return()
  endif()
  tarnel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR (type STREQUAL "STATIC_LIBRARY"
       AND (target IN_LIST tarnel_linked_whole OR TARNEL_UNITY STREQUAL "all")))
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
endfunction()
