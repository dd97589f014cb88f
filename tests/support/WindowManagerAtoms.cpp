/*
 * Opens a separate X connection, interns a fixed list of window-manager atom names on it and holds
 * the connection until destruction. A gtest environment creates the object in SetUp and destroys
 * it in TearDown, so the atoms exist for every test in the program.
 */
#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <memory>

namespace morvane::test
{
namespace
{
constexpr const char* windowManagerAtoms[] = { "WM_PROTOCOLS",  "WM_TAKE_FOCUS",        "WM_DELETE_WINDOW",
                                               "_NET_WM_PING",  "WM_CHANGE_STATE",      "WM_STATE",
                                               "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE" };
}

WindowManagerAtoms::WindowManagerAtoms() : display (XOpenDisplay (nullptr))
{
    // Without a display nothing is interned, and the destructor has nothing to close.
    if (display == nullptr)
        return;

    for (const auto* name : windowManagerAtoms)
        XInternAtom (static_cast<Display*> (display), name, False);

    // Waits until the server has handled every request sent on this connection.
    XSync (static_cast<Display*> (display), False);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

testing::Environment* windowManagerAtomsEnvironment()
{
    struct Environment : testing::Environment
    {
        void SetUp() override { atoms = std::make_unique<WindowManagerAtoms>(); }
        void TearDown() override { atoms.reset(); }
        std::unique_ptr<WindowManagerAtoms> atoms;
    };
    return new Environment; // gtest owns its environments
}
} // namespace morvane::test
