# Compiler cache, warnings and the sanitizer configuration used by CI.

find_program(RAVELIN_CCACHE ccache)
if(RAVELIN_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR};CCACHE_NOHASHDIR=1;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${RAVELIN_CCACHE}")
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
# Relative paths in debug info and __FILE__ keep cached objects valid across checkouts.
add_compile_options("-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=." "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}=.")

# Debug information stays in each object's .dwo file (the debugger and the symbolizer read
# it from there), so the linker copies none of it; and a faster linker where Debian has one.
add_compile_options(-gsplit-dwarf)
find_program(RAVELIN_MOLD mold)
if(RAVELIN_MOLD)
  add_link_options(-fuse-ld=mold)
  # It spins without end on some links: a link is given a time, then made with gold.
  set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_SOURCE_DIR}/scripts/link-with-retry")
else()
  find_program(RAVELIN_LLD ld.lld)
  if(RAVELIN_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
# Static libraries are thin archives: they name their objects instead of holding copies,
# which saves writing every object twice.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
# Says so when a precompiled header cannot be used (it is then read as text, only slower).
add_compile_options(-Winvalid-pch)

if(RAVELIN_SANITIZE)
  # GCC leaves a double converted out of an integer's range out of "undefined".
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  # Keep sanitized builds quick to compile: the checks matter, optimisation does not. Most
  # of a sanitized compilation is generating the checked code, which optimising makes a
  # third dearer; line tables (-g1) keep the sanitizers' stack traces readable.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O0 -g1" CACHE STRING "" FORCE)
endif()
