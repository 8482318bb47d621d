// Texts of the REX library's result codes and the alert that shows them.
#include <cstring>

#include "LoadScope.h"
#include "RexLibrary.h"

// Holds the text of the code looked up last; it starts all zeros, and a code missing from the
// table leaves it as it was.
char rx2err[256] = {};

namespace
{
// Pairs one library result code with the message shown for it.
struct ErrorText
{
    REXError code;
    const char* text;
};

// Besides the codes RexApi.h names, the table also lists others (100, 103, 105, 107 to 109, 200,
// 208 to 210), so those show a text too when the library returns them. Each code appears once.
const ErrorText kErrorTexts[] = {
    {1, "No Error. (You shouldn't show an error text in this case!)"},
    {2, "Operation was aborted by user. (You shouldn't show an error text in this case!)"},
    {3, "There is no optional creator-supplied information in this file. (You shouldn't show an error text in this case!)"},
    {100, "Couldn't load the REX DLL because there is too little free memory. Quit some other application, then try again."},
    {101, "Couldn't load the REX DLL. The DLL file may be corrupt. Please re-install REX, then try again. If it still doesn't work after that, call tech support."},
    {102, "Couldn't load the REX DLL because it is too old. Please update the DLL, then try again."},
    {103, "The REX DLL could not be found. Maybe REX is not installed on this system?"},
    {104, "The REX DLL could not be used because it is newer than this application is expecting. Please update the application, or install an older version of the REX DLL."},
    {105, "The operation could not be completed because there is too little free memory. Quit some other application, then try again."},
    {106, "The format of this file is unknown or the file is corrupt."},
    {107, "This REX2 file was created by a later version of ReCycle and cannot be loaded with this version of the REX DLL. Please update the DLL, then try again."},
    {108, "This ReCycle file cannot be used because its \"Bars\" and \"Beats\" settings have not been set."},
    {109, "Couldn't load the REX DLL because it requires a newer version of Windows or Mac OS than is installed on this machine."},
    {200, "The REX DLL has not been loaded. You must call REXLoadDLL() before any other function in the REX API."},
    {201, "The REX DLL is already loaded. You may not nest calls to REXLoadDLL()."},
    {202, "Invalid handle. The handle you supplied to the function does not refer to a REX object currently in memory."},
    {203, "Invalid size. The fSize field of the REXInfo or REXSliceInfo structure was not set up correctly. Please set the field to \"sizeof(REXInfo)\" or \"sizeof(REXSliceInfo)\" prior to the function call."},
    {204, "Invalid argument. One of the parameters you supplied is out of range. Please check the documentation on this function for more specific help."},
    {205, "Invalid slice. The slice number you have supplied is out of range. Check the fSliceCount member of the REXInfo structure for this REX object, to see how many slices this object has."},
    {206, "Invalid sample rate. The sample rate must be in the range 11025 Hz - 1000000 Hz, inclusive."},
    {207, "The buffer you have supplied is too small for this slice. Check the documentation on REXRenderSlice() for an example on how to calculate the needed buffer size."},
    {208, "This REX object is being previewed. You must stop the preview by calling REXStopPreview() before previewing can be restarted or before changing the output sample rate."},
    {209, "This object is not currently being previewed. You must not call REXRenderBatch() or REXStopPreview() on a REX object unless preview has been started."},
    {210, "Invalid tempo. The preview tempo must be in the range 20 BPM - 450 BPM, inclusive."},
    {666, "Undefined error. If this happens, you've found a bug in the REX DLL."},
};
} // namespace

// Finds the code by a linear scan of the table and copies its text into rx2err. An unlisted code
// copies nothing.
void GetErrorText(REXError code)
{
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code)
        {
            // Copies at most 255 characters, so a longer text would be cut to fit the buffer.
            std::strncpy(rx2err, e.text, sizeof(rx2err) - 1);
            // strncpy adds no terminator when the source reaches the limit; this write keeps
            // rx2err a terminated string in that case.
            rx2err[sizeof(rx2err) - 1] = 0;
            // Codes are unique, so the first match is the only one.
            return;
        }
}

// Fills rx2err through GetErrorText and then hands it to reportError. During a load, reportError
// holds the alert until the outermost LoadScope ends; otherwise it shows the alert at once.
void ShowRexError(REXError code)
{
    GetErrorText(code);
    // "REX Error" goes in as the alert's informative text.
    vexo::reportError(rx2err, "REX Error");
}
