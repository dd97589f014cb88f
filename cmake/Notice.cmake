# The update notice and the about box: the language the texts and the alert font follow, the
# background update check, and the dialogs. The font choice asks fontconfig which installed
# families cover Japanese or Chinese.

find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# The update check talks to libcurl itself: its multi interface lets a cancellation wake a request
# that is waiting on the network.
find_package(CURL REQUIRED)

target_sources(Morvane PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../source/PreferredLanguage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../source/LanguageFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../source/UpdateCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../source/AboutDialog.cpp)

target_link_libraries(Morvane PRIVATE PkgConfig::FONTCONFIG CURL::libcurl)
