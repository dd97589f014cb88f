/*
 * Embeds the plug-in's own LV2 UI in a real X11 window, standing in for a host's GUI side. The
 * constructor opens a display, maps a parent window, loads the first UI binary that lilv lists for
 * the plug-in, and instantiates its descriptor with the features it builds. Those features point
 * back into this object's members, so the object must not move while the UI exists. After that,
 * idleFor drives the UI's events and portEvent pushes control values into it. Whatever the UI
 * writes or asks for through its callbacks collects in members for the test to read.
 */
#include "Lv2EmbeddedWindow.h"

#include "Desktop.h"
#include "PictureCompare.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wconversion", "-Wshadow", "-Wsign-conversion", "-Wcast-align", "-Wparentheses")
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <X11/Xlib.h>

#include <dlfcn.h>
#include <stdexcept>
#include <thread>

namespace morvane::test::lv2
{
namespace
{
constexpr int parentWidth = 1000;
constexpr int parentHeight = 1300;
constexpr int idleIntervalMs = 10;

::Display* asDisplay (void* display)
{
    // The header keeps the display as void*, so the Xlib type is named only here.
    return static_cast<::Display*> (display);
}

// The binary of the plug-in's first UI, as lilv describes it.
std::string uiBinaryPath (const LilvPlugin* plugin)
{
    // Returns an empty path when there are no UIs or the first binary URI is not a file URI;
    // dlopen of that then fails and the constructor throws.
    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    std::string path;
    if (uis != nullptr && lilv_uis_size (uis) > 0)
    {
        const LilvUI* first = lilv_uis_get (uis, lilv_uis_begin (uis));
        if (char* parsed = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (first)), nullptr))
        {
            path = parsed;
            lilv_free (parsed);
        }
    }
    lilv_uis_free (uis);
    return path;
}
} // namespace

EmbeddedWindow::EmbeddedWindow (World& world, Instance& plugin, float scaleFactor) : scale (scaleFactor)
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr)
        throw std::runtime_error ("no X display");
    const auto root = DefaultRootWindow (asDisplay (display));
    // This is a fixed 1000x1300 parent with no border and black pixels, big enough for the UI to
    // size itself inside it.
    parent = XCreateSimpleWindow (asDisplay (display), root, 0, 0, parentWidth, parentHeight, 0, 0, 0);
    XMapWindow (asDisplay (display), parent);
    // Syncing makes the parent exist on the server before its id is handed to the UI as ui:parent.
    XSync (asDisplay (display), False);

    const auto binary = uiBinaryPath (world.plugin (plugin.pluginUri()));
    library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Index 0 of the descriptor function is the binary's first UI.
    const auto entry = library != nullptr ? (LV2UI_DescriptorFunction) dlsym (library, "lv2ui_descriptor") : nullptr;
    descriptor = entry != nullptr ? entry (0) : nullptr;
    if (descriptor == nullptr)
        throw std::runtime_error ("no UI descriptor in " + binary);
    // Without an idle interface, idleFor only sleeps.
    idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));

    // The scale option points at the member scale rather than a copy, and the zeroed entry ends
    // the options array.
    options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_UI__scaleFactor), sizeof (float), urids.map (LV2_ATOM__Float),
                  &scale },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    resize.handle = this;
    resize.ui_resize = [] (LV2UI_Feature_Handle self, int width, int height)
    {
        // The UI's resize calls are recorded, not applied to any window; requestedSize reports the
        // last one.
        static_cast<EmbeddedWindow*> (self)->requested = { width, height };
        return 0;
    };
    featureData = { { LV2_URID__map, &urids.mapFeatureData },
                    { LV2_OPTIONS__options, options.data() },
                    { LV2_INSTANCE_ACCESS_URI, plugin.handle() },
                    { LV2_UI__parent, reinterpret_cast<void*> (parent) },
                    { LV2_UI__resize, &resize } };
    // Pointers are taken only after featureData is fully assigned, so later growth cannot move
    // what they point to; the trailing null ends the list.
    for (auto& feature : featureData)
        features.push_back (&feature);
    features.push_back (nullptr);

    const auto uri = plugin.pluginUri().toStdString();
    const auto write = [] (LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        // Only float-protocol writes (format 0) of exactly one float are recorded; anything else
        // is dropped silently.
        if (format == 0 && size == sizeof (float))
            static_cast<EmbeddedWindow*> (self)->written.emplace_back (port, *static_cast<const float*> (buffer));
    };
    // The bundle path is empty, and the UI's own X window comes back through widget.
    ui = descriptor->instantiate (descriptor, uri.c_str(), "", write, this, &widget, features.data());
    if (ui == nullptr)
        throw std::runtime_error ("the UI did not instantiate");
}

void EmbeddedWindow::portEvent (uint32_t port, float value)
{
    // Format 0 is the float protocol, matching what write accepts.
    descriptor->port_event (ui, port, sizeof (value), 0, &value);
}

EmbeddedWindow::~EmbeddedWindow()
{
    // The UI is cleaned up before its library is unmapped, and the parent window is destroyed
    // before the display closes.
    if (ui != nullptr)
        descriptor->cleanup (ui);
    if (library != nullptr)
        dlclose (library);
    if (display != nullptr)
    {
        XDestroyWindow (asDisplay (display), parent);
        XCloseDisplay (asDisplay (display));
    }
}

void EmbeddedWindow::idleFor (int milliseconds)
{
    // The loop idles every 10 ms until the deadline, so idleFor (50) gives about five idle calls.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (idle != nullptr)
            idle->idle (ui);
        std::this_thread::sleep_for (std::chrono::milliseconds (idleIntervalMs));
    }
}

juce::Image EmbeddedWindow::pixels() const
{
    return tools::windowPixels (widget);
}
} // namespace morvane::test::lv2
