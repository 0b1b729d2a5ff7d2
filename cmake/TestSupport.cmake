# Shared helpers of the tests and the benchmarks: the Qt-aware main, temporary bundles and settings, loopback servers.
file(GLOB DRAGOMAN_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp ${CMAKE_SOURCE_DIR}/tests/support/*.h)
add_library(dragoman_test_support STATIC ${DRAGOMAN_TEST_SUPPORT})
target_link_libraries(dragoman_test_support PUBLIC dragoman_core Qt6::Test GTest::gtest GTest::gmock)
target_include_directories(dragoman_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(dragoman_test_support PUBLIC
  DRAGOMAN_SOURCE_RESOURCES="${CMAKE_SOURCE_DIR}/resources"
  DRAGOMAN_BUILD_RESOURCES="${CMAKE_BINARY_DIR}/resources"
  DRAGOMAN_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
# Every source that links the support gets the QString printer declared first, so a failed comparison of texts
# shows them as text wherever the comparison is written.
target_compile_options(dragoman_test_support PUBLIC
  "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/support/QStringPrinter.h")
# The test binaries carry lsan.supp's rules themselves (see test_main.cpp); the file stays their one source.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/lsan.supp DRAGOMAN_LSAN_RULES REGEX "^leak:")
string(JOIN "\\n" DRAGOMAN_LSAN_RULES ${DRAGOMAN_LSAN_RULES})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "DRAGOMAN_LSAN_SUPPRESSIONS=\"${DRAGOMAN_LSAN_RULES}\\n\"")
