// morvane-artgen OUT_DIR [--sheet SHEET.png]
//
// Paints the plug-in's 21 images into OUT_DIR, one PNG per role named after the role, the same 21
// at twice the resolution into OUT_DIR/2x, and optionally a contact sheet of both sets. The output depends on nothing
// but this code and the installed DejaVu fonts, so a second run writes the same bytes.

#include "Artwork.h"
#include "ContactSheet.h"
#include "Effects.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <map>

namespace
{
constexpr auto usage = "usage: morvane-artgen OUT_DIR [--sheet SHEET.png]";

struct Options
{
    juce::File outputDirectory;
    juce::File sheet; // none when the default File
};

bool parseOptions (int argc, char* argv[], Options& options)
{
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 1)
    {
        options.outputDirectory = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        return true;
    }

    if (args.size() == 3 && args[1] == "--sheet")
    {
        options.outputDirectory = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        options.sheet = juce::File::getCurrentWorkingDirectory().getChildFile (args[2]);
        return true;
    }

    return false;
}

// The framework's PNG writer stores ARGB images as 8-bit RGBA, non-interlaced, with no time stamp.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    Options options;

    if (! parseOptions (argc, argv, options))
    {
        std::cerr << usage << std::endl;
        return 2;
    }

    // Fonts come from the framework's typeface list, which needs it initialised.
    const juce::ScopedJuceInitialiser_GUI framework;

    if (! artgen::panelTypefaceInstalled())
    {
        std::cerr << "the DejaVu Sans fonts are missing (Debian package fonts-dejavu-core)" << std::endl;
        return 1;
    }

    artgen::ArtworkSets sets;

    for (const int density : ImageCatalogue::densities)
    {
        const artgen::DensityScope scope (density);
        const auto directory = density == ImageCatalogue::standardDensity
                                 ? options.outputDirectory
                                 : options.outputDirectory.getChildFile (juce::String (density) + "x");

        if (! directory.createDirectory())
        {
            std::cerr << "cannot create " << directory.getFullPathName() << std::endl;
            return 1;
        }

        for (size_t index = 0; index < ImageCatalogue::roleCount; ++index)
        {
            const auto role = static_cast<ImageCatalogue::Role> (index);
            const auto file = directory.getChildFile (juce::String (ImageCatalogue::info (role).name) + ".png");
            auto& image = sets[density][role];
            image = artgen::paintArtwork (role);

            if (! writePng (image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << std::endl;
                return 1;
            }
        }
    }

    if (options.sheet != juce::File() && ! writePng (artgen::makeContactSheet (sets), options.sheet))
    {
        std::cerr << "cannot write " << options.sheet.getFullPathName() << std::endl;
        return 1;
    }

    return 0;
}
