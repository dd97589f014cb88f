# The skin's images: every PNG in resources/, compiled byte for byte into a library that `Morvane`
# links, so the plug-in, the tests and the tools all get them through `morvane_shared`. The
# catalogue (source/ImageCatalogue.h) lists each image once; scripts/art.sh regenerates the files.

file(GLOB morvane_image_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.png)
juce_add_binary_data(morvane_images
  HEADER_NAME MorvaneImages.h
  NAMESPACE MorvaneImages
  SOURCES ${morvane_image_files})
