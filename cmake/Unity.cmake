# Unity builds: a target's files compile eight to a unit, so the headers they
# share (GoogleTest, CLI11, the standard library) are read, and their inline
# code generated, once a batch.
#   off       one file at a time
#   programs  the executables' own files (the tests' above all): a program
#             links every file it names, so batching them changes nothing in
#             it; and the libraries that the programs which ship link whole
#             (marked TARNEL_LINKED_WHOLE: the command line's)
#   all       the libraries too: for the trees that only test, as a library
#             batched links into a program all eight files of a batch that one
#             of its symbols is in (with the system libraries they call)
set(TARNEL_UNITY off CACHE STRING "Unity build: off, programs or all")
set_property(CACHE TARNEL_UNITY PROPERTY STRINGS off programs all)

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
    get_target_property(whole ${target} TARNEL_LINKED_WHOLE)
    if(type STREQUAL "EXECUTABLE" OR (type STREQUAL "STATIC_LIBRARY" AND (whole OR TARNEL_UNITY STREQUAL "all")))
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
endfunction()
