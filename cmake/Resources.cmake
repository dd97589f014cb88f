# The skin: the images in resources/, compiled into the shared code byte for byte, and the
# look-and-feel classes that draw the controls from them. The catalogue (source/ImageCatalogue.h)
# lists each image once; scripts/art.sh regenerates the files. Linked into `Morvane`, so the
# plug-in, the tests and the tools all get the images through `morvane_shared`.

file(GLOB morvane_image_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.png)
juce_add_binary_data(morvane_images
  HEADER_NAME MorvaneImages.h
  NAMESPACE MorvaneImages
  SOURCES ${morvane_image_files})

target_sources(Morvane PRIVATE
  ${PROJECT_SOURCE_DIR}/source/ImageCatalogue.cpp
  ${PROJECT_SOURCE_DIR}/source/CustomLookAndFeel.cpp)
target_link_libraries(Morvane PRIVATE morvane_images)
