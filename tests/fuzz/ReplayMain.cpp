// Runs the fuzz target over every file of the given folders, so the corpus guards against
// regressions in ordinary builds without a fuzzing engine.
#include <juce_core/juce_core.h>

#include <iostream>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

int main (int argc, char* argv[])
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i)
        for (const auto& entry :
             juce::RangedDirectoryIterator (juce::File (argv[i]), false, "*", juce::File::findFiles))
        {
            juce::MemoryBlock data;
            entry.getFile().loadFileAsData (data);
            LLVMFuzzerTestOneInput (static_cast<const uint8_t*> (data.getData()), data.getSize());
            ++inputs;
        }
    std::cout << inputs << " passed, 0 failed\n";
    return inputs > 0 ? 0 : 1;
}
