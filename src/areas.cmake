# The kernel, the business areas and the application, each layer a library that links only
# the layers below it. Areas come lowest first: each depends on the one below it, and so may
# use every area below. Included by this folder's CMakeLists.txt once ravelin_platform is made.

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
  PRIVATE_LINKS PkgConfig::POPPLER_QT6)

ravelin_area(NAME accounts
  FOLDERS models/accounts providers/accounts repositories/accounts services/accounts utils/accounts
  SCREENS screens/auth screens/auth/help)
# The settings screen shows sections of many areas, so the shell's screens use their logic.
ravelin_area(NAME shell DEPENDS accounts
  FOLDERS providers/shell services/shell update_checker
  SCREENS screens/shell screens/settings screens/settings/help
  SCREENS_DEPENDS online_store documents orders bar pos stock suppliers pricing purchasing lookup
    sales payables accounting people)
ravelin_area(NAME online_store DEPENDS shell
  FOLDERS models/online_store providers/online_store services/online_store
  LIBS simdjson::simdjson)
ravelin_area(NAME documents DEPENDS online_store
  FOLDERS models/documents providers/documents repositories/documents services/documents
    utils/export_service)
ravelin_area(NAME orders DEPENDS documents
  FOLDERS models/orders providers/orders utils/orders)
ravelin_area(NAME bar DEPENDS orders
  FOLDERS providers/bar repositories/bar services/bar)
ravelin_area(NAME pos DEPENDS bar
  FOLDERS models/pos providers/pos repositories/pos services/pos utils/pos
  SCREENS screens/pos screens/pos/help)
ravelin_area(NAME stock DEPENDS pos
  FOLDERS models/stock providers/stock repositories/stock)
ravelin_area(NAME suppliers DEPENDS stock
  FOLDERS models/suppliers providers/suppliers repositories/suppliers services/suppliers
    utils/suppliers)
ravelin_area(NAME pricing DEPENDS suppliers
  FOLDERS providers/pricing repositories/pricing)
ravelin_area(NAME purchasing DEPENDS pricing
  FOLDERS models/purchasing providers/purchasing repositories/purchasing)
ravelin_area(NAME lookup DEPENDS purchasing
  FOLDERS providers/lookup)
ravelin_area(NAME sales DEPENDS lookup
  FOLDERS models/sales providers/sales repositories/sales
  SCREENS screens/sales_monitor)
ravelin_area(NAME payables DEPENDS sales
  FOLDERS models/payables providers/payables repositories/payables)
ravelin_area(NAME accounting DEPENDS payables
  FOLDERS models/accounting providers/accounting repositories/accounting)
ravelin_area(NAME people DEPENDS accounting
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

# The test executables link the whole logic or the whole user interface under these names.
set(logic_targets ${area_targets})
list(FILTER logic_targets EXCLUDE REGEX "_screens$")
add_library(ravelin_core INTERFACE)
target_link_libraries(ravelin_core INTERFACE ravelin_kernel ${logic_targets})
add_library(ravelin_ui INTERFACE)
target_link_libraries(ravelin_ui INTERFACE ravelin_app Qt6::Widgets Qt6::PrintSupport Qt6::Charts Qt6::Multimedia)

ravelin_write_layers()
