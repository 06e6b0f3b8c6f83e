# The application's resources, compiled into the library that holds the infrastructure.

# ravelin_add_assets(<target>): the data, icon font, sounds and pictures under /assets,
# and the documents' faces under /assets/fonts. Resources go into object libraries that Qt links
# into every consumer, so the linker cannot drop them from a static library.
function(ravelin_add_assets target)
  qt_add_resources(${target} "ravelin_assets"
    PREFIX "/assets"
    BASE "${CMAKE_SOURCE_DIR}/assets"
    FILES "${CMAKE_SOURCE_DIR}/assets/data/sic_codes.json" "${CMAKE_SOURCE_DIR}/assets/fonts/MaterialIcons-Regular.ttf"
      # Made by scripts/make-sounds.
      "${CMAKE_SOURCE_DIR}/assets/sounds/scan_beep.wav" "${CMAKE_SOURCE_DIR}/assets/sounds/payment_declined.wav"
      "${CMAKE_SOURCE_DIR}/assets/sounds/new_order.mp3"
      # Made by scripts/make-bar-picture and scripts/make-bar-logo.
      "${CMAKE_SOURCE_DIR}/assets/Images/brindle.png" "${CMAKE_SOURCE_DIR}/assets/Images/BrindlesBarLogo.gif")
  # The documents' faces: Nunito as scripts/fetch-fonts installed it (documents are set in
  # the Helvetica stand-in where it did not), and Liberation Sans from the system's package.
  set(document_fonts)
  foreach(face Regular Bold Italic)
    set(file "${CMAKE_SOURCE_DIR}/assets/fonts/Nunito-${face}.ttf")
    if(EXISTS "${file}")
      list(APPEND document_fonts "${file}")
    else()
      message(WARNING "assets/fonts/Nunito-${face}.ttf is missing (run scripts/fetch-fonts): documents use Liberation Sans")
    endif()
  endforeach()
  foreach(file IN ITEMS "${RAVELIN_LIBERATION_SANS}" "${RAVELIN_LIBERATION_SANS_BOLD_ITALIC}")
    get_filename_component(name "${file}" NAME)
    set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "${name}")
  endforeach()
  qt_add_resources(${target} "ravelin_document_fonts"
    PREFIX "/assets/fonts"
    BASE "${CMAKE_SOURCE_DIR}/assets/fonts"
    FILES ${document_fonts} "${RAVELIN_LIBERATION_SANS}" "${RAVELIN_LIBERATION_SANS_BOLD_ITALIC}")
endfunction()

# ravelin_material_icon_table(): generated/material_icon_table.h (beside build_info.h), every
# icon of the bundled Material Icons font by name with its code point, sorted by name, from
# the name list Debian's fonts-material-design-icons-iconfont ships with that very font.
function(ravelin_material_icon_table)
  set(font "${CMAKE_SOURCE_DIR}/assets/fonts/MaterialIcons-Regular.ttf")
  find_file(RAVELIN_MATERIAL_ICON_NAMES _variables.scss
    PATHS /usr/share/fonts-material-design-icons-iconfont/scss REQUIRED NO_DEFAULT_PATH)
  find_file(RAVELIN_MATERIAL_ICON_FONT MaterialIcons-Regular.ttf
    PATHS /usr/share/fonts/truetype/material-design-icons-iconfont REQUIRED NO_DEFAULT_PATH)
  file(SHA256 "${font}" bundled)
  file(SHA256 "${RAVELIN_MATERIAL_ICON_FONT}" shipped)
  if(NOT bundled STREQUAL shipped)
    message(FATAL_ERROR "assets/fonts/MaterialIcons-Regular.ttf is not the font of ${RAVELIN_MATERIAL_ICON_FONT}, "
      "whose names the icon table is made from")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${RAVELIN_MATERIAL_ICON_NAMES}" "${font}")
  file(STRINGS "${RAVELIN_MATERIAL_ICON_NAMES}" lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-f]+,?$")
  set(entries)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*\"([a-z0-9_]+)\": ([0-9a-f]+),?$" "\\1;\\2" pair "${line}")
    list(GET pair 0 name)
    list(GET pair 1 code)
    list(APPEND entries "${name}=${code}")
  endforeach()
  list(SORT entries)
  set(rows "")
  set(previous "")
  foreach(entry IN LISTS entries)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 code)
    if(name STREQUAL previous)
      message(FATAL_ERROR "${RAVELIN_MATERIAL_ICON_NAMES} names the icon ${name} twice")
    endif()
    set(previous "${name}")
    string(APPEND rows "    {\"${name}\", 0x${code}},\n")
  endforeach()
  list(LENGTH entries count)
  if(count LESS 1000)
    message(FATAL_ERROR "${RAVELIN_MATERIAL_ICON_NAMES} holds ${count} icons: not the font's list")
  endif()
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/generated/material_icon_table.h" @ONLY CONTENT
"// Made by cmake/RavelinAssets.cmake from the icon names of Debian's
// fonts-material-design-icons-iconfont, which ships assets/fonts/MaterialIcons-Regular.ttf.
#pragma once

namespace ravelin::material_icons {

struct NamedCodePoint {
    const char* name;
    char32_t codePoint;
};

// Every icon of the font, sorted by name.
inline constexpr NamedCodePoint kCodePoints[] = {
${rows}};

} // namespace ravelin::material_icons
")
endfunction()
