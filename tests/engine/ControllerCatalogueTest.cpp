// The controller catalogue and the tables that belong to the id space.
#include <gtest/gtest.h>

#include <cstring>

#include "ControllerCatalogue.h"
#include "Vexo.h"

TEST(ControllerCatalogue, NamesByIdAndLimits)
{
    struct Row { int id; const char* name; };
    const Row rows[] = {
        {0, "Osc 1 Shape"}, {32, "Osc Sync"}, {39, "Reserved"}, {41, "Reserved"}, {62, "Voice 1"},
        {69, "Voice 8"}, {105, "Reserved"}, {113, "mWheel"}, {127, "Mono Mode"}, {128, "ModSrc1"},
        {143, "ModSrc16"}, {144, "ModSrc1"}, {159, "ModSrc16"}, {175, "ModAmt16"}, {176, "ModAmt1"},
        {207, "ModDst16"}, {223, "ModDst16"}, {224, "ModVoc1"}, {255, "ModVoc16"}, {256, "Arp1"},
        {287, "Arp32"}, {288, "ArpFinger1"}, {319, "ArpFinger32"}, {320, "Arp Steps"}, {321, "Poly"},
        {323, "Effect order - slot 1"}, {328, "Effect order - slot 6"}, {338, "GraphEnv A Spin UpDown"},
        {347, "PresetUpDown"}, {348, "PresetUpDown"}, {356, "FX Select"}, {363, "FX Select"},
        {364, "FX Select"}, {377, "SFZ filename display"}, {385, "Advert Url"},
    };
    for (const auto& r : rows)
        EXPECT_STREQ(g_CtlInf[r.id].name, r.name) << r.id;
    for (int id = 0; id < kControllerCount; ++id)
    {
        EXPECT_LE(std::strlen(g_CtlInf[id].name), 35u) << id;
        EXPECT_GT(std::strlen(g_CtlInf[id].name), 0u) << id;
    }
}

TEST(ControllerCatalogue, StepCounts)
{
    int expected[kControllerCount];
    for (int& s : expected)
        s = 128;
    auto set = [&](int a, int b, int v) {
        for (int i = a; i <= b; ++i)
            expected[i] = v;
    };
    set(27, 27, 1); set(32, 32, 1); set(37, 38, 1); set(46, 47, 1); set(55, 56, 1); set(64, 69, 1);
    set(85, 95, 1); set(97, 111, 1); set(114, 124, 1); set(127, 127, 1); set(256, 320, 1);
    set(323, 337, 1); set(339, 339, 1); set(361, 362, 1);
    set(10, 10, 2); set(356, 360, 2); set(371, 371, 2); set(373, 373, 2);
    set(0, 0, 3); set(5, 5, 3); set(33, 33, 3); set(42, 42, 3); set(51, 51, 3);
    set(126, 126, 4); set(125, 125, 5); set(355, 355, 6);
    for (int id = 0; id < kControllerCount; ++id)
        EXPECT_EQ(g_CtlInf[id].stepCount, expected[id]) << id;
}

TEST(ControllerCatalogue, SourceAndDestinationTables)
{
    const int src[24] = {0, 1, 2, 3, 4, 5, 7, 6, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 23, 22};
    const int dst[32] = {0, 57, 58, 59, 60, 5, 26, 6, 92, 21, 22, 23, 24, 17, 31, 18,
                         19, 20, 94, 95, 34, 35, 36, 43, 44, 45, 1, 2, 86, 4, 88, 3};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(allsrc[i], src[i]) << i;
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(alldest[i], dst[i]) << i;
}

TEST(ControllerCatalogue, MmDestFromInvertsTheTable)
{
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(Vexo::mmDestFrom(alldest[c]), c) << c;
    EXPECT_EQ(Vexo::mmDestFrom(3), 31);
    EXPECT_EQ(Vexo::mmDestFrom(0), 0);
    // Every other code, negative or large, is 32.
    for (int code = -300; code <= 300; ++code)
    {
        bool inTable = false;
        for (int c = 0; c < 32; ++c)
            inTable = inTable || alldest[c] == code;
        if (!inTable)
        {
            EXPECT_EQ(Vexo::mmDestFrom(code), 32) << code;
        }
    }
}

TEST(ControllerCatalogue, Lengths)
{
    // Group g has base 512 / 2^g: dotted, straight, triplet.
    for (int k = 0; k < 27; ++k)
    {
        const double base = 512.0 / (double)(1 << (k / 3));
        const double expected = k % 3 == 0 ? 1.5 * base : k % 3 == 1 ? base : base * 2.0 / 3.0;
        EXPECT_DOUBLE_EQ(lengths[k], expected) << k;
    }
    EXPECT_EQ(lengths[0], 768.0);
    EXPECT_EQ(lengths[16], 16.0);       // a quarter note
    EXPECT_EQ(lengths[26], 4.0 / 3.0);
    EXPECT_EQ(lengths[2], 1024.0 / 3.0);
}
