# Programs that depend on what was built, not on where or when: two clones
# of one commit, at different paths and built at different times, give the
# same bytes (the Debian package's dates come from SOURCE_DATE_EPOCH,
# packaging/CPackOptions.cmake).
#
# The paths of the source and the build tree, which the debug information
# and any __FILE__ would carry, are written "." (a debugger started in the
# source tree finds the files). The build tree's map comes last: GCC takes
# the last map that matches, clang the longest, and both then map the build
# tree's files by it when it lies inside the source tree.
include_guard(GLOBAL)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

# No link time in the PE header of the Windows programs.
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# Folders made by the install (and so in the package) with the same mode
# whatever the umask of whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
