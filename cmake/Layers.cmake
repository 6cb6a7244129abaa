# The layers of layers.txt as libraries. Each layer's folder makes its own
# static library, tarnel_<layer> ("-" written "_"); tarnel_link_layers() then
# links every one of them to exactly the layers the table lets it use. The
# table is the one source: scripts/check-layers reads it for the includes,
# this file for the links.

set(TARNEL_LAYER_TABLE ${PROJECT_SOURCE_DIR}/layers.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${TARNEL_LAYER_TABLE})

# The library of a layer.
function(tarnel_layer_library layer out)
  string(REPLACE "-" "_" library "tarnel_${layer}")
  set(${out} ${library} PARENT_SCOPE)
endfunction()

# Reads the table: TARNEL_LAYERS lists the layers in table order,
# TARNEL_LAYER_FOLDER_<layer> holds a layer's folder and
# TARNEL_LAYER_USES_<layer> the layers it may use.
function(tarnel_read_layers)
  file(STRINGS ${TARNEL_LAYER_TABLE} lines)
  set(layers)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" words "${line}")
    list(LENGTH words count)
    if(count LESS 2)
      message(FATAL_ERROR "${TARNEL_LAYER_TABLE}: a layer line needs a name and a folder: ${line}")
    endif()
    list(POP_FRONT words layer folder)
    string(REGEX REPLACE "/+$" "" folder "${folder}")
    list(APPEND layers ${layer})
    set(TARNEL_LAYER_FOLDER_${layer} ${folder} PARENT_SCOPE)
    set(TARNEL_LAYER_USES_${layer} ${words} PARENT_SCOPE)
  endforeach()
  set(TARNEL_LAYERS ${layers} PARENT_SCOPE)
endfunction()

# A layer's per-system sources, beside its neutral ones: posix/<file> on
# POSIX systems, win32/<file> on Windows (layers.txt: the folder says the
# system, the name does not). A per-system folder that is a layer of its own
# (platform/win32) makes its own library instead.
function(tarnel_system_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "POSIX;WIN32")
  if(WIN32)
    list(TRANSFORM arg_WIN32 PREPEND win32/)
    target_sources(${target} PRIVATE ${arg_WIN32})
  else()
    list(TRANSFORM arg_POSIX PREPEND posix/)
    target_sources(${target} PRIVATE ${arg_POSIX})
  endif()
endfunction()

# The layer whose folder is the longest one holding `path` (relative to the
# source tree), or empty: as scripts/check-layers assigns files to layers.
function(tarnel_layer_of path out)
  set(best "")
  set(best_length -1)
  foreach(layer IN LISTS TARNEL_LAYERS)
    set(folder ${TARNEL_LAYER_FOLDER_${layer}})
    string(LENGTH "${folder}" length)
    string(FIND "${path}/" "${folder}/" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${layer})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Links each layer's library to the libraries of the layers it may use and
# checks that the build keeps to the table: every layer has its library
# (only the toolkit layers, -wx and -win32, and those a build names in
# TARNEL_LAYERS_LEFT_OUT may be left out of it), a
# library is made in its layer's folder and holds only that layer's sources,
# and no folder links its library to a layer the table does not let it use.
# (A link for the library's users alone, INTERFACE, is not the library's own
# use: platform hands its users the Win32 port that way on Windows.)
function(tarnel_link_layers)
  tarnel_read_layers()
  set(layer_libraries)
  foreach(layer IN LISTS TARNEL_LAYERS)
    tarnel_layer_library(${layer} library)
    list(APPEND layer_libraries ${library})
  endforeach()
  foreach(layer IN LISTS TARNEL_LAYERS)
    tarnel_layer_library(${layer} library)
    if(NOT TARGET ${library})
      if(NOT layer MATCHES "-(wx|win32)$" AND NOT layer IN_LIST TARNEL_LAYERS_LEFT_OUT)
        message(FATAL_ERROR "layer ${layer} of layers.txt has no library ${library}")
      endif()
      continue()
    endif()
    get_target_property(type ${library} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      message(FATAL_ERROR "${library} (layer ${layer}) is a ${type}, not a static library")
    endif()
    set(folder ${TARNEL_LAYER_FOLDER_${layer}})
    get_target_property(made_in ${library} SOURCE_DIR)
    if(NOT made_in STREQUAL "${PROJECT_SOURCE_DIR}/${folder}")
      message(FATAL_ERROR "${library} is made in ${made_in}, not in its layer's folder ${folder}")
    endif()
    get_target_property(sources ${library} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${made_in} NORMALIZE OUTPUT_VARIABLE path)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      tarnel_layer_of(${relative} owner)
      if(NOT owner STREQUAL layer)
        message(FATAL_ERROR "${library} (layer ${layer}) lists ${relative}, a file of layer '${owner}'")
      endif()
    endforeach()

    set(used_libraries)
    foreach(used IN LISTS TARNEL_LAYER_USES_${layer})
      tarnel_layer_library(${used} used_library)
      list(APPEND used_libraries ${used_library})
    endforeach()
    get_target_property(links ${library} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link IN_LIST layer_libraries AND NOT link IN_LIST used_libraries)
        message(FATAL_ERROR "${library} (layer ${layer}) links ${link}, which layers.txt does not let it use")
      endif()
    endforeach()

    target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
    foreach(used IN LISTS TARNEL_LAYER_USES_${layer})
      tarnel_layer_library(${used} used_library)
      if(NOT TARGET ${used_library})
        message(FATAL_ERROR "layer ${layer} uses layer ${used}, which has no library ${used_library}")
      endif()
      target_link_libraries(${library} PUBLIC ${used_library})
    endforeach()
  endforeach()
endfunction()

# Every target below `directory`, depth first.
function(tarnel_targets_below directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tarnel_targets_below(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# No source file of the tree is compiled in two targets: a program, a test or
# a benchmark that needs another's code links the library that holds it.
function(tarnel_check_sources_once)
  tarnel_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(seen_paths)
  set(seen_owners)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(made_in ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cc|cpp)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${made_in} NORMALIZE OUTPUT_VARIABLE path)
      list(FIND seen_paths "${path}" seen)
      if(seen GREATER_EQUAL 0)
        list(GET seen_owners ${seen} owner)
        message(FATAL_ERROR "${path} is compiled in both ${owner} and ${target}: "
          "link the library that holds it instead")
      endif()
      list(APPEND seen_paths "${path}")
      list(APPEND seen_owners ${target})
    endforeach()
  endforeach()
endfunction()
