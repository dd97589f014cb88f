# The skin: the 21 images, compiled into the shared code byte for byte, and the look-and-feel
# classes that draw the controls from them. The PNG list follows the catalogue's order
# (source/ImageCatalogue.h); scripts/art.sh regenerates the files. Linked into `Morvane`, so the
# plug-in, the tests and the tools all get the images through `morvane_shared`.

juce_add_binary_data(morvane_images
  HEADER_NAME MorvaneImages.h
  NAMESPACE MorvaneImages
  SOURCES
    ${PROJECT_SOURCE_DIR}/resources/intro_flash.png
    ${PROJECT_SOURCE_DIR}/resources/background.png
    ${PROJECT_SOURCE_DIR}/resources/drive_glow_1.png
    ${PROJECT_SOURCE_DIR}/resources/drive_glow_2.png
    ${PROJECT_SOURCE_DIR}/resources/drive_glow_3.png
    ${PROJECT_SOURCE_DIR}/resources/drive_glow_4.png
    ${PROJECT_SOURCE_DIR}/resources/drive_glow_5.png
    ${PROJECT_SOURCE_DIR}/resources/enable_switch.png
    ${PROJECT_SOURCE_DIR}/resources/hpf_lamp.png
    ${PROJECT_SOURCE_DIR}/resources/key_black.png
    ${PROJECT_SOURCE_DIR}/resources/key_white.png
    ${PROJECT_SOURCE_DIR}/resources/logo.png
    ${PROJECT_SOURCE_DIR}/resources/level_lamp.png
    ${PROJECT_SOURCE_DIR}/resources/drive_dial.png
    ${PROJECT_SOURCE_DIR}/resources/hpf_dial.png
    ${PROJECT_SOURCE_DIR}/resources/level_dial.png
    ${PROJECT_SOURCE_DIR}/resources/digits.png
    ${PROJECT_SOURCE_DIR}/resources/meter_glow.png
    ${PROJECT_SOURCE_DIR}/resources/thumb_drive.png
    ${PROJECT_SOURCE_DIR}/resources/thumb_hpf.png
    ${PROJECT_SOURCE_DIR}/resources/thumb_level.png)

target_sources(Morvane PRIVATE
  ${PROJECT_SOURCE_DIR}/source/ImageCatalogue.cpp
  ${PROJECT_SOURCE_DIR}/source/CustomLookAndFeel.cpp)
target_link_libraries(Morvane PRIVATE morvane_images)
