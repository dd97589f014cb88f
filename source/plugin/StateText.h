#pragma once

#include <cstddef>
#include <string_view>

// The framework's XML reader trusts its input: a construct cut short by the end of the text (a
// character reference, a comment, a quoted value) sends it past the end of its buffer, an
// instruction inside an element makes it loop forever, and a value made of many references costs
// it quadratic time. A saved state's text is therefore checked first, and the reader only ever sees
// text in which every construct is complete.
namespace StateText
{
// Limits far above anything the plug-in writes (about 140 bytes, one element, no references) that
// keep the reader's work small and its recursion shallow.
inline constexpr std::size_t maxTextBytes = 64 * 1024;
inline constexpr int maxElementDepth = 32;
inline constexpr int maxReferencesPerValue = 64;

// The text the framework reads out of a saved state of `size` bytes: the bytes after the 8-byte
// header, as many as the length field says and the data holds, up to the first zero byte. Empty
// when the data is too short to carry any, or the length field is 0.
std::string_view textOfBlob (const void* data, std::size_t size) noexcept;

// True when `text` is well-formed XML of the kind a saved state can hold, within the limits above:
// valid UTF-8; an optional declaration, comments and processing instructions before one root
// element (no document type); elements with ASCII names, attributes in quotes, text, comments,
// CDATA sections and child elements, every close tag matching its open tag; references only to the
// five predefined entities or to characters XML allows. What follows the root element is never read
// by the framework and is not checked.
bool isReadable (std::string_view text) noexcept;
} // namespace StateText
