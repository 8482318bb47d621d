// Alert texts and the window handler; no test here opens a window.
#include <gtest/gtest.h>

#include "Alert.h"
#include "AlertWindow.h"

TEST(AlertWindow, EightBitTextsAsUtf8OrLatin1)
{
    const struct
    {
        const char* text;
        const char* expectedUtf8;
    } cases[] = {
        {"File not found (x.sfz)", "File not found (x.sfz)"},
        {"", ""},
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},   // valid UTF-8 stays
        {"Caf\xE9", "Caf\xC3\xA9"},                                 // Latin-1 e acute
        {"\xC3(", "\xC3\x83("},                                     // broken sequence: Latin-1
        {"\xFF\xFE", "\xC3\xBF\xC3\xBE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(alertText(c.text), juce::String::fromUTF8(c.expectedUtf8)) << c.text;
    EXPECT_TRUE(alertText(nullptr).isEmpty());
}

TEST(AlertWindow, InstallReplacesDefaultHandler)
{
    const AlertHandler before = setAlertHandler(nullptr);
    const AlertHandler standard = setAlertHandler(nullptr);
    installAlertWindow();
    const AlertHandler window = setAlertHandler(before);
    EXPECT_NE(window, nullptr);
    EXPECT_NE(window, standard);
}
