# The kernel, the business areas and the application, each layer a library that links only
# the layers below it. Areas come lowest first, each naming the areas it uses; an area uses
# nothing else but the kernel. Included by this folder's CMakeLists.txt once ravelin_platform
# is made.

ravelin_record_layer(ravelin_platform)

# The kernel: shared records and infrastructure at the top of each kind, the state container,
# the router and the design tokens; its user-interface half holds the shared widgets.
ravelin_layer(ravelin_kernel
  FOLDERS models repositories providers services utils state navigation design
  LINKS ravelin_platform Qt6::Gui Qt6::Concurrent
  PRIVATE_LINKS simdjson::simdjson PkgConfig::QRENCODE)
ravelin_add_assets(ravelin_kernel)
ravelin_layer(ravelin_kernel_ui
  FOLDERS widgets design/widgets
  LINKS ravelin_kernel Qt6::Widgets Qt6::PrintSupport
  PRIVATE_LINKS PkgConfig::POPPLER_QT6 Qt6::Multimedia ZXing::ZXing)

ravelin_area(NAME accounts
  FOLDERS models/accounts providers/accounts repositories/accounts services/accounts utils/accounts
  SCREENS screens/auth screens/auth/help)
# The settings screen shows sections of many areas and the shell hosts their banners and
# badges, so the shell's screens stand above every area.
ravelin_area(NAME shell DEPENDS accounts
  FOLDERS providers/shell services/shell update_checker
  SCREENS screens/shell screens/settings screens/settings/help
  SCREENS_DEPENDS online_store documents orders pricing bar pos stock suppliers purchasing lookup
    sales payables accounting people)
ravelin_area(NAME online_store
  FOLDERS models/online_store providers/online_store services/online_store utils/online_store
  LIBS simdjson::simdjson PkgConfig::POPPLER_QT6)
ravelin_area(NAME documents
  FOLDERS models/documents providers/documents repositories/documents services/documents
    utils/export_service
  LIBS PkgConfig::XLSXWRITER PkgConfig::LIBZIP)
ravelin_area(NAME orders DEPENDS accounts online_store documents
  FOLDERS models/orders providers/orders services/orders utils/orders
  SCREENS screens/orders screens/orders/help screens/customers screens/customers/help)
ravelin_area(NAME pricing DEPENDS online_store
  FOLDERS models/pricing providers/pricing repositories/pricing utils/pricing
  SCREENS screens/pricing screens/pricing/help)
ravelin_area(NAME bar DEPENDS accounts online_store documents pricing
  FOLDERS models/bar providers/bar repositories/bar services/bar utils/bar
  SCREENS screens/bar screens/bar/help)
ravelin_area(NAME pos DEPENDS accounts shell online_store documents orders bar
  FOLDERS models/pos providers/pos repositories/pos services/pos utils/pos
  SCREENS screens/pos screens/pos/help screens/customer_display screens/customer_display/help)
ravelin_area(NAME suppliers DEPENDS shell online_store documents pricing
  FOLDERS models/suppliers providers/suppliers repositories/suppliers services/suppliers
    utils/suppliers
  SCREENS screens/suppliers screens/suppliers/help
  LIBS simdjson::simdjson PkgConfig::POPPLER_QT6)
ravelin_area(NAME purchasing DEPENDS suppliers documents pricing
  FOLDERS models/purchasing providers/purchasing repositories/purchasing utils/purchasing
  SCREENS screens/purchasing screens/purchasing/invoice_import screens/purchasing/invoice_import/help)
ravelin_area(NAME stock DEPENDS accounts shell online_store orders documents suppliers purchasing
  FOLDERS models/stock providers/stock repositories/stock services/stock utils/stock
  SCREENS screens/stock_take screens/stock_take/help screens/restock)
ravelin_area(NAME lookup
  FOLDERS providers/lookup)
ravelin_area(NAME sales DEPENDS accounts online_store documents
  FOLDERS models/sales providers/sales repositories/sales services/sales utils/sales
  SCREENS screens/sales_monitor)
ravelin_area(NAME payables DEPENDS documents suppliers
  FOLDERS models/payables providers/payables repositories/payables utils/payables)
ravelin_area(NAME accounting
  FOLDERS models/accounting providers/accounting repositories/accounting
  SCREENS screens/finance screens/finance/help)
ravelin_area(NAME people
  FOLDERS models/people providers/people repositories/people
  SCREENS screens/staff)

# The application root lists every area; the program is its main alone.
ravelin_area_targets(area_targets)
file(GLOB app_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/app/*.h")
list(REMOVE_ITEM app_sources "${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp")
add_library(ravelin_app STATIC ${app_sources})
target_link_libraries(ravelin_app PUBLIC ${area_targets} Qt6::Multimedia)
ravelin_record_layer(ravelin_app FOLDERS app)
add_executable(ravelin app/main.cpp)
target_link_libraries(ravelin PRIVATE ravelin_app)

# Every area's logic, for the tests and benchmarks that work on the whole logic without
# the user interface.
set(logic_targets ${area_targets})
list(FILTER logic_targets EXCLUDE REGEX "_screens$")
add_library(ravelin_logic INTERFACE)
target_link_libraries(ravelin_logic INTERFACE ravelin_kernel ${logic_targets})

ravelin_write_layers()
