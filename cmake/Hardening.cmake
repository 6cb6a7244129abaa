# The usual hardening of the programs, for every build type, so that the
# package and a packager's own build have it alike.
#
# Linux (ELF): position-independent executables, a stack protector on every
# function with an array or an address taken, probes of large stack frames
# (stack clash), control-flow protection (CET), fortified string and memory
# calls, and relocations resolved at start and then made read-only (RELRO,
# BIND_NOW). Windows (PE): address space layout randomisation with 64-bit
# addresses (dynamic base, high entropy) and no executable data (NX); the
# linker of mingw-w64 sets them by default today, said here so that they stay.
# tests/package checks the Linux programs, tests/windows the .exe files.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
include(CheckCXXCompilerFlag)

if(WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
  return()
endif()

# Position-independent code for every object, the PIE form (-fPIE, not the
# -fPIC that POSITION_INDEPENDENT_CODE gives static libraries): the
# programs are linked from static libraries, and a library's precompiled
# header serves its program too only when both are compiled alike.
add_compile_options($<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>>:-fPIE>)
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie> -Wl,-z,relro -Wl,-z,now)
# Each where the compiler has it for this target (CET is x86's alone).
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "TARNEL_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endforeach()

# _FORTIFY_SOURCE: level 3 where the compiler knows the sizes of dynamic
# objects, else 2. It works only in optimised code (older glibc warns
# without optimisation, which -Werror would make an error), so it comes only
# where this build type's flags optimise; and not under the sanitizers, whose
# checks of the same calls the fortified forms would bypass. A level given
# by the packager's flags is replaced (-U first), not warned about.
set(TARNEL_FORTIFY_LEVEL 0)
if(NOT TARNEL_SANITIZE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  foreach(level 3 2)
    set(CMAKE_REQUIRED_FLAGS
      "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level} -Werror")
    string(MD5 flags_key "${CMAKE_REQUIRED_FLAGS}")
    check_cxx_source_compiles([=[
      #include <cstring>
      #ifndef __OPTIMIZE__
      #error "no optimisation: nothing to fortify"
      #endif
      #if _FORTIFY_SOURCE > 2 && !__has_builtin(__builtin_dynamic_object_size)
      #error "no sizes of dynamic objects"
      #endif
      int main(int argc, char** argv) { char b[8]; std::strcpy(b, argc > 1 ? argv[1] : ""); return b[0]; }
    ]=] TARNEL_FORTIFY_${level}_${flags_key})
    unset(CMAKE_REQUIRED_FLAGS)
    if(TARNEL_FORTIFY_${level}_${flags_key})
      set(TARNEL_FORTIFY_LEVEL ${level})
      break()
    endif()
  endforeach()
endif()
if(TARNEL_FORTIFY_LEVEL)
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${TARNEL_FORTIFY_LEVEL})
  message(STATUS "Fortified calls: _FORTIFY_SOURCE=${TARNEL_FORTIFY_LEVEL}")
else()
  message(STATUS "Fortified calls: none (a sanitizer build, or flags that do not optimise)")
endif()
