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
