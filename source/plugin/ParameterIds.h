#pragma once

// The parameters' identifiers, as hosts and saved states know them.
namespace ParameterIds
{
inline constexpr auto enable = "mvEnable";
inline constexpr auto level = "mvLevel";
inline constexpr auto drive = "mvDrive";
inline constexpr auto hpf = "mvHPF";
inline constexpr auto key = "mvKey";
} // namespace ParameterIds
