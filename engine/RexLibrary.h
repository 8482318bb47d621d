// The REX run-time library: found and loaded for each import, unloaded afterwards.
// Message thread only.
#pragma once

#include <string>
#include <vector>

#include "RexApi.h"

// The 14 entry points, looked up by name when the library is loaded.
struct RexEntryPoints
{
    RexOpenFn Open;
    RexCloseFn Close;
    REXCreateFn REXCreate;
    REXDeleteFn REXDelete;
    REXGetInfoFn REXGetInfo;
    REXGetInfoFromBufferFn REXGetInfoFromBuffer;
    REXGetCreatorInfoFn REXGetCreatorInfo;
    REXGetSliceInfoFn REXGetSliceInfo;
    REXSetOutputSampleRateFn REXSetOutputSampleRate;
    REXRenderSliceFn REXRenderSlice;
    REXStartPreviewFn REXStartPreview;
    REXStopPreviewFn REXStopPreview;
    REXRenderPreviewBatchFn REXRenderPreviewBatch;
    REXSetPreviewTempoFn REXSetPreviewTempo;
};

// Finds, loads, checks and opens the library. Returns kREXErrorNoError, or the code
// of the failure: 201 when it is already loaded (the load count still rises),
// 101 when it is missing, damaged, lacks an entry point or refuses "Open",
// 102 when older than 1.7.0, 104 when of a later major version.
REXError LoadRexLibrary();

// Lowers the load count; at 0 calls "Close" and releases the library.
void UnloadRexLibrary();

// The entry points of the loaded library; null while none is loaded.
const RexEntryPoints* RexLibrary();

int RexLoadCount();

// Folders searched for the library, in order: the executable's folder,
// ~/.local/share/REX, /usr/local/lib and /usr/lib. Each is tried first with a
// "Rex" sub-folder, then directly.
std::vector<std::string> RexSearchFolders();

// Replaces the searched folders (tests); an empty list restores the default ones.
void SetRexSearchFolders(std::vector<std::string> folders);

// File names tried, in order, in every searched place.
extern const char* const kRexLibraryNames[3];

// The last REX error text shown.
extern char rx2err[256];

// Copies the text for `code` into rx2err; an unknown code leaves it as it was.
void GetErrorText(REXError code);

// Shows the text for `code` (see GetErrorText) in a "REX Error" alert; during an
// instrument load the alert waits for the load's end.
void ShowRexError(REXError code);
