/*
 * Windows version of the desktop functions. Pixels are copied from the screen's device context, so
 * a window's picture is whatever covers its rectangle on screen. Clicks are sent as real cursor
 * and button input. screenArea does the capture for both windowPixels and screenPixels: it blits
 * the area into a 32-bit top-down DIB section selected into a memory DC, then copies each pixel
 * into an opaque image.
 */
#include "Desktop.h"

#include <windows.h>

namespace morvane::tools
{
namespace
{
// What the screen shows in `area`, read from the screen's own device context as a user sees it.
juce::Image screenArea (const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return {};

    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof (format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height; // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    juce::Image image;
    if (bitmap != nullptr)
    {
        const auto previous = SelectObject (memory, bitmap);
        if (BitBlt (memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY))
        {
            // Makes sure GDI has finished the blit before the DIB bits are read directly.
            GdiFlush();
            image = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
            const auto* pixels = static_cast<const juce::uint32*> (bits);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    // With 32-bit BI_RGB each pixel reads as 0x00RRGGBB, so the shifts pick out
                    // red and green and the last cast keeps blue. For example, 0x00FF8040 gives
                    // red 255, green 128, blue 64.
                    const auto pixel = pixels[y * width + x];
                    image.setPixelAt (
                        x, y,
                        juce::Colour ((juce::uint8) (pixel >> 16), (juce::uint8) (pixel >> 8), (juce::uint8) pixel));
                }
        }
        // The original object is selected back in before the bitmap is deleted, because a bitmap
        // still selected into a DC cannot be deleted.
        SelectObject (memory, previous);
        DeleteObject (bitmap);
    }
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}
} // namespace

juce::Image windowPixels (void* nativeWindow)
{
    const auto window = static_cast<HWND> (nativeWindow);
    RECT area {};
    if (window == nullptr || ! IsWindowVisible (window) || ! GetWindowRect (window, &area))
        return {};
    return screenArea (area);
}

bool hasDisplay()
{
    return true;
}

void ignoreWindowSystemErrors() {}

juce::Image screenPixels()
{
    // The primary screen's size, starting at the origin.
    const RECT screen { 0, 0, GetSystemMetrics (SM_CXSCREEN), GetSystemMetrics (SM_CYSCREEN) };
    return screenArea (screen);
}

bool clickAt (juce::Point<int> screenPosition, const std::function<void()>& afterMove)
{
    if (! SetCursorPos (screenPosition.x, screenPosition.y))
        return false;
    afterMove();
    INPUT press[2] {};
    press[0].type = press[1].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // True only when both the press and the release were inserted into the input stream.
    return SendInput (2, press, sizeof (INPUT)) == 2;
}
} // namespace morvane::tools
