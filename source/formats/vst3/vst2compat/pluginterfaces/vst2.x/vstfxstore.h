// The bank record that the VST3 wrapper writes around our state so that hosts can treat the
// plug-in as the replacement of a VST2 plug-in with the same unique ID. Only the fields the wrapper
// touches are declared; every integer is stored big-endian by the wrapper itself.
// The wrapper includes this file inside its own namespace, after the standard headers, so it
// includes nothing itself.
#pragma once

struct fxBank
{
    int32_t chunkMagic;     // 'CcnK'
    int32_t byteSize;       // size of this record after byteSize, chunk included
    int32_t fxMagic;        // 'FBCh': the bank carries one opaque chunk
    int32_t version;
    int32_t fxID;           // the plug-in's unique ID
    int32_t fxVersion;      // the plug-in's version code
    int32_t numPrograms;
    int32_t currentProgram;
    char future[124];

    union
    {
        struct
        {
            int32_t size;   // bytes in chunk
            char chunk[8];  // variable length in the stream
        } data;
    } content;
};

static_assert (__builtin_offsetof (fxBank, content) == 156, "the chunk size must sit at byte 156 of the bank");
static_assert (sizeof (fxBank) >= 160, "the wrapper writes a 160-byte bank header");
