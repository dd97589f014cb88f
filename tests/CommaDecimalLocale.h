#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace morvane::test
{
// Adopts a locale whose decimal separator is a comma for the whole process, the way Qt and GTK
// hosts adopt the user's locale at start-up, and puts the previous one back afterwards. The build
// makes the locale in its own tree (MORVANE_TEST_LOCALE_DIR), so nothing on the machine changes.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale()
    {
        previous = std::setlocale (LC_ALL, nullptr);
        const char* oldPath = std::getenv ("LOCPATH");
        previousPath = oldPath != nullptr ? oldPath : "";
        hadPath = oldPath != nullptr;
        setenv ("LOCPATH", MORVANE_TEST_LOCALE_DIR, 1);
        adopted = std::setlocale (LC_ALL, name) != nullptr && *std::localeconv()->decimal_point == ',';
    }

    ~CommaDecimalLocale()
    {
        std::setlocale (LC_ALL, previous.c_str());
        if (hadPath)
            setenv ("LOCPATH", previousPath.c_str(), 1);
        else
            unsetenv ("LOCPATH");
    }

    CommaDecimalLocale (const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator= (const CommaDecimalLocale&) = delete;

    bool isAdopted() const noexcept { return adopted; }
    static std::string whyNot()
    {
        return std::string ("the locale ") + name
             + " could not be made in " MORVANE_TEST_LOCALE_DIR
               " (localedef and Debian's locales package make it at configure time)";
    }

    static constexpr auto name = "de_DE.UTF-8";

private:
    std::string previous, previousPath;
    bool hadPath = false, adopted = false;
};
} // namespace morvane::test
