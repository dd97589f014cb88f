// The Windows test programs are one static executable whose every heap call (the framework's, the
// C++ library's, ours) goes through its import of the C runtime's malloc, calloc, realloc and free
// and their aligned forms; the counter takes those imports over before main runs.
#include "AllocationCounter.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace
{
// The running scope's counts for the calling thread. A Windows TLS slot, not thread_local, whose
// emulation in MinGW would itself allocate on a thread's first use.
const DWORD countsSlot = TlsAlloc();

morvane::test::HeapCalls* counts()
{
    return static_cast<morvane::test::HeapCalls*> (TlsGetValue (countsSlot));
}

void noteAllocation()
{
    if (auto* calls = counts())
        ++calls->allocations;
}

void noteFree (void* p)
{
    if (auto* calls = counts(); calls != nullptr && p != nullptr)
        ++calls->frees;
}

using Malloc = void*(__cdecl*) (size_t);
using Calloc = void*(__cdecl*) (size_t, size_t);
using Realloc = void*(__cdecl*) (void*, size_t);
using Free = void (__cdecl*) (void*);
using AlignedMalloc = void*(__cdecl*) (size_t, size_t);

Malloc realMalloc = nullptr;
Calloc realCalloc = nullptr;
Realloc realRealloc = nullptr;
Free realFree = nullptr;
AlignedMalloc realAlignedMalloc = nullptr;
Free realAlignedFree = nullptr;

void* __cdecl countedMalloc (size_t size)
{
    noteAllocation();
    return realMalloc (size);
}

void* __cdecl countedCalloc (size_t count, size_t size)
{
    noteAllocation();
    return realCalloc (count, size);
}

void* __cdecl countedRealloc (void* p, size_t size)
{
    noteAllocation();
    return realRealloc (p, size);
}

void __cdecl countedFree (void* p)
{
    noteFree (p);
    realFree (p);
}

void* __cdecl countedAlignedMalloc (size_t size, size_t alignment)
{
    noteAllocation();
    return realAlignedMalloc (size, alignment);
}

void __cdecl countedAlignedFree (void* p)
{
    noteFree (p);
    realAlignedFree (p);
}

// Points this executable's import of `name` from the C runtime at `replacement`, keeping the
// original in `original`; false when the executable does not import it.
template <typename Function>
bool takeOverImport (const char* name, Function replacement, Function& original)
{
    auto* base = reinterpret_cast<BYTE*> (GetModuleHandleW (nullptr));
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*> (base + reinterpret_cast<const IMAGE_DOS_HEADER*> (base)->e_lfanew);
    const auto& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*> (base + imports.VirtualAddress);
         library->Name != 0; ++library)
    {
        if (_stricmp (reinterpret_cast<const char*> (base + library->Name), "msvcrt.dll") != 0)
            continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*> (base + library->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*> (base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots)
        {
            if (IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData);
            if (std::strcmp (reinterpret_cast<const char*> (byName->Name), name) != 0)
                continue;
            DWORD protection = 0;
            VirtualProtect (&slots->u1.Function, sizeof (slots->u1.Function), PAGE_READWRITE, &protection);
            original = reinterpret_cast<Function> (slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR> (replacement);
            VirtualProtect (&slots->u1.Function, sizeof (slots->u1.Function), protection, &protection);
            return true;
        }
    }
    return false;
}

// Before main: every heap call from then on is seen.
const bool importsTakenOver =
    takeOverImport ("malloc", &countedMalloc, realMalloc) && takeOverImport ("calloc", &countedCalloc, realCalloc)
    && takeOverImport ("realloc", &countedRealloc, realRealloc) && takeOverImport ("free", &countedFree, realFree)
    && (takeOverImport ("_aligned_malloc", &countedAlignedMalloc, realAlignedMalloc), true)
    && (takeOverImport ("_aligned_free", &countedAlignedFree, realAlignedFree), true);
} // namespace

namespace morvane::test
{
CountedScope::CountedScope()
{
    if (! importsTakenOver)
        std::abort();
    TlsSetValue (countsSlot, new HeapCalls());
}

CountedScope::~CountedScope()
{
    auto* calls = counts();
    TlsSetValue (countsSlot, nullptr);
    delete calls;
}

HeapCalls CountedScope::calls() const
{
    return *counts();
}
} // namespace morvane::test
