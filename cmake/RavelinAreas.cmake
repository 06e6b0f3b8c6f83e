# Layers as libraries: the kernel, each business area as a pair of a logic and a screens
# library, the registry of every area's entry, and a record of every layer's folders, links
# and areas that scripts/check-layers reads.
#
# Folders are relative to the calling directory. A folder given as FOLDERS is taken without
# its sub-folders (the kernel's top of each kind, whose sub-folders are the areas'); a folder
# given as TREES, and every folder of an area, is taken with all its sub-folders, so an area
# can split a folder into feature folders with nothing to edit. Naming a folder that does
# not exist stops the configuration: the declarations must follow the tree.

include("${CMAKE_CURRENT_LIST_DIR}/RavelinUnity.cmake")

# The kinds of logic folder, each holding one sub-folder per area: <kind>/<area>/.
set(RAVELIN_AREA_KINDS models repositories providers services utils)

# ravelin_layer(<target> [FOLDERS <folders…>] [TREES <folders…>] [LINKS <libraries…>]
#               [PRIVATE_LINKS <libraries…>] [AREA <area>])
# makes the library <target> (shared, or static in a static build: RAVELIN_LIBRARY_TYPE) from
# the folders' sources and records it (AREA: the area it is a half of). Makes nothing when
# the folders hold no source.
function(ravelin_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "AREA" "FOLDERS;TREES;LINKS;PRIVATE_LINKS")
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ravelin_layer(${target}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()
  set(sources)
  foreach(folder IN LISTS L_FOLDERS L_TREES)
    if(NOT IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
      message(FATAL_ERROR "ravelin_layer(${target}): there is no folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
    endif()
  endforeach()
  foreach(folder IN LISTS L_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
    list(APPEND sources ${found})
  endforeach()
  foreach(folder IN LISTS L_TREES)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${target} ${RAVELIN_LIBRARY_TYPE} ${sources})
  # A library of headers alone links as C++ too.
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${target} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
  ravelin_record_layer(${target} FOLDERS ${L_FOLDERS} TREES ${L_TREES} AREA ${L_AREA})
  ravelin_unity_build(${target})
  if("Qt6::Widgets" IN_LIST L_LINKS OR "ravelin_kernel_ui" IN_LIST L_LINKS)
    ravelin_precompile(${target} ui)
  else()
    ravelin_precompile(${target} core)
  endif()
endfunction()

# ravelin_record_layer(<target> [FOLDERS <folders…>] [TREES <folders…>] [AREA <area>]) records
# a library made otherwise; without folders, its folders are those that hold its sources.
function(ravelin_record_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 R "" "AREA" "FOLDERS;TREES")
  set(folders ${R_FOLDERS})
  if(NOT folders AND NOT R_TREES)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      file(RELATIVE_PATH relative "${CMAKE_CURRENT_SOURCE_DIR}" "${path}")
      # Generated sources of the build tree are no folder's.
      if(relative MATCHES "^\\.\\./")
        continue()
      endif()
      get_filename_component(path "${path}" DIRECTORY)
      file(RELATIVE_PATH folder "${CMAKE_CURRENT_SOURCE_DIR}" "${path}")
      list(APPEND folders "${folder}")
    endforeach()
    list(REMOVE_DUPLICATES folders)
    list(SORT folders)
  endif()
  set_property(GLOBAL APPEND PROPERTY RAVELIN_LAYERS ${target})
  set_property(GLOBAL PROPERTY RAVELIN_LAYER_FOLDERS_${target} ${folders})
  set_property(GLOBAL PROPERTY RAVELIN_LAYER_TREES_${target} ${R_TREES})
  set_property(GLOBAL PROPERTY RAVELIN_LAYER_AREA_${target} ${R_AREA})
endfunction()

# ravelin_area(NAME <area> [DEPENDS <areas…>] [SCREENS <folders…>] [SCREENS_DEPENDS <areas…>]
#              [FOLDERS <folders…>] [LIBS <libraries…>])
# makes the area's logic, ravelin_<area> (no Widgets), from every <kind>/<area>/ folder that
# exists and the further FOLDERS, and its screens, ravelin_<area>_screens, from
# screens/<folder>/ for each SCREENS folder; each folder with its sub-folders. The logic links
# ravelin_kernel and the logic of DEPENDS (and LIBS, privately); the screens link the area's
# logic, ravelin_kernel_ui and the screens of DEPENDS. A dependency without the half needed
# stands for the areas it depends on. Areas are declared lowest first, after the kernel.
# Screens with SCREENS_DEPENDS (the shell's, which host other areas' sections) stand above
# every area: they link, privately, the logic and the screens of the areas named, which may
# be declared later, and the screens of the areas that depend on this one link only its
# logic.
function(ravelin_area)
  cmake_parse_arguments(PARSE_ARGV 0 A "" "NAME" "FOLDERS;SCREENS;DEPENDS;SCREENS_DEPENDS;LIBS")
  if(A_UNPARSED_ARGUMENTS OR NOT A_NAME)
    message(FATAL_ERROR "usage: ravelin_area(NAME <area> [DEPENDS <areas…>] [SCREENS <folders…>] "
      "[SCREENS_DEPENDS <areas…>] [FOLDERS <folders…>] [LIBS <libraries…>])")
  endif()
  if(A_SCREENS_DEPENDS AND NOT A_SCREENS)
    message(FATAL_ERROR "ravelin_area(${A_NAME}): SCREENS_DEPENDS without SCREENS")
  endif()
  get_property(declared GLOBAL PROPERTY RAVELIN_AREAS)
  if(A_NAME IN_LIST declared)
    message(FATAL_ERROR "ravelin_area: ${A_NAME} is declared twice")
  endif()
  set(logic_folders)
  foreach(kind IN LISTS RAVELIN_AREA_KINDS)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${kind}/${A_NAME}")
      list(APPEND logic_folders ${kind}/${A_NAME})
    endif()
  endforeach()
  list(APPEND logic_folders ${A_FOLDERS})
  set(screens_folders)
  foreach(folder IN LISTS A_SCREENS)
    list(APPEND screens_folders screens/${folder})
  endforeach()
  if(NOT logic_folders AND NOT screens_folders)
    message(FATAL_ERROR "ravelin_area(${A_NAME}): there is no folder ${RAVELIN_AREA_KINDS}/${A_NAME} and no SCREENS")
  endif()

  _ravelin_area_halves(logic_depends "" ${A_DEPENDS})
  if(logic_folders)
    ravelin_layer(ravelin_${A_NAME} TREES ${logic_folders} AREA ${A_NAME}
      LINKS ravelin_kernel ${logic_depends} PRIVATE_LINKS ${A_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY RAVELIN_AREAS ${A_NAME})
  set_property(GLOBAL PROPERTY RAVELIN_AREA_DEPENDS_${A_NAME} ${A_DEPENDS})
  set_property(GLOBAL PROPERTY RAVELIN_AREA_SCREENS_DEPENDS_${A_NAME} ${A_SCREENS_DEPENDS})
  set_property(GLOBAL PROPERTY RAVELIN_AREA_LOGIC_FOLDERS_${A_NAME} ${logic_folders})
  set_property(GLOBAL PROPERTY RAVELIN_AREA_SCREENS_FOLDERS_${A_NAME} ${screens_folders})

  if(screens_folders)
    _ravelin_area_halves(own_logic "" ${A_NAME})
    _ravelin_area_halves(screens_depends "_screens" ${A_DEPENDS})
    ravelin_layer(ravelin_${A_NAME}_screens TREES ${screens_folders} AREA ${A_NAME}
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

# ravelin_area_registry(<target> FOLDER <folder>) makes the libraries of every area's entry,
# once the calling directory has declared every area: <target>, the declarations of <folder>
# and a generated source, and <target>_logic, another generated source. registerAllAreas
# calls, lowest first, each area's one entry register<Area>Area, declared in <area>_area.h, found among the area's screens folders and
# else among its logic folders. registerAllAreaLogic calls each area's logic alone: the entry
# of an area whose entry is among its logic folders, else register<Area>Logic of
# <area>_logic.h among its logic folders (an area whose screens hold its whole entry adds no
# logic). The second is <target>_logic's, so a program that calls only it links (and builds)
# no screens.
function(ravelin_area_registry target)
  cmake_parse_arguments(PARSE_ARGV 1 G "" "FOLDER" "")
  if(G_UNPARSED_ARGUMENTS OR NOT G_FOLDER)
    message(FATAL_ERROR "usage: ravelin_area_registry(<target> FOLDER <folder>)")
  endif()
  get_property(areas GLOBAL PROPERTY RAVELIN_AREAS)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated/${target}")
  file(GLOB own_headers RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${G_FOLDER}/*.h")
  set(own_includes "")
  foreach(header IN LISTS own_headers)
    string(APPEND own_includes "#include \"${header}\"\n")
  endforeach()

  set(all_includes "")
  set(all_calls "")
  set(logic_includes "")
  set(logic_calls "")
  foreach(area IN LISTS areas)
    _ravelin_camel(camel ${area})
    get_property(logic_folders GLOBAL PROPERTY RAVELIN_AREA_LOGIC_FOLDERS_${area})
    get_property(screens_folders GLOBAL PROPERTY RAVELIN_AREA_SCREENS_FOLDERS_${area})
    _ravelin_find_entry(entry "${area}_area.h" ${screens_folders})
    set(entry_in_screens TRUE)
    if(NOT entry)
      _ravelin_find_entry(entry "${area}_area.h" ${logic_folders})
      set(entry_in_screens FALSE)
    endif()
    if(NOT entry)
      message(FATAL_ERROR "the area ${area} has no entry: no ${area}_area.h in its folders "
        "${screens_folders} ${logic_folders} (it declares register${camel}Area)")
    endif()
    string(APPEND all_includes "#include \"${entry}\"\n")
    string(APPEND all_calls "    register${camel}Area(registry);\n")
    if(NOT entry_in_screens)
      string(APPEND logic_includes "#include \"${entry}\"\n")
      string(APPEND logic_calls "    register${camel}Area(registry);\n")
    else()
      _ravelin_find_entry(logic "${area}_logic.h" ${logic_folders})
      if(logic)
        string(APPEND logic_includes "#include \"${logic}\"\n")
        string(APPEND logic_calls "    register${camel}Logic(registry);\n")
      endif()
    endif()
  endforeach()

  set(preamble "// Made by cmake/RavelinAreas.cmake from the areas of src/areas.cmake: edit those.\n${own_includes}\n#include \"providers/area_registry.h\"\n")
  _ravelin_write_registry("${generated}/application_areas.cpp" "${preamble}${all_includes}" "${all_calls}"
    registerAllAreas applicationAreas)
  _ravelin_write_registry("${generated}/area_logic.cpp" "${preamble}${logic_includes}" "${logic_calls}"
    registerAllAreaLogic applicationLogic)
  ravelin_area_targets(area_targets)
  set(logic_targets ${area_targets})
  list(FILTER logic_targets EXCLUDE REGEX "_screens$")
  # The logic's list alone, for the programs that need no screen: they link none.
  add_library(${target}_logic ${RAVELIN_LIBRARY_TYPE} "${generated}/area_logic.cpp")
  target_link_libraries(${target}_logic PUBLIC ravelin_kernel ${logic_targets})
  ravelin_record_layer(${target}_logic)
  ravelin_precompile(${target}_logic core)
  add_library(${target} ${RAVELIN_LIBRARY_TYPE} ${own_headers} "${generated}/application_areas.cpp")
  target_link_libraries(${target} PUBLIC ${target}_logic ${area_targets})
  ravelin_record_layer(${target} FOLDERS ${G_FOLDER})
  ravelin_precompile(${target} ui)
endfunction()

# A generated source of the registry: <register>, which makes the calls, and <make>, a
# registry made by it.
function(_ravelin_write_registry path head calls register make)
  file(CONFIGURE OUTPUT "${path}" @ONLY CONTENT
"${head}
namespace ravelin {

void ${register}([[maybe_unused]] AreaRegistry& registry)
{
${calls}}

std::shared_ptr<const AreaRegistry> ${make}()
{
    auto registry = std::make_shared<AreaRegistry>();
    ${register}(*registry);
    return registry;
}

} // namespace ravelin
")
endfunction()

# The first file named <name> under the folders, as included from the calling directory.
function(_ravelin_find_entry out name)
  set(${out} "" PARENT_SCOPE)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${name}")
    if(found)
      list(SORT found)
      list(GET found 0 first)
      set(${out} "${first}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# online_store -> OnlineStore.
function(_ravelin_camel out name)
  string(REPLACE "_" ";" words "${name}")
  set(camel "")
  foreach(word IN LISTS words)
    string(SUBSTRING "${word}" 0 1 first)
    string(SUBSTRING "${word}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    string(APPEND camel "${first}${rest}")
  endforeach()
  set(${out} "${camel}" PARENT_SCOPE)
endfunction()

# ravelin_write_layers() writes <build>/layers.json once the calling directory has declared
# everything: each recorded library with its folders (each without its sub-folders), its trees
# (each with them), its area, the recorded libraries it links directly and those of them it
# passes on to its users (its public links); each area with the areas it depends on; the
# folder the folders are relative to, and the include folders of the build.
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
    get_property(trees GLOBAL PROPERTY RAVELIN_LAYER_TREES_${target})
    get_property(area GLOBAL PROPERTY RAVELIN_LAYER_AREA_${target})
    _ravelin_json_string(name "${target}")
    _ravelin_json_list(folders ${folders})
    _ravelin_json_list(trees ${trees})
    _ravelin_json_list(links ${links})
    _ravelin_json_list(public_links ${public_links})
    set(area_field "")
    if(area)
      _ravelin_json_string(area "${area}")
      set(area_field ", \"area\": ${area}")
    endif()
    if(targets)
      string(APPEND targets ",\n")
    endif()
    string(APPEND targets "    {\"name\": ${name}${area_field}, \"folders\": ${folders}, \"trees\": ${trees}, \"links\": ${links}, \"public_links\": ${public_links}}")
  endforeach()
  get_property(declared GLOBAL PROPERTY RAVELIN_AREAS)
  set(areas "")
  foreach(area IN LISTS declared)
    get_property(depends GLOBAL PROPERTY RAVELIN_AREA_DEPENDS_${area})
    get_property(screens_depends GLOBAL PROPERTY RAVELIN_AREA_SCREENS_DEPENDS_${area})
    _ravelin_json_string(name "${area}")
    _ravelin_json_list(depends ${depends})
    _ravelin_json_list(screens_depends ${screens_depends})
    if(areas)
      string(APPEND areas ",\n")
    endif()
    string(APPEND areas "    {\"name\": ${name}, \"depends\": ${depends}, \"screens_depends\": ${screens_depends}}")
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
  ],
  \"areas\": [
${areas}
  ]
}
")
endfunction()
