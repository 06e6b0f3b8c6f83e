# Building in batches: each library's and test program's .cpp files are compiled a few at a
# time as one translation unit, each folder's files apart from every other folder's. A file
# goes to a batch of its folder by a hash of its name, among a number of batches that is a
# power of two, with at most RAVELIN_UNITY_BATCH_SIZE files each on average. So a file added to a folder
# joins one batch and moves no other file to another (when the folder grows past a power of
# two, each batch splits in two), and the files it now shares a scope with are the only new
# neighbours anywhere. A batch shares one scope, so the rules of docs/architecture.md
# ("Building in batches") hold for every .cpp: names at file scope are unique in their folder,
# and so on. The few files that cannot share a batch are named in RAVELIN_UNITY_ALONE.
#
# The batches are written here rather than by CMake's own unity build, whose files include
# each source by its absolute path: these include it by its path from the target's folder,
# so a clone in another folder compiles the same text and the compiler cache serves it.

option(RAVELIN_UNITY_BUILD "Compile the libraries' and test programs' sources in batches" ON)
set(RAVELIN_UNITY_BATCH_SIZE 8 CACHE STRING "The most .cpp files of one folder compiled as one, on average")
# The .cpp files, by name (without folder), compiled alone, each with the reason it cannot
# share a batch. None so far.
set(RAVELIN_UNITY_ALONE)

# ravelin_unity_build(<target>): the target's .cpp files of its folder in batches of one
# folder each, as above. Files of the build tree and those named in RAVELIN_UNITY_ALONE are
# compiled alone.
function(ravelin_unity_build target)
  if(NOT RAVELIN_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(keys)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    file(RELATIVE_PATH relative "${source_dir}" "${path}")
    get_filename_component(name "${path}" NAME)
    if(relative MATCHES "^\\.\\./" OR name IN_LIST RAVELIN_UNITY_ALONE)
      continue()
    endif()
    get_filename_component(folder "${relative}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "folder_${folder}" key)
    if(NOT DEFINED files_${key})
      list(APPEND keys ${key})
      set(folder_of_${key} "${folder}")
    endif()
    list(APPEND files_${key} "${relative}")
  endforeach()

  set(batches)
  foreach(key IN LISTS keys)
    set(folder "${folder_of_${key}}")
    if(folder STREQUAL "")
      set(stem "top")
    else()
      string(MAKE_C_IDENTIFIER "${folder}" stem)
    endif()
    list(LENGTH files_${key} count)
    # The fewest batches, a power of two, that hold at most RAVELIN_UNITY_BATCH_SIZE files
    # each on average.
    set(buckets 1)
    math(EXPR room "${RAVELIN_UNITY_BATCH_SIZE}")
    while(count GREATER room)
      math(EXPR buckets "${buckets} * 2")
      math(EXPR room "${buckets} * ${RAVELIN_UNITY_BATCH_SIZE}")
    endwhile()
    list(SORT files_${key})
    foreach(relative IN LISTS files_${key})
      get_filename_component(name "${relative}" NAME)
      string(MD5 hash "${name}")
      string(SUBSTRING "${hash}" 0 7 hash)
      math(EXPR bucket "0x${hash} % ${buckets}")
      string(APPEND content_${key}_${bucket} "#include \"${relative}\"\n")
      set_source_files_properties("${source_dir}/${relative}" TARGET_DIRECTORY ${target}
        PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    math(EXPR last "${buckets} - 1")
    foreach(bucket RANGE ${last})
      if(DEFINED content_${key}_${bucket})
        set(batch "${binary_dir}/batches/${target}/${stem}_${bucket}.cpp")
        # Written only when it changes, so a configuration leaves the batches' times alone.
        file(CONFIGURE OUTPUT "${batch}" CONTENT
"// Made by cmake/RavelinUnity.cmake: .cpp files of ${folder}/ compiled as one.
${content_${key}_${bucket}}" @ONLY)
        list(APPEND batches "${batch}")
      endif()
    endforeach()
  endforeach()
  # Batches a folder no longer fills are gone from the build.
  file(GLOB written "${binary_dir}/batches/${target}/*.cpp")
  foreach(stale IN LISTS written)
    if(NOT stale IN_LIST batches)
      file(REMOVE "${stale}")
    endif()
  endforeach()
  if(batches)
    target_sources(${target} PRIVATE ${batches})
    # The batches include each file by its path from the target's folder.
    target_include_directories(${target} PRIVATE "${source_dir}")
    # A batch includes its files, so the compiler takes their anonymous namespaces for a
    # header's, which is only right for files compiled alone.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Precompiled headers: the Qt, QCoro, standard and GoogleTest headers most files include,
# parsed once per kind of target rather than in every batch. Each kind has a target of its
# own that makes them, linking only what every target of the kind links: a precompiled
# header serves only compilations that define every macro its own did. The project's own
# headers stay out: one edit would rebuild everything.
option(RAVELIN_PRECOMPILE "Precompile the Qt, QCoro, standard and GoogleTest headers" ON)
set(RAVELIN_PCH_CORE <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
  <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl>
  <QVariant> <QVariantMap> <qcoro/qcorotask.h>
  <algorithm> <array> <chrono> <cmath> <functional> <memory> <optional> <utility> <vector>)
set(RAVELIN_PCH_UI <QDialog> <QFrame> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPushButton>
  <QScrollArea> <QToolButton> <QVBoxLayout> <QWidget>)
set(RAVELIN_PCH_TEST <gmock/gmock.h> <gtest/gtest.h> <QTemporaryDir>)

# ravelin_precompile(<target> <kind>): <target> compiles with the precompiled headers of
# <kind>, each made by the first target of its kind's folder, with that folder's flags:
#   core          libraries without widgets          the Qt, QCoro and standard headers
#   ui            libraries with widgets             and the widgets' headers
#   test_fakes    the test tree's libraries without GoogleTest (the fakes)
#   test_support  the test tree's libraries with GoogleTest     and GoogleTest's headers
#   test          test programs without widgets
#   test_ui       test programs with widgets
#   bench         benchmarks on the platform or the logic
#   bench_ui      benchmarks with widgets               and the widgets' headers
# A library's code and a program's are made differently, so each has its own.
function(ravelin_precompile target kind)
  if(NOT RAVELIN_PRECOMPILE)
    return()
  endif()
  set(maker ravelin_pch_${kind})
  if(NOT TARGET ${maker})
    _ravelin_pch_maker(${kind})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${maker})
endfunction()

function(_ravelin_pch_maker kind)
  set(maker ravelin_pch_${kind})
  set(stub "${CMAKE_CURRENT_BINARY_DIR}/pch/${maker}.cpp")
  set(headers ${RAVELIN_PCH_CORE})
  set(libraries Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent QCoro6::Core QCoro6::Network)
  if(kind MATCHES "ui$")
    list(APPEND headers ${RAVELIN_PCH_UI})
    list(APPEND libraries Qt6::Widgets Qt6::PrintSupport)
  endif()
  if(kind MATCHES "^test" AND NOT kind STREQUAL "test_fakes")
    list(APPEND headers ${RAVELIN_PCH_TEST})
    list(APPEND libraries GTest::gtest GTest::gmock Qt6::Test)
  endif()
  if(kind STREQUAL "test" OR kind STREQUAL "test_ui")
    file(CONFIGURE OUTPUT "${stub}" CONTENT "// Makes the precompiled headers of the test programs.\nint main() { return 0; }\n")
    add_executable(${maker} EXCLUDE_FROM_ALL "${stub}")
  else()
    file(CONFIGURE OUTPUT "${stub}" CONTENT "// Makes the precompiled headers of the libraries.\n")
    add_library(${maker} OBJECT EXCLUDE_FROM_ALL "${stub}")
  endif()
  target_link_libraries(${maker} PRIVATE ${libraries})
  target_precompile_headers(${maker} PRIVATE ${headers})
endfunction()
