# Every library the app stands on, found once, gathered in one interface target.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Sql Multimedia UiTools Svg SvgWidgets PrintSupport Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLISTPP REQUIRED IMPORTED_TARGET libplist++-2.0 libplist-2.0)
pkg_check_modules(ESPEAKNG REQUIRED IMPORTED_TARGET espeak-ng)
pkg_check_modules(SPEEX REQUIRED IMPORTED_TARGET speex)
find_path(CLD2_INCLUDE_DIR cld2/public/compact_lang_det.h REQUIRED)
find_library(CLD2_LIBRARY NAMES cld2 REQUIRED)
# The desktop's secret store, for the passwords the settings screen takes.
find_package(Qt6Keychain REQUIRED)
# The history store reads its rows through the SQLite connection that Qt Sql's driver opened.
find_package(SQLite3 REQUIRED)

add_library(dragoman_deps INTERFACE)
target_link_libraries(dragoman_deps INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Sql Qt6::Multimedia Qt6::UiTools Qt6::Svg Qt6::SvgWidgets
  Qt6::PrintSupport
  PkgConfig::PLISTPP PkgConfig::ESPEAKNG PkgConfig::SPEEX ${CLD2_LIBRARY} Qt6Keychain::Qt6Keychain SQLite::SQLite3)
target_include_directories(dragoman_deps INTERFACE ${CLD2_INCLUDE_DIR})

if(DRAGOMAN_TESTS OR DRAGOMAN_BENCH)
  find_package(GTest REQUIRED)
endif()
if(DRAGOMAN_BENCH)
  find_package(benchmark REQUIRED)
endif()
