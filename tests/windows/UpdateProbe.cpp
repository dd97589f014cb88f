// update-probe: one update check of the Windows build, driven from outside. The Linux test program
// WindowsUpdateCheckTests.cpp serves the endpoints on loopback and runs this under Wine.
//   update-probe URL CERTIFICATE.pem|- FLAG_BEFORE [--leave-when FILE]
// ("-" leaves the system's trust alone)
// Without --leave-when it waits for the check to end (at most 20 s) and prints "flag 0|1" or
// "unfinished"; with it, the checker goes as soon as FILE exists (the caller makes it once the
// request has arrived) and it prints "left in N ms" and the flag.
#include "UpdateCheck.h"

#include <chrono>
#include <iostream>
#include <thread>

int main (int argc, char* argv[])
{
    using namespace std::chrono;
    const bool leaves = argc == 6 && std::string (argv[4]) == "--leave-when";
    if (argc != 4 && ! leaves)
    {
        std::cerr << "usage: update-probe URL CERTIFICATE.pem|- FLAG_BEFORE [--leave-when FILE]\n";
        return 2;
    }
    const auto flag = std::make_shared<std::atomic<bool>> (std::string (argv[3]) == "1");
    auto checker = std::make_unique<UpdateChecker>();
    const std::string certificate = argv[2];
    checker->start (flag, juce::String::fromUTF8 (argv[1]),
                    certificate == "-" ? juce::File() : juce::File (juce::String::fromUTF8 (argv[2])));

    if (leaves)
    {
        const juce::File signal (juce::String::fromUTF8 (argv[5]));
        const auto deadline = steady_clock::now() + seconds (120);
        while (! signal.existsAsFile() && steady_clock::now() < deadline)
            std::this_thread::sleep_for (milliseconds (5));
        const auto start = steady_clock::now();
        checker.reset();
        std::cout << "left in " << duration_cast<milliseconds> (steady_clock::now() - start).count() << " ms\n";
    }
    else
    {
        // The flag's other owner is the check's thread: once the count drops back, the check has ended.
        const auto deadline = steady_clock::now() + seconds (20);
        while (flag.use_count() > 1 && steady_clock::now() < deadline)
            std::this_thread::sleep_for (milliseconds (5));
        if (flag.use_count() > 1)
        {
            std::cout << "unfinished\n";
            return 1;
        }
    }
    std::cout << "flag " << (flag->load() ? 1 : 0) << '\n';
    return 0;
}
