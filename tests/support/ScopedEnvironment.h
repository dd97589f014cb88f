/*
 * Each variable's previous state is recorded before the new value is assigned: a copied string, or
 * nullopt if it was unset. The destructor replays those records, so the environment returns to how
 * it was when the object was made.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvane::test
{
// Sets environment variables for a scope (nullopt unsets one) and puts back what was there before.
class ScopedEnvironment
{
public:
    using Value = std::optional<std::string>;

    explicit ScopedEnvironment (const std::vector<std::pair<std::string, Value>>& values)
    {
        for (const auto& [name, value] : values)
        {
            const char* old = std::getenv (name.c_str());
            // The old value is copied into a string at once, because the setenv that follows may
            // invalidate the pointer getenv returned.
            saved.emplace_back (name, old != nullptr ? Value (old) : std::nullopt);
            assign (name, value);
        }
    }

    ~ScopedEnvironment()
    {
        // Restoring in reverse order means a name listed twice ends with its value from before the
        // first entry, since that entry's record is applied last.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            assign (it->first, it->second);
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    static void assign (const std::string& name, const Value& value)
    {
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    std::vector<std::pair<std::string, Value>> saved;
};
} // namespace morvane::test
