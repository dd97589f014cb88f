/*
 * Decides whether a saved state's text may be handed to the framework's XML reader. textOfBlob
 * cuts the text out of the blob as the header comment describes, and isReadable applies the byte
 * limit, a strict UTF-8 pass and then Checker, a recursive-descent walk that accepts only complete
 * constructs. Checker holds one string_view and a read position that only moves forward; each
 * grammar method returns false at the first thing it refuses, and that false travels straight up
 * to document().
 */
#include "StateText.h"

#include <cstdint>
#include <cstring>

namespace StateText
{
namespace
{
// The header is four bytes that nothing here examines, then the text's length as a little-endian
// 32-bit value at offsets 4 to 7.
constexpr std::size_t headerBytes = 8;

bool isSpace (char c) noexcept
{
    // Only the four whitespace characters XML defines count; a vertical tab or form feed ends a
    // run of space and is then refused wherever markup is expected.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAsciiLetter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

// -1 marks a character that is not a hex digit, which ends the digit loop in reference().
int hexValue (char c) noexcept
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Names are limited to ASCII so that the reader, which asks the C library (and so the process
// locale) about other characters, splits them the same way everywhere.
bool isNameStart (char c) noexcept
{
    return isAsciiLetter (c) || c == '_' || c == ':';
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || isDigit (c) || c == '-' || c == '.';
}

// The characters XML allows in a document.
bool isXmlChar (std::uint32_t c) noexcept
{
    // The other C0 controls, the surrogate block and U+FFFE and U+FFFF are left out, so a
    // reference such as &#1; or &#xFFFE; is refused.
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
        || (c >= 0x10000 && c <= 0x10ffff);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut short.
bool isValidUtf8 (std::string_view text) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;

        int extra = 0;
        std::uint32_t c = 0, minimum = 0;
        // The lead byte gives the number of continuation bytes, its payload bits and the smallest
        // code point that length may encode; stray continuation bytes (0x80 to 0xBF) and leads of
        // 0xF8 and above reach the final else and fail.
        if ((lead & 0xe0) == 0xc0)
            extra = 1, c = lead & 0x1f, minimum = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, c = lead & 0x0f, minimum = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        else
            return false;

        // A sequence cut short by the end of the text fails here, before any byte past the end is
        // read.
        if (end - p < extra)
            return false;
        for (int i = 0; i < extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3f);
        }
        p += extra;
        // Example: C0 80 decodes to 0, below the minimum 0x80, so this overlong form fails; ED A0
        // 80 gives U+D800, a surrogate; F4 90 80 80 gives 0x110000, above the limit.
        if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
    }
    return true;
}

class Checker
{
public:
    explicit Checker (std::string_view textToCheck) noexcept : text (textToCheck) {}

    bool document() noexcept
    {
        if (! prolog())
            return false;
        std::string_view rootName;
        return element (0, rootName);
    }

private:
    bool atEnd() const noexcept { return pos >= text.size(); }
    // Past the end, peek gives a zero character, which no name, quote, digit or space test
    // accepts, so the loops that rely on peek stop at the end without checking the position
    // themselves.
    char peek (std::size_t ahead = 0) const noexcept { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
    bool startsWith (std::string_view prefix) const noexcept { return text.substr (pos, prefix.size()) == prefix; }

    bool skipSpace() noexcept
    {
        const auto start = pos;
        while (! atEnd() && isSpace (text[pos]))
            ++pos;
        return pos != start;
    }

    // Moves past `terminator`, which must occur before the end of the text.
    bool skipPast (std::string_view terminator) noexcept
    {
        // The search starts at the current position, so in "<!-->" it begins at the final '>' and
        // fails instead of matching the dashes that opened the comment.
        const auto found = text.find (terminator, pos);
        if (found == std::string_view::npos)
            return false;
        pos = found + terminator.size();
        return true;
    }

    // Declaration, comments and processing instructions may come before the root element; a
    // document type may not (the reader expands the entities it declares without limit).
    bool prolog() noexcept
    {
        for (;;)
        {
            skipSpace();
            if (startsWith ("<!--"))
            {
                pos += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                pos += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                // Anything else ends the prolog, including "<!DOCTYPE", which element() then
                // refuses because '!' cannot start a name.
                return true;
            }
        }
    }

    bool name (std::string_view& result) noexcept
    {
        const auto start = pos;
        if (! isNameStart (peek()))
            return false;
        while (isNameChar (peek()))
            ++pos;
        result = text.substr (start, pos - start);
        return true;
    }

    bool element (int depth, std::string_view& elementName) noexcept
    {
        // The root is depth 0, so at most 32 levels of nesting pass, and the recursion through
        // content() stays that shallow.
        if (depth >= maxElementDepth || peek() != '<')
            return false;
        ++pos;
        if (! name (elementName))
            return false;

        for (;;)
        {
            const bool spaced = skipSpace();
            if (startsWith ("/>"))
            {
                pos += 2;
                return true;
            }
            if (peek() == '>')
            {
                ++pos;
                return content (depth, elementName);
            }
            // An attribute must follow whitespace: in <a b="1"c="2"> the second attribute comes
            // straight after a quote, so the element is refused.
            if (! spaced || ! attribute())
                return false;
        }
    }

    bool attribute() noexcept
    {
        std::string_view attributeName;
        if (! name (attributeName))
            return false;
        skipSpace();
        if (peek() != '=')
            return false;
        ++pos;
        skipSpace();
        return quotedValue();
    }

    bool quotedValue() noexcept
    {
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++pos;

        int references = 0;
        for (;;)
        {
            if (atEnd())
                return false;
            const char c = text[pos];
            if (c == quote)
            {
                ++pos;
                return true;
            }
            // A raw '<' is refused inside a value, so a quote left open cannot run on into later
            // markup.
            if (c == '<')
                return false;
            if (c == '&')
            {
                // The limit counts the references in this one value, so the 65th refuses the text;
                // reference() consumes the '&' itself.
                if (++references > maxReferencesPerValue || ! reference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }
    }

    bool content (int depth, std::string_view elementName) noexcept
    {
        for (;;)
        {
            if (atEnd())
                return false;

            // A close tag must repeat the open tag's name exactly, with case, and may hold
            // whitespace only between the name and '>'.
            if (startsWith ("</"))
            {
                pos += 2;
                std::string_view closing;
                if (! name (closing) || closing != elementName)
                    return false;
                skipSpace();
                if (peek() != '>')
                    return false;
                ++pos;
                return true;
            }

            if (! contentItem (depth))
                return false;
        }
    }

    // One comment, CDATA section, child element, reference or character of text. Processing
    // instructions and declarations inside an element are refused: after text, the reader loops
    // on them forever.
    bool contentItem (int depth) noexcept
    {
        if (startsWith ("<!--"))
        {
            pos += 4;
            return skipPast ("-->");
        }
        if (startsWith ("<![CDATA["))
        {
            pos += 9;
            return skipPast ("]]>");
        }
        // Any other '<' is taken as a child, so "<?" or "<!DOCTYPE" inside an element fails in
        // name(), since neither '?' nor '!' can start a name.
        if (peek() == '<')
        {
            std::string_view childName;
            return element (depth + 1, childName);
        }
        if (peek() == '&')
            return reference();
        ++pos;
        return true;
    }

    // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#N;" or "&#xH;" naming a character XML allows.
    // The digit counts keep every value exact and within what the reader accepts.
    bool reference() noexcept
    {
        ++pos; // '&'
        for (std::string_view entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith (entity))
            {
                pos += entity.size();
                return true;
            }

        if (peek() != '#')
            return false;
        ++pos;

        // Only a lowercase x marks hex: "&#X41;" goes to the decimal branch, finds no digit and is
        // refused.
        const bool hex = peek() == 'x';
        if (hex)
            ++pos;
        const int maxDigits = hex ? 6 : 7;
        std::uint32_t value = 0;
        int digits = 0;
        // The loop may read one digit beyond the limit so that a longer run is seen and refused;
        // even that extra digit keeps the value within 32 bits (at most 99,999,999 or 0xFFFFFFF).
        for (; digits <= maxDigits; ++digits, ++pos)
        {
            const int digit = hex ? hexValue (peek()) : (isDigit (peek()) ? peek() - '0' : -1);
            if (digit < 0)
                break;
            value = value * (hex ? 16u : 10u) + (std::uint32_t) digit;
        }
        // Example: "&#65;" gives 65 from two digits followed by ';' and then passes isXmlChar,
        // while "&#;" (no digits) and "&#65" (no ';') fail.
        if (digits == 0 || digits > maxDigits || peek() != ';')
            return false;
        ++pos;
        return isXmlChar (value);
    }

    std::string_view text;
    std::size_t pos = 0;
};
} // namespace

std::string_view textOfBlob (const void* data, std::size_t size) noexcept
{
    // A blob of exactly 8 bytes holds only the header and yields empty text.
    if (data == nullptr || size <= headerBytes)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    const std::uint32_t declaredLength = (std::uint32_t) bytes[4] | ((std::uint32_t) bytes[5] << 8)
                                       | ((std::uint32_t) bytes[6] << 16) | ((std::uint32_t) bytes[7] << 24);
    // The framework reads the length field as a signed int; 2^31 and above count as "no text".
    if (declaredLength == 0 || declaredLength > 0x7fffffffu)
        return {};

    const auto* text = reinterpret_cast<const char*> (bytes + headerBytes);
    // The text is the smaller of what the blob holds and what the header declares: a 20-byte blob
    // declaring 100 bytes yields at most 12.
    const std::size_t available = size - headerBytes < declaredLength ? size - headerBytes : declaredLength;
    const void* zero = std::memchr (text, 0, available);
    return { text, zero != nullptr ? (std::size_t) (static_cast<const char*> (zero) - text) : available };
}

bool isReadable (std::string_view text) noexcept
{
    // The size test comes first, and the UTF-8 pass runs before the grammar, so Checker only ever
    // walks text made of valid sequences; && stops at the first failure.
    return text.size() <= maxTextBytes && isValidUtf8 (text) && Checker (text).document();
}
} // namespace StateText
