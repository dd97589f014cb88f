// fontconfig loses a few hundred bytes once, while it loads its process-wide default
// configuration; the font choice uses that shared configuration on purpose (the host usually has it
// loaded already), so the leak checker is told to leave the library's own allocations alone.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
