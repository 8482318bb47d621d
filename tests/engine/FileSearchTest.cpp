// Path lookup that ignores case when a path as written does not exist.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FileSearch.h"
#include "TempFolder.h"

// findPath returns the path as written when it exists. Otherwise it resolves each component
// ignoring case and returns the real spelling. An empty string means not found.
TEST(FileSearch, FindPathIgnoresCaseOnlyWhenNeeded)
{
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    temp.write("Lib/Piano/C4.wav", "x");
    temp.write("Lib/piano.wav", "x");          // a file whose name matches the folder's
    temp.write("Dup/aB.txt", "x");
    temp.write("Dup/Ab.txt", "x");
    temp.write("Dup/ab.txt", "x");

    // The "." and ".." components are kept as written, while "piano" resolves to the folder
    // "Piano", not the file "piano.wav". "AB.TXT" picks "Ab.txt" because 'A' (0x41) sorts before
    // 'a'.
    const struct
    {
        std::string asked;
        std::string found;   // empty: not found
    } cases[] = {
        {"Lib/Piano/C4.wav", "Lib/Piano/C4.wav"},
        {"lib/PIANO/c4.WAV", "Lib/Piano/C4.wav"},
        {"LIB/piano.wav", "Lib/piano.wav"},            // exact last component wins
        {"lib/PIANO.wav", "Lib/piano.wav"},
        {"Lib/./piano/../Piano/c4.wav", "Lib/./Piano/../Piano/C4.wav"},
        {"Dup/AB.TXT", "Dup/Ab.txt"},                  // first in byte order
        {"Dup/ab.txt", "Dup/ab.txt"},
        {"Lib/Piano/C5.wav", ""},
        {"Nowhere/C4.wav", ""},
    };
    for (const auto& c : cases)
    {
        // temp / path joins the relative path onto the temporary folder, so expected results are
        // absolute.
        const std::string found = vexo::findPath(temp / c.asked);
        EXPECT_EQ(found, c.found.empty() ? "" : temp / c.found) << c.asked;
    }
}

// openFile resolves case the same way, returns an open FILE* that the caller must close, and can
// report the path it opened. A folder yields null.
TEST(FileSearch, OpenFileAndListings)
{
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    temp.write("Lib/x.sfz", "text");
    temp.makeFolder("Lib/b");
    temp.makeFolder("Lib/a");
    temp.makeFolder("Lib/.git");
    temp.makeFolder("Lib/C");

    std::string opened;
    std::FILE* file = vexo::openFile(temp / "LIB/X.SFZ", &opened);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(opened, temp / "Lib/x.sfz");
    EXPECT_EQ(vexo::openFile(temp / "Lib/a"), nullptr);   // folders do not open

    // Listings come in byte order (upper case first), hold folders only, and skip names starting
    // with '.'. A missing folder gives an empty list.
    EXPECT_EQ(vexo::listSubfolders(temp / "Lib"), (std::vector<std::string>{"C", "a", "b"}));
    EXPECT_TRUE(vexo::listSubfolders(temp / "Missing").empty());
    EXPECT_TRUE(vexo::isFolder(temp / "lib/A"));
    EXPECT_FALSE(vexo::isFolder(temp / "Lib/x.sfz"));

    // Over-long paths count as missing.
    std::string longPath = temp.path();
    // Each "/." leaves the location unchanged, so the long path fails on length alone. The short
    // form below still resolves.
    while (longPath.size() <= vexo::kMaxPathLength)
        longPath += "/.";
    EXPECT_EQ(vexo::findPath(longPath), "");
    EXPECT_EQ(vexo::findPath(temp.path() + "/."), temp.path() + "/.");
}
