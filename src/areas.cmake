# The kernel, the business areas and the application, each layer a library that links only
# the layers below it. Areas come lowest first, each naming the areas it uses; an area uses
# nothing else but the kernel. Included by this folder's CMakeLists.txt once ravelin_platform
# is made.

ravelin_record_layer(ravelin_platform)

# The kernel: shared records and infrastructure at the top of each kind, the state container,
# the router and the design tokens; its user-interface half holds the shared widgets.
ravelin_layer(ravelin_kernel AREA kernel
  FOLDERS models repositories providers services utils state navigation design
  LINKS ravelin_platform Qt6::Gui Qt6::Concurrent
  PRIVATE_LINKS simdjson::simdjson PkgConfig::QRENCODE)
ravelin_add_assets(ravelin_kernel)
ravelin_material_icon_table()
ravelin_layer(ravelin_kernel_ui AREA kernel
  TREES widgets design/widgets
  LINKS ravelin_kernel Qt6::Widgets Qt6::PrintSupport
  PRIVATE_LINKS PkgConfig::POPPLER_QT6 Qt6::Multimedia Qt6::MultimediaWidgets ZXing::ZXing)

ravelin_area(NAME accounts SCREENS auth)
# The settings screen shows sections of many areas and the shell hosts their banners and
# badges, so the shell's screens stand above every area.
ravelin_area(NAME shell DEPENDS accounts
  FOLDERS update_checker
  SCREENS shell settings
  SCREENS_DEPENDS online_store documents orders pricing bar pos stock suppliers purchasing lookup
    sales payables accounting people)
ravelin_area(NAME online_store SCREENS online_store LIBS simdjson::simdjson PkgConfig::POPPLER_QT6)
ravelin_area(NAME documents FOLDERS utils/export_service LIBS PkgConfig::XLSXWRITER PkgConfig::LIBZIP)
ravelin_area(NAME orders DEPENDS accounts online_store documents SCREENS orders customers)
ravelin_area(NAME pricing DEPENDS online_store SCREENS pricing)
ravelin_area(NAME bar DEPENDS accounts online_store documents pricing SCREENS bar)
ravelin_area(NAME pos DEPENDS accounts shell online_store documents orders bar SCREENS pos customer_display)
ravelin_area(NAME suppliers DEPENDS accounts shell online_store documents pricing SCREENS suppliers
  LIBS simdjson::simdjson PkgConfig::POPPLER_QT6)
ravelin_area(NAME purchasing DEPENDS accounts online_store shell suppliers documents pricing orders pos
  SCREENS purchasing)
ravelin_area(NAME stock DEPENDS accounts shell online_store orders documents pricing suppliers purchasing
  SCREENS stock_take restock finance/stock)
ravelin_area(NAME lookup DEPENDS accounts online_store pricing purchasing FOLDERS prices_api
  SCREENS products find_product barcode)
ravelin_area(NAME payables DEPENDS documents suppliers online_store pos SCREENS finance/invoices finance/bank)
ravelin_area(NAME accounting SCREENS finance/accounting)
ravelin_area(NAME people DEPENDS accounts documents SCREENS staff finance/payroll)
# The sales monitor uses the orders' VAT receipt and the shop's hours, the dashboard the
# suppliers', purchasing's, stock's and payables' lists, the sales history the till's
# takings; nothing uses it.
ravelin_area(NAME sales DEPENDS accounts shell online_store documents orders people suppliers purchasing stock
  pos payables accounting SCREENS sales_monitor dashboard finance/sales
  LIBS simdjson::simdjson)

# Every area's entry, found by its name, lowest first: the registry of the application and
# of the tests and benchmarks that need the areas' routes, settings or repositories.
ravelin_area_registry(ravelin_registry FOLDER registry)

# The application root; the program is its main alone.
file(GLOB app_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/app/*.h")
list(REMOVE_ITEM app_sources "${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp")
add_library(ravelin_app ${RAVELIN_LIBRARY_TYPE} ${app_sources})
target_link_libraries(ravelin_app PUBLIC ravelin_registry Qt6::Multimedia)
ravelin_record_layer(ravelin_app FOLDERS app)
ravelin_unity_build(ravelin_app)
ravelin_precompile(ravelin_app ui)
add_executable(ravelin app/main.cpp)
target_link_libraries(ravelin PRIVATE ravelin_app)

# Every area's logic, for the tests and benchmarks that work on the whole logic without
# the user interface.
ravelin_area_targets(area_targets)
set(logic_targets ${area_targets})
list(FILTER logic_targets EXCLUDE REGEX "_screens$")
add_library(ravelin_logic INTERFACE)
target_link_libraries(ravelin_logic INTERFACE ravelin_kernel ${logic_targets})

ravelin_write_layers()
