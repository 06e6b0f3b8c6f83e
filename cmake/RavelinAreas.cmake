# Layers as libraries: the kernel, each business area as a pair of a logic and a screens
# library, and a record of every layer's folders and links that scripts/check-layers reads.
#
# Folders are relative to the calling directory and are globbed without their sub-folders,
# so a sub-folder can belong to another library. Naming a folder that does not exist stops
# the configuration: the declarations must follow the tree.

# ravelin_layer(<target> FOLDERS <folders…> [LINKS <libraries…>] [PRIVATE_LINKS <libraries…>])
# makes the static library <target> from the folders' sources and records it. Makes nothing
# when the folders hold no source.
function(ravelin_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "FOLDERS;LINKS;PRIVATE_LINKS")
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ravelin_layer(${target}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()
  set(sources)
  foreach(folder IN LISTS L_FOLDERS)
    if(NOT IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
      message(FATAL_ERROR "ravelin_layer(${target}): there is no folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
    endif()
    file(GLOB found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  # A library of headers alone links as C++ too.
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${target} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
  ravelin_record_layer(${target} FOLDERS ${L_FOLDERS})
endfunction()

# ravelin_record_layer(<target> [FOLDERS <folders…>]) records a library made otherwise; without
# FOLDERS, its folders are those that hold its sources.
function(ravelin_record_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 R "" "" "FOLDERS")
  set(folders ${R_FOLDERS})
  if(NOT folders)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      get_filename_component(path "${path}" DIRECTORY)
      file(RELATIVE_PATH folder "${CMAKE_CURRENT_SOURCE_DIR}" "${path}")
      list(APPEND folders "${folder}")
    endforeach()
    list(REMOVE_DUPLICATES folders)
    list(SORT folders)
  endif()
  set_property(GLOBAL APPEND PROPERTY RAVELIN_LAYERS ${target})
  set_property(GLOBAL PROPERTY RAVELIN_LAYER_FOLDERS_${target} ${folders})
endfunction()

# ravelin_area(NAME <area> FOLDERS <folders…> [SCREENS <folders…>] [DEPENDS <areas…>]
#              [SCREENS_DEPENDS <areas…>] [LIBS <libraries…>])
# makes the area's logic, ravelin_<area> (no Widgets), from FOLDERS and its screens,
# ravelin_<area>_screens, from SCREENS. The logic links ravelin_kernel and the logic of
# DEPENDS (and LIBS, privately); the screens link the area's logic, ravelin_kernel_ui and the
# screens of DEPENDS. A dependency without the half needed stands for the areas it depends
# on. Areas are declared lowest first, after the kernel. Screens with SCREENS_DEPENDS (the
# shell's, which host other areas' sections) stand above every area: they link, privately,
# the logic and the screens of the areas named, which may be declared later, and the screens
# of the areas that depend on this one link only its logic.
function(ravelin_area)
  cmake_parse_arguments(PARSE_ARGV 0 A "" "NAME" "FOLDERS;SCREENS;DEPENDS;SCREENS_DEPENDS;LIBS")
  if(A_UNPARSED_ARGUMENTS OR NOT A_NAME OR NOT A_FOLDERS)
    message(FATAL_ERROR "usage: ravelin_area(NAME <area> FOLDERS <folders…> [SCREENS <folders…>] "
      "[DEPENDS <areas…>] [SCREENS_DEPENDS <areas…>] [LIBS <libraries…>])")
  endif()
  if(A_SCREENS_DEPENDS AND NOT A_SCREENS)
    message(FATAL_ERROR "ravelin_area(${A_NAME}): SCREENS_DEPENDS without SCREENS")
  endif()
  get_property(declared GLOBAL PROPERTY RAVELIN_AREAS)
  if(A_NAME IN_LIST declared)
    message(FATAL_ERROR "ravelin_area: ${A_NAME} is declared twice")
  endif()

  _ravelin_area_halves(logic_depends "" ${A_DEPENDS})
  ravelin_layer(ravelin_${A_NAME} FOLDERS ${A_FOLDERS}
    LINKS ravelin_kernel ${logic_depends} PRIVATE_LINKS ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY RAVELIN_AREAS ${A_NAME})
  set_property(GLOBAL PROPERTY RAVELIN_AREA_DEPENDS_${A_NAME} ${A_DEPENDS})

  if(A_SCREENS)
    _ravelin_area_halves(own_logic "" ${A_NAME})
    _ravelin_area_halves(screens_depends "_screens" ${A_DEPENDS})
    ravelin_layer(ravelin_${A_NAME}_screens FOLDERS ${A_SCREENS}
      LINKS ${own_logic} ravelin_kernel_ui ${screens_depends})
    if(TARGET ravelin_${A_NAME}_screens AND A_SCREENS_DEPENDS)
      set_property(GLOBAL PROPERTY RAVELIN_AREA_SCREENS_ON_TOP_${A_NAME} TRUE)
      # A deferred call's arguments are read when it runs, so they are spelled out now.
      cmake_language(EVAL CODE
        "cmake_language(DEFER CALL _ravelin_link_areas_below_top ravelin_${A_NAME}_screens ${A_SCREENS_DEPENDS})")
    endif()
  endif()
endfunction()

# ravelin_area_targets(<out>): every library the declared areas made, lowest first.
function(ravelin_area_targets out)
  get_property(areas GLOBAL PROPERTY RAVELIN_AREAS)
  set(targets)
  foreach(area IN LISTS areas)
    foreach(target IN ITEMS ravelin_${area} ravelin_${area}_screens)
      if(TARGET ${target})
        list(APPEND targets ${target})
      endif()
    endforeach()
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# ravelin_write_layers() writes <build>/layers.json once the calling directory has declared
# everything: each recorded library with its folders, the recorded libraries it links
# directly and those of them it passes on to its users (its public links), the folder the
# folders are relative to, and the include folders of the build.
function(ravelin_write_layers)
  cmake_language(DEFER CALL _ravelin_write_layers)
endfunction()

# The libraries of <suffix>'s kind ("" for logic, "_screens" for screens) that stand for
# the areas given: each area's own, or the halves of the areas it depends on.
function(_ravelin_area_halves out suffix)
  get_property(declared GLOBAL PROPERTY RAVELIN_AREAS)
  set(halves)
  foreach(area IN LISTS ARGN)
    if(NOT area IN_LIST declared)
      message(FATAL_ERROR "ravelin_area: ${area} is not declared yet (areas are declared lowest first)")
    endif()
    get_property(on_top GLOBAL PROPERTY RAVELIN_AREA_SCREENS_ON_TOP_${area})
    if(suffix STREQUAL "_screens" AND on_top)
      list(APPEND halves ravelin_${area})
    elseif(TARGET ravelin_${area}${suffix})
      list(APPEND halves ravelin_${area}${suffix})
    else()
      get_property(below GLOBAL PROPERTY RAVELIN_AREA_DEPENDS_${area})
      _ravelin_area_halves(stand_ins "${suffix}" ${below})
      list(APPEND halves ${stand_ins})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES halves)
  set(${out} ${halves} PARENT_SCOPE)
endfunction()

function(_ravelin_link_areas_below_top target)
  set(libraries)
  foreach(area IN LISTS ARGN)
    foreach(half IN ITEMS ravelin_${area} ravelin_${area}_screens)
      if(TARGET ${half})
        list(APPEND libraries ${half})
      endif()
    endforeach()
  endforeach()
  target_link_libraries(${target} PRIVATE ${libraries})
endfunction()

function(_ravelin_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Built as text: a CMake list would read the brackets of JSON arrays as its own.
function(_ravelin_json_list out)
  set(json "")
  foreach(item IN LISTS ARGN)
    _ravelin_json_string(quoted "${item}")
    if(json)
      string(APPEND json ", ")
    endif()
    string(APPEND json "${quoted}")
  endforeach()
  set(${out} "[${json}]" PARENT_SCOPE)
endfunction()

function(_ravelin_write_layers)
  get_property(layers GLOBAL PROPERTY RAVELIN_LAYERS)
  set(include_dirs)
  set(targets "")
  foreach(target IN LISTS layers)
    get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      if(dir AND NOT dir MATCHES "\\$<")
        list(APPEND include_dirs "${dir}")
      endif()
    endforeach()
    get_target_property(linked ${target} LINK_LIBRARIES)
    get_target_property(passed_on ${target} INTERFACE_LINK_LIBRARIES)
    set(links)
    set(public_links)
    foreach(library IN LISTS linked)
      if(library IN_LIST layers)
        list(APPEND links ${library})
        if(library IN_LIST passed_on)
          list(APPEND public_links ${library})
        endif()
      endif()
    endforeach()
    get_property(folders GLOBAL PROPERTY RAVELIN_LAYER_FOLDERS_${target})
    _ravelin_json_string(name "${target}")
    _ravelin_json_list(folders ${folders})
    _ravelin_json_list(links ${links})
    _ravelin_json_list(public_links ${public_links})
    if(targets)
      string(APPEND targets ",\n")
    endif()
    string(APPEND targets "    {\"name\": ${name}, \"folders\": ${folders}, \"links\": ${links}, \"public_links\": ${public_links}}")
  endforeach()
  list(REMOVE_DUPLICATES include_dirs)
  _ravelin_json_string(source_dir "${CMAKE_CURRENT_SOURCE_DIR}")
  _ravelin_json_list(include_dirs ${include_dirs})
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/layers.json" CONTENT
"{
  \"source_dir\": ${source_dir},
  \"include_dirs\": ${include_dirs},
  \"targets\": [
${targets}
  ]
}
")
endfunction()
