#pragma once

#include <gtest/gtest.h>

namespace morvane::test
{
// A bare X server (the tests' Xvfb) runs no window manager, so the atoms one would define do not
// exist. The framework looks these up without creating them and then names atom 0 in its requests,
// which the X library's default error handler answers by ending the process. This interns them as
// a window manager would, on a connection of its own that stays open so that the server keeps them.
// Construct it before the framework opens its display.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();
    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* display;
};

// Keeps the atoms interned for a whole test program, from before its first test: register it with
// testing::AddGlobalTestEnvironment in every program whose tests open windows.
testing::Environment* windowManagerAtomsEnvironment();
} // namespace morvane::test
