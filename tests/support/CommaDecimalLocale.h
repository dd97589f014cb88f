#pragma once

#include <clocale>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string>

namespace morvane::test
{
#ifdef _WIN32
// A locale whose decimal separator is a comma; Windows has it.
inline constexpr auto commaDecimalLocale = "German_Germany.1252";

inline std::string whyNoCommaDecimalLocale()
{
    return std::string ("the C runtime does not know the locale ") + commaDecimalLocale;
}

inline void useTestLocales() {}
#else
// A locale whose decimal separator is a comma. The build makes it in its own tree
// (MORVANE_TEST_LOCALE_DIR) with localedef, so nothing on the machine changes.
inline constexpr auto commaDecimalLocale = "de_DE.UTF-8";

inline std::string whyNoCommaDecimalLocale()
{
    return std::string ("the locale ") + commaDecimalLocale
         + " is not in " MORVANE_TEST_LOCALE_DIR " (the build makes it with localedef from Debian's locales package)";
}

// The C library looks for locales in the build's tree first.
inline void useTestLocales()
{
    setenv ("LOCPATH", MORVANE_TEST_LOCALE_DIR, 0);
}
#endif

// Sets the locale of the whole process, the way Qt and GTK hosts adopt the user's locale at
// start-up, and puts the previous one back when it goes.
class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale (const char* name) : previous (std::setlocale (LC_ALL, nullptr))
    {
        useTestLocales();
        adopted = std::setlocale (LC_ALL, name) != nullptr;
    }

    ~ScopedProcessLocale() { std::setlocale (LC_ALL, previous.c_str()); }

    ScopedProcessLocale (const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator= (const ScopedProcessLocale&) = delete;

    bool isAdopted() const noexcept { return adopted; }

private:
    std::string previous;
    bool adopted = false;
};

// Sets the C++ library's global locale, which its streams follow, as some hosts do, and puts the
// previous one back when it goes. MinGW's libstdc++ knows no locale but "C" by name: then nothing
// is set and isAdopted() is false.
class ScopedStreamLocale
{
public:
    explicit ScopedStreamLocale (const char* name)
    {
        try
        {
            previous = std::locale::global (std::locale (name));
            adopted = true;
        }
        catch (const std::runtime_error&)
        {
        }
    }

    ~ScopedStreamLocale()
    {
        if (adopted)
            std::locale::global (previous);
    }

    ScopedStreamLocale (const ScopedStreamLocale&) = delete;
    ScopedStreamLocale& operator= (const ScopedStreamLocale&) = delete;

    bool isAdopted() const noexcept { return adopted; }

private:
    std::locale previous;
    bool adopted = false;
};

inline constexpr auto noNamedStreamLocales = "the C++ library knows no locale but \"C\" by name";
} // namespace morvane::test
