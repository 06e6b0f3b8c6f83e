# Compiler cache, warnings and the sanitizer configuration used by CI.

find_program(RAVELIN_CCACHE ccache)
if(RAVELIN_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR};CCACHE_NOHASHDIR=1;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${RAVELIN_CCACHE}")
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
# Optimised, with line tables (-g1) for readable stack traces: full debug information made
# each compilation two fifths dearer (a session in the debugger builds with
# -DCMAKE_BUILD_TYPE=Debug).
if(NOT RAVELIN_SANITIZE)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "" FORCE)
endif()

# The layers, the registry, the application root and the test stand-ins are shared
# libraries, so the application, each test program and each benchmark links them rather
# than a copy of all of them (the small test support stays static). The programs find them in the build folder (its run path).
# A static build (OFF) makes one self-contained program of each, as the sanitized stage of
# CI does: a position-independent sanitized library relocates millions of the checks'
# pointers each time a program starts, and every test case starts its program anew.
option(RAVELIN_SHARED_LIBRARIES "Build the layers and the test support as shared libraries" ON)
if(RAVELIN_SHARED_LIBRARIES)
  set(RAVELIN_LIBRARY_TYPE SHARED)
else()
  set(RAVELIN_LIBRARY_TYPE STATIC)
endif()
# Windows has no default export of a library's symbols: every one is exported, as ELF does.
set(CMAKE_WINDOWS_EXPORT_ALL_SYMBOLS ON)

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
  # AddressSanitizer, and the checks of undefined behaviour that find this code's faults:
  # signed overflow, a double converted out of an integer's range (which GCC leaves out of
  # "undefined"), shifts, division by zero, bounds, enumerations and booleans, a function
  # left without its return. The rest of "undefined" (null, alignment, object size, vptr,
  # pointer overflow, the nonnull attributes) makes every compilation a quarter dearer and
  # looks for what AddressSanitizer or the crash itself already shows.
  set(ravelin_sanitizers address,signed-integer-overflow,float-cast-overflow,shift,integer-divide-by-zero,bounds,enum,bool,return,unreachable,vla-bound,builtin)
  add_compile_options(-fsanitize=${ravelin_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ravelin_sanitizers})
  # Optimised a little, as the faults of lifetime that only an optimised build shows (a
  # value kept in a register past its object's end, a frame reused) must show here too;
  # line tables (-g1) keep the sanitizers' stack traces readable.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1" CACHE STRING "" FORCE)
endif()
