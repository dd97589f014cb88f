# The update notice and the about box: language and font choice, the update check against a
# loopback endpoint, and the dialogs on the desktop (needs DISPLAY, as the window tests do).
find_package(X11 REQUIRED)

morvane_add_gtest(notice_tests USES_DISPLAY LanguageTests.cpp InstalledFontTests.cpp UpdateCheckTests.cpp AboutDialogTests.cpp support/WindowManagerAtoms.cpp
  SanitizerSuppressions.cpp)
# The loopback endpoints speak HTTPS with a certificate the tests make.
find_package(OpenSSL REQUIRED)
target_link_libraries(notice_tests PRIVATE X11::X11 OpenSSL::SSL)

# The update-check tests again under a proxy that a user's shell may name, with no exceptions for
# loopback: their own endpoints must still be reached directly.
add_test(NAME UpdateCheck.UnderTheUsersProxy COMMAND notice_tests --gtest_filter=UpdateCheck.*)
set_tests_properties(UpdateCheck.UnderTheUsersProxy PROPERTIES
  ENVIRONMENT "http_proxy=http://127.0.0.1:9;https_proxy=http://127.0.0.1:9;all_proxy=http://127.0.0.1:9;no_proxy=;NO_PROXY="
  RESOURCE_LOCK x-display)

# The Windows build's update check against these endpoints: run by that build's suite, which hands
# it the Windows probe to run under Wine (tests/windows/WindowsUpdateCheckTests.cpp).
add_executable(windows_update_check_tests windows/WindowsUpdateCheckTests.cpp TestMain.cpp)
target_link_libraries(windows_update_check_tests PRIVATE morvane_shared GTest::gtest OpenSSL::SSL)
target_include_directories(windows_update_check_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(windows_update_check_tests PRIVATE MORVANE_TEST_LOCALE_DIR="${MORVANE_TEST_LOCALE_DIR}")
morvane_set_warnings(windows_update_check_tests)
