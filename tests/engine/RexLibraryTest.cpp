// Finding, loading and releasing the REX run-time library, and its error texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RexFakeHarness.h"
#include "Vexo.h"

using namespace rexfake;

namespace
{
// True when the copy's first logged call is "Open", that is, when this copy was the one loaded.
bool opened(const FakeCopy& copy)
{
    const std::vector<std::string> calls = copy.calls();
    return !calls.empty() && calls.front() == "Open";
}

TEST(RexLibrary, SearchOrder)
{
    // Names are tried in order, each in every folder; in each folder the "Rex"
    // sub-folder comes first.
    struct Place
    {
        int folder;          // index into the searched folders
        const char* sub;     // "" or "Rex/"
        const char* name;
    };
    struct Case
    {
        const char* what;
        std::vector<Place> places;
        size_t chosen;       // index into places
    };
    const char* debugging = "REX Shared Library Debugging.so";
    const char* testing = "REX Shared Library Testing.so";
    const char* plain = "REX Shared Library.so";
    // The name ranks above the folder. A debugging name in the second folder wins over the plain
    // name in the first folder's Rex sub-folder, and testing wins over plain. Only the chosen copy
    // is ever opened.
    const Case cases[] = {
        {"sub-folder first", {{0, "", plain}, {0, "Rex/", plain}}, 1},
        {"folders in order", {{0, "", plain}, {1, "Rex/", plain}}, 0},
        {"debugging name first", {{0, "Rex/", plain}, {1, "", debugging}}, 1},
        {"testing name before the plain one", {{0, "Rex/", plain}, {1, "", testing}}, 1},
        {"debugging before testing", {{0, "", testing}, {1, "Rex/", debugging}}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Two fresh folders per case, searched in this order.
        ScratchFolder first, second;
        const std::string folders[] = {first.path, second.path};
        SetRexSearchFolders({first.path, second.path});
        std::vector<std::unique_ptr<FakeCopy>> copies;
        for (const Place& p : c.places)
            copies.push_back(std::make_unique<FakeCopy>(REXFAKE_PATH_COMPLETE,
                                                         folders[p.folder] + "/" + p.sub + p.name));

        // The library is loaded and released straight away; only the call logs are checked.
        ASSERT_EQ(LoadRexLibrary(), kREXErrorNoError);
        UnloadRexLibrary();
        for (size_t i = 0; i < copies.size(); ++i)
            EXPECT_EQ(opened(*copies[i]), i == c.chosen) << copies[i]->path;
    }
    // An empty list puts back the default folders for later tests.
    SetRexSearchFolders({});
}

// Points HOME elsewhere for the life of the object.
class HomeOverride
{
public:
    explicit HomeOverride(const std::string& home)
    {
        const char* old = std::getenv("HOME");
        // HOME may be unset. hadHome records that, so the destructor unsets it again instead of
        // setting it to an empty string.
        hadHome = old != nullptr;
        saved = hadHome ? old : "";
        // The third argument, 1, makes setenv overwrite an existing value.
        setenv("HOME", home.c_str(), 1);
    }
    ~HomeOverride()
    {
        if (hadHome)
            setenv("HOME", saved.c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    bool hadHome;
    std::string saved;
};

TEST(RexLibrary, DefaultFoldersStartNextToTheProgram)
{
    ScratchFolder home;
    HomeOverride homeOverride(home.path);
    // With no folders set, the default list applies: the program's folder, HOME/.local/share/REX,
    // /usr/local/lib and then /usr/lib.
    SetRexSearchFolders({});

    char exe[4096] = {};
    // readlink adds no terminating zero. The zeroed buffer and the size minus one keep the path
    // terminated.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    // The folder is everything before the last '/', so /a/b/test gives /a/b.
    const std::string exeFolder = std::string(exe).substr(0, std::string(exe).find_last_of('/'));
    const std::vector<std::string> expected = {exeFolder, home.path + "/.local/share/REX",
                                               "/usr/local/lib", "/usr/lib"};
    EXPECT_EQ(RexSearchFolders(), expected);

    // A library installed for the user is found without any test setting.
    FakeCopy copy(REXFAKE_PATH_COMPLETE, home.path + "/.local/share/REX/Rex/" + kPlainName);
    // The copy sits in the Rex sub-folder of the HOME-based folder and is found with the default
    // list alone.
    EXPECT_EQ(LoadRexLibrary(), kREXErrorNoError);
    UnloadRexLibrary();
    EXPECT_TRUE(opened(copy));
}

TEST(RexLibrary, LoadCountAndNesting)
{
    ScratchFolder folder;
    SetRexSearchFolders({folder.path});
    FakeCopy copy(REXFAKE_PATH_COMPLETE, folder.path + "/" + kPlainName);

    UnloadRexLibrary();   // nothing loaded: no effect
    EXPECT_EQ(RexLoadCount(), 0);

    ASSERT_EQ(LoadRexLibrary(), kREXErrorNoError);
    EXPECT_EQ(RexLoadCount(), 1);
    ASSERT_NE(RexLibrary(), nullptr);

    // A second load is refused but counted.
    EXPECT_EQ(LoadRexLibrary(), kREXErrorDLLAlreadyLoaded);
    // Loads nest by count. The refused second load still raises the count to 2, so every load,
    // refused or not, needs its own unload.
    EXPECT_EQ(RexLoadCount(), 2);

    // An import while the library is held shows that and loads nothing.
    {
        AlertLog alerts;
        auto engine = std::make_unique<Vexo>();
        TrackedFile file(rexFakeFixture(makeLoop(2, 4)));
        engine->ImportRex(file.open());
        EXPECT_TRUE(file.closed);
        EXPECT_EQ(engine->regionCount, 0);
        ASSERT_EQ(alerts.all().size(), 1u);
        EXPECT_EQ(alerts.all()[0].first, expectedText(201));
        EXPECT_EQ(alerts.all()[0].second, "REX Error");
    }
    // The import's own load was refused with 201 and still counted, which brings the count to 3.
    EXPECT_EQ(RexLoadCount(), 3);

    UnloadRexLibrary();
    UnloadRexLibrary();
    EXPECT_EQ(RexLoadCount(), 1);
    EXPECT_NE(RexLibrary(), nullptr);
    // The library was opened once for all three counts and is not closed until the count reaches
    // zero.
    EXPECT_EQ(copy.calls(), std::vector<std::string>{"Open"});

    UnloadRexLibrary();
    EXPECT_EQ(RexLoadCount(), 0);
    EXPECT_EQ(RexLibrary(), nullptr);
    EXPECT_EQ(copy.calls(), (std::vector<std::string>{"Open", "Close"}));

    // A refused "Open" leaves nothing counted or held.
    copy.fail("Open", 0, 0);
    // A refused Open reports kREXErrorDLLNotFound and leaves the count at 0.
    EXPECT_EQ(LoadRexLibrary(), kREXErrorDLLNotFound);
    EXPECT_EQ(RexLoadCount(), 0);
    EXPECT_EQ(RexLibrary(), nullptr);
    SetRexSearchFolders({});
}

TEST(RexLibrary, ErrorTexts)
{
    struct Case
    {
        REXError code;
        const char* text;
    };
    const Case cases[] = {
        {3, "There is no optional creator-supplied information in this file. (You shouldn't show an error text in this case!)"},
        {103, "The REX DLL could not be found. Maybe REX is not installed on this system?"},
        {108, "This ReCycle file cannot be used because its \"Bars\" and \"Beats\" settings have not been set."},
        {203, "Invalid size. The fSize field of the REXInfo or REXSliceInfo structure was not set up correctly. Please set the field to \"sizeof(REXInfo)\" or \"sizeof(REXSliceInfo)\" prior to the function call."},
        {210, "Invalid tempo. The preview tempo must be in the range 20 BPM - 450 BPM, inclusive."},
        {666, "Undefined error. If this happens, you've found a bug in the REX DLL."},
    };
    for (const Case& c : cases)
    {
        // GetErrorText writes the code's text into the global rx2err buffer; the test ignores any
        // return value.
        GetErrorText(c.code);
        EXPECT_STREQ(rx2err, c.text) << c.code;
    }

    // Every known code has a text of its own that fits the buffer whole.
    const REXError known[] = {1, 2, 3, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
                              200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 666};
    std::vector<std::string> texts;
    for (REXError code : known)
    {
        // Blanking rx2err first stops a text left by the previous code from passing for this one.
        std::strcpy(rx2err, "");
        GetErrorText(code);
        EXPECT_GT(std::strlen(rx2err), 40u) << code;
        // Each text is compared with all the earlier ones, so two codes sharing a text would fail.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), rx2err), 0) << code;
        texts.emplace_back(rx2err);
    }

    // Anything else leaves the last text in place.
    GetErrorText(106);
    // Unknown codes, including 0 and negative values, leave rx2err holding the 106 text set just
    // before.
    for (REXError code : {0, 4, 99, 110, 211, 665, 667, -1})
    {
        GetErrorText(code);
        EXPECT_STREQ(rx2err, expectedText(106)) << code;
    }
}
} // namespace
