# The plug-in and its shared code. The target `Morvane` is the one static library that holds the
# framework's modules (compiled once) and our processor, editor and skin; the VST3 bundle, the
# tests, the tools and the benchmark all link it through `morvane_shared`.

# The LV2 identity is fixed: a test build that points the update check elsewhere stays the same plug-in.
set(MORVANE_LV2_URI "https://quillon-audio.com/plugins/morvane")
set(MORVANE_UPDATE_HOST "quillon-audio.com" CACHE STRING "Host that answers the update check and serves the web site")
set(MORVANE_PRODUCT_NAME "Morvane")
set(MORVANE_COMPANY_NAME "QUILLON-AUDIO")

# Windows builds the VST3 alone; LV2 is for Linux hosts.
set(morvane_formats VST3)
if(NOT WIN32)
  list(APPEND morvane_formats LV2)
endif()

juce_add_plugin(Morvane
  PRODUCT_NAME "${MORVANE_PRODUCT_NAME}"
  COMPANY_NAME "${MORVANE_COMPANY_NAME}"
  COMPANY_WEBSITE "https://${MORVANE_UPDATE_HOST}"
  COMPANY_EMAIL "support@${MORVANE_UPDATE_HOST}"
  BUNDLE_ID "com.quillon-audio.Morvane"
  VERSION ${PROJECT_VERSION}
  PLUGIN_MANUFACTURER_CODE Manu
  PLUGIN_CODE Jpez
  FORMATS ${morvane_formats}
  LV2URI "${MORVANE_LV2_URI}"
  VST3_CATEGORIES Fx
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  NEEDS_CURL FALSE
  NEEDS_WEB_BROWSER FALSE
  COPY_PLUGIN_AFTER_BUILD FALSE)
morvane_use_patched_framework(Morvane)

# Every source of ours in the shared code, by layer: the plug-in and its state, the window and its
# skin, the update check and about box, and the platform layer for the system the build is for.
set(morvane_sources
  source/plugin/PluginProcessor.cpp
  source/plugin/SavedState.cpp
  source/plugin/StateText.cpp
  source/plugin/NumberText.cpp
  source/window/PluginEditor.cpp
  source/window/HostKeyboardFocus.cpp
  source/window/EditorBackground.cpp
  source/window/CustomLookAndFeel.cpp
  source/window/ImageCatalogue.cpp
  source/about/PreferredLanguage.cpp
  source/about/LanguageFont.cpp
  source/about/UpdateCheck.cpp
  source/about/AboutDialog.cpp)
if(WIN32)
  set(morvane_platform Windows)
else()
  set(morvane_platform Linux)
endif()
string(TOLOWER ${morvane_platform} morvane_platform_folder)
foreach(part SystemLanguage UpdateRequest HostFocusReturn PendingRepaints)
  list(APPEND morvane_sources source/platform/${morvane_platform_folder}/${part}${morvane_platform}.cpp)
endforeach()
target_sources(Morvane PRIVATE ${morvane_sources})
target_include_directories(Morvane PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/source/plugin
  ${CMAKE_CURRENT_SOURCE_DIR}/source/window
  ${CMAKE_CURRENT_SOURCE_DIR}/source/about
  ${CMAKE_CURRENT_SOURCE_DIR}/source/platform)
morvane_set_source_warnings(${morvane_sources})

if(WIN32)
  # The alert font asks Windows which families cover Japanese or Chinese; the update check is a
  # WinHTTP request, whose asynchronous mode lets a cancellation end the wait at once. Debian's
  # framework reads PNG and JPEG through the system's libraries, built for Windows from Debian's
  # sources by scripts/build-windows.sh.
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  target_link_libraries(Morvane PRIVATE winhttp crypt32 PNG::PNG JPEG::JPEG ZLIB::ZLIB)
else()
  # The alert font asks fontconfig which installed families cover Japanese or Chinese; the update
  # check talks to libcurl itself, whose multi interface lets a cancellation wake a request that is
  # waiting on the network. libcurl is loaded when a check runs (its headers only are needed here),
  # so the plug-ins load where it is missing or goes by another name.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  find_package(CURL REQUIRED)
  target_include_directories(Morvane PRIVATE ${CURL_INCLUDE_DIRS})
  target_link_libraries(Morvane PRIVATE PkgConfig::FONTCONFIG ${CMAKE_DL_LIBS})
endif()

target_compile_definitions(Morvane
  PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0 # the update check uses libcurl directly; the framework's URL only opens the browser
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=1
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    # Debian's framework falls back to the product name as the LV2 URI in any translation unit
    # that is not handed ours.
    JucePlugin_LV2URI="${MORVANE_LV2_URI}"
    MORVANE_UPDATE_HOST="${MORVANE_UPDATE_HOST}")

target_link_libraries(Morvane
  PRIVATE
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_audio_formats
    juce::juce_gui_extra
    juce::juce_recommended_config_flags
    morvane_images
    morvane_images_2x
  PUBLIC
    morvane_engine)

# The VST3 wrapper includes a VST2 bank header when it may replace a VST2 plug-in; ours declares
# just the bank layout it needs.
target_include_directories(Morvane_VST3 PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/source/formats/vst3/vst2compat)

if(TARGET Morvane_LV2)
  # Our entry points (source/formats/lv2/Lv2Entry.cpp) wrap the framework's, which are renamed while
  # its LV2 client compiles.
  set(morvane_lv2_sources
    ${CMAKE_CURRENT_SOURCE_DIR}/source/formats/lv2/Lv2Entry.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/source/formats/lv2/Lv2Atoms.cpp)
  target_sources(Morvane_LV2 PRIVATE ${morvane_lv2_sources})
  morvane_set_source_warnings(${morvane_lv2_sources})
  target_compile_definitions(Morvane_LV2 PRIVATE
    lv2_descriptor=juceLv2Descriptor
    lv2ui_descriptor=juceLv2uiDescriptor)
  include(${CMAKE_CURRENT_LIST_DIR}/Lv2Metadata.cmake)
  morvane_write_lv2_metadata(Morvane_LV2)
endif()

# Under clang's sanitizers (a Linux build) a plug-in module takes the sanitizer runtime (and, fuzzing,
# the coverage counters) from the program that loads it, which the framework's --no-undefined would
# refuse.
if(MORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_link_options(Morvane_LV2 PRIVATE -Wl,-z,undefs)
  target_link_options(Morvane_VST3 PRIVATE -Wl,-z,undefs)
endif()

# Everything else compiles against the same framework headers and settings as the shared code and
# links its one copy of the framework.
add_library(morvane_shared INTERFACE)
target_include_directories(morvane_shared INTERFACE
  $<TARGET_PROPERTY:Morvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(morvane_shared INTERFACE
  $<FILTER:$<TARGET_PROPERTY:Morvane,COMPILE_DEFINITIONS>,EXCLUDE,JUCE_SHARED_CODE>)
target_link_libraries(morvane_shared INTERFACE Morvane)



# Our entry point wraps the framework's factory to add the compatibility class and to put the
# framework's component and controller behind ours; the framework's own GetPluginFactory is renamed
# while its VST3 client compiles.
set(MORVANE_VST3_ENTRY_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/source/formats/vst3/CompatibilityFactory.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/source/formats/vst3/GuardedComponent.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/source/formats/vst3/GuardedController.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/source/formats/vst3/Vst3StateCheck.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/source/formats/vst3/Vst3Streams.cpp)
target_sources(Morvane_VST3 PRIVATE ${MORVANE_VST3_ENTRY_SOURCES})
morvane_set_source_warnings(${MORVANE_VST3_ENTRY_SOURCES})
target_compile_definitions(Morvane_VST3 PRIVATE GetPluginFactory=juceGetPluginFactory)

