// Every test program runs the way Qt and GTK hosts run the plug-in: in a locale they adopted for the
// whole process, here one that writes numbers with a decimal comma.
#include "CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <iostream>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    morvane::test::useTestLocales();
    if (std::setlocale (LC_ALL, morvane::test::commaDecimalLocale) == nullptr)
        std::cout << "running in the C locale: " << morvane::test::whyNoCommaDecimalLocale() << "\n";
    return RUN_ALL_TESTS();
}
