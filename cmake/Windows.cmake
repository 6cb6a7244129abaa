# What a Windows cross build (cmake/mingw-w64-x86_64.cmake) does apart from
# the Linux one. Included by the top level before the packages are found.
#
# Built for Windows: the toolkit-neutral layers and their tests, the command
# line (its simulator on an in-memory line). Not: the wx desktop tool, the
# benchmarks and fuzz targets, the program tarnel-sim (pseudo-terminals).
set(TARNEL_GUI OFF)
set(TARNEL_BENCH OFF)
set(TARNEL_FUZZ OFF)

# The header-only packages (nlohmann-json, CLI11) serve both builds, but
# their CMake files name the host's /usr/include, whose C headers must not
# reach the cross compiler. A root of links holds just them; the search for
# packages, libraries and headers looks in the target's root and this one.
set(TARNEL_WINDOWS_ROOT ${CMAKE_BINARY_DIR}/windows-root)
foreach(link usr/include/nlohmann usr/include/CLI usr/share/cmake/nlohmann_json usr/share/cmake/CLI11)
  if(NOT EXISTS ${TARNEL_WINDOWS_ROOT}/${link} AND EXISTS /${link})
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY ${TARNEL_WINDOWS_ROOT}/${parent})
    file(CREATE_LINK /${link} ${TARNEL_WINDOWS_ROOT}/${link} SYMBOLIC)
  endif()
endforeach()
list(APPEND CMAKE_FIND_ROOT_PATH ${TARNEL_WINDOWS_ROOT})

# GoogleTest from Debian's sources (package googletest), built for the
# target; find_package(GTest) then finds the targets it made.
if(TARNEL_TESTS)
  set(TARNEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  if(NOT EXISTS ${TARNEL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "no GoogleTest sources in ${TARNEL_GOOGLETEST_SOURCE} "
      "(Debian package googletest: scripts/install-deps windows)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${TARNEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -w)  # not our code: no -Werror on its warnings
  endforeach()
  file(WRITE ${TARNEL_WINDOWS_ROOT}/usr/lib/cmake/GTest/GTestConfig.cmake
    "# GoogleTest is built in this tree (cmake/Windows.cmake): its targets exist.\n")
endif()

# The programs' resources: tarnel_windows_resources(<target> [DESKTOP]).
include(${CMAKE_CURRENT_LIST_DIR}/WindowsResources.cmake)
