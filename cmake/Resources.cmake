# The skin's images: every PNG in resources/ and, painted at twice the resolution, in resources/2x/,
# compiled byte for byte into two libraries that `Morvane` links, so the plug-in, the tests and the
# tools all get them through `morvane_shared`. The catalogue (source/window/ImageCatalogue.h) lists each
# image once; scripts/art.sh regenerates the files.

file(GLOB morvane_image_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.png)
juce_add_binary_data(morvane_images
  HEADER_NAME MorvaneImages.h
  NAMESPACE MorvaneImages
  SOURCES ${morvane_image_files})

file(GLOB morvane_image_files_2x CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/2x/*.png)
juce_add_binary_data(morvane_images_2x
  HEADER_NAME MorvaneImages2x.h
  NAMESPACE MorvaneImages2x
  SOURCES ${morvane_image_files_2x})
