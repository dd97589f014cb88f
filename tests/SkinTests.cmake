# The skin: the compiled-in image catalogue and the look-and-feel classes, drawn into images.
morvane_add_gtest(skin_tests SkinTests.cpp)
