// The 180 parameters: identity, kind, range, default and items of each one, their
// value texts, and the controller each one drives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "ControllerCatalogue.h"
#include "FxDelay.h"

#include "ParameterLayout.h"
#include "PluginProcessor.h"

namespace
{
// Written out from the layout description, independently of the processor's table.
struct Expected
{
    // Controller ID of the parameter, compared with its parameter ID string and with paramToCtl.
    int id;
    const char* name;
    char kind;        // 'c' choice, 'b' on/off, 'f' float
    // min and max are read only for float rows; def becomes a 0..1 default through (def - min) /
    // (max - min), held in 0..1.
    float min, max, def;
    // Choice items separated by '|', or null where the row's items are checked after the loop or
    // not at all.
    const char* items;
};

const char* const kShapes = "N|L|S|~";
const char* const kEqTypes = "Peaking|Lo Shelf|Hi Shelf";
const char* const kDelayRates = "1/1*|1/1|1/1T|2/2|2/2T|1/2|1/2T|1/4|1/4T|1/8|1/8T|1/16|1/16T|1/32|1/32T|1/64|1/64T";

// One row for each of the first 80 parameters in index order; row i is compared with parameter i,
// and the value-text test uses the same index as its paramDefs row.
const Expected kRows[80] = {
    {33, "LFO1 Shape", 'c', 0, 0, 0, kShapes},
    {34, "LFO1 Rate", 'f', 0, 100, 50, nullptr},
    {35, "LFO1 Skew", 'f', 0, 100, 50, nullptr},
    {36, "LFO1 Fade-In", 'f', 0, 10, 0, nullptr},
    {37, "LFO1 Sync", 'b', 0, 0, 0, nullptr},
    {42, "LFO2 Shape", 'c', 0, 0, 0, kShapes},
    {43, "LFO2 Rate", 'f', 0.1f, 100, 50, nullptr},
    {44, "LFO2 Skew", 'f', 0, 100, 50, nullptr},
    {45, "LFO2 Fade-In", 'f', 0, 10, 0, nullptr},
    {46, "LFO2 Sync", 'b', 0, 0, 0, nullptr},
    {51, "LFO3 Shape", 'c', 0, 0, 0, kShapes},
    {52, "LFO3 Rate", 'f', 0.1f, 100, 50, nullptr},
    {53, "LFO3 Skew", 'f', 0, 100, 50, nullptr},
    {54, "LFO3 Fade-In", 'f', 0, 10, 0, nullptr},
    {55, "LFO3 Sync", 'b', 0, 0, 0, nullptr},
    {126, "Filter Type", 'c', 0, 0, 0, "Off|Lowpass|Bandpass|Band Reject|Highpass|LP 24dB"},
    {28, "Filter Cutoff", 'f', 0, 100, 71.5f, nullptr},
    {29, "Filter Reso", 'f', 0, 100, 0, nullptr},
    {30, "Filter Env", 'f', 0, 100, 99, nullptr},
    {31, "Filter Ktrack", 'f', 0, 100, 80, nullptr},
    {127, "Output Mono", 'b', 0, 0, 0, nullptr},
    {115, "Output Arp", 'b', 0, 0, 0, nullptr},
    {78, "Glide", 'f', 0, 100, 99, nullptr},
    {74, "Volume", 'f', 0, 100, 80, nullptr},
    {57, "MOD Attack", 'f', 0, 100, 0, nullptr},
    {58, "MOD Decay", 'f', 0, 100, 80, nullptr},
    {59, "MOD Sustain", 'f', 0, 100, 0, nullptr},
    {60, "MOD Release", 'f', 0, 100, 20, nullptr},
    {22, "Filter Attack", 'f', 0, 100, 0, nullptr},
    {23, "Filter Decay", 'f', 0, 100, 80, nullptr},
    {24, "Filter Sustain", 'f', 0, 100, 0, nullptr},
    {25, "Filter Release", 'f', 0, 100, 20, nullptr},
    {18, "Amp Attack", 'f', 0, 100, 0, nullptr},
    {19, "Amp Decay", 'f', 0, 100, 80, nullptr},
    {20, "Amp Sustain", 'f', 0, 100, 0, nullptr},
    {21, "Amp Release", 'f', 0, 100, 20, nullptr},
    {119, "Dist On", 'b', 0, 0, 0, nullptr},
    {97, "Dist Type", 'c', 0, 0, 0, "LP+Crunch|HP+Crunch|LP+Toxic|HP+Toxic|LP+Valve|HP+Valve|LP Only|HP Only|LP+Clip"},
    {98, "Dist Color", 'f', 100, 20000, 80, nullptr},
    {99, "Dist Drive", 'f', 0, 100, 0, nullptr},
    {100, "Dist Amount", 'f', 0, 100, 20, nullptr},
    {120, "EQ1 On", 'b', 0, 0, 0, nullptr},
    {101, "EQ1 Type", 'c', 0, 0, 0, kEqTypes},
    {102, "EQ1 Freq", 'f', 0.1f, 10, 80, nullptr},
    {103, "EQ1 Q", 'f', 10, 999, 0, nullptr},
    {104, "EQ1 Gain", 'f', -20, 20, 0, nullptr},
    {121, "eq2 On", 'b', 0, 0, 0, nullptr},
    {106, "eq2 Type", 'c', 0, 0, 0, kEqTypes},
    {107, "eq2 Freq", 'f', 10, 9999, 80, nullptr},
    {108, "eq2 Q", 'f', 0, 100, 0, nullptr},
    {109, "eq2 Gain", 'f', -20, 20, 0, nullptr},
    {116, "Phaser On", 'b', 0, 0, 0, nullptr},
    {79, "Phaser Type", 'c', 0, 0, 0, "4-Stage-Ph|6-Stage-Ph|8-Stage-Ph|Flanger+|Flanger-|Chorus I|Chorus II"},
    {80, "Phaser Rate", 'f', 0.05f, 20, 0, nullptr},
    {81, "Phaser Freq", 'f', 0, 100, 80, nullptr},
    {82, "Phaser F-back", 'f', 0, 100, 0, nullptr},
    {84, "Phaser Depth", 'f', 0, 100, 20, nullptr},
    {83, "Phaser Amount", 'f', 0, 100, 20, nullptr},
    {117, "Delay On", 'b', 0, 0, 0, nullptr},
    {85, "Delay Type", 'c', 0, 0, 0, "Simpler|Ping-Pong|PP 75%|PP 50%|PP 25%|PP 10%|Multitap|Diffuse"},
    {86, "Delay Color", 'f', -64, 64, 80, nullptr},
    {87, "Delay F-back", 'f', 0, 100, 0, nullptr},
    {89, "Delay L-Rate", 'c', 0, 0, 0, kDelayRates},
    {90, "Delay R-Rate", 'c', 0, 0, 0, kDelayRates},
    {88, "Delay Amount", 'f', 0, 100, 20, nullptr},
    {118, "Reverb On", 'b', 0, 0, 0, nullptr},
    {91, "Reverb Type", 'c', 0, 0, 0, "Diffuse-1|Diffuse-2|Room|Hall|Cathedral"},
    {95, "Reverb Pre-delay", 'f', 0, 100, 80, nullptr},
    {92, "Reverb Damp", 'f', 0, 100, 0, nullptr},
    {93, "Reverb Decay", 'f', 0.5f, 10, 20, nullptr},
    {96, "Reverb Lo-cut", 'f', 10, 1000, 20, nullptr},
    {94, "Reverb Amount", 'f', 0, 100, 20, nullptr},
    {114, "Arp Sync", 'c', 0, 0, 0, "Sync: Off|Sync: On"},
    {71, "Arp Rate", 'c', 0, 0, 0,
     "Rate: 1/2*|Rate: 1/2|Rate: 1/2T|Rate: 1/4*|Rate: 1/4|Rate: 1/4T|Rate: 1/8*|Rate: 1/8|Rate: 1/8T|"
     "Rate: 1/16*|Rate: 1/16|Rate: 1/16T|Rate: 1/32*|Rate: 1/32|Rate: 1/32T|Rate: 1/64*|Rate: 1/64|"
     "Rate: 1/64T|Rate: 1/128*|Rate: 1/128|Rate: 1/128T"},
    {72, "Arp Length", 'f', -100, 100, 0, nullptr},
    {73, "Arp Swing", 'f', -100, 100, 0, nullptr},
    {320, "Arp Steps", 'f', 1, 32, 0, nullptr},
    {125, "Arp Mode", 'c', 0, 0, 0,
     "Mode: Chord|Mode: Duophonic|Mode: Modulation|Mode: One Shot|Mode: Simple|Mode: Dynamic"},
    {321, "Polyphony", 'c', 0, 0, 0, nullptr},   // 8..40, checked below
    {322, "Preset", 'c', 0, 0, 0, nullptr},      // 1..128, checked below
};

// Source names in item order, compared item by item with each Src choice.
const char* const kSources[24] = {"---", "Velocity", "Note #", "MWheel", "PWheel", "ATouch", "Const", "Random",
                                   "Arp Note", "Arp Vel", "Foot", "Expr", "LFO 1", "LFO 2", "LFO 3", "LFO1*MW",
                                   "LFO2*MW", "LFO3*MW", "LFO1*AT", "LFO2*AT", "LFO3*AT", "Mod Env",
                                   "Filter Env", "Amp Env"};
// Destination names in item order, compared item by item with each Dst choice.
const char* const kDestinations[32] = {
    "---", "Mod Attack", "Mod Decay", "Mod Sustain", "Mod Relase", "Filter Cutoff", "Filter Reso", "Filter Env",
    "Filter KeyTrk", "Filter Attack", "Filter Decay", "Filter Sustain", "Filter Release", "Amp Attack",
    "Amp Hold", "Amp Decay", "Amp Sustain", "Amp Release", "MWheel Curve", "Velocity Curve", "LFO 1 Rate",
    "LFO 2 Rate", "LFO 3 Rate", "LFO 1 Phase", "LFO 2 Phase", "LFO 3 Phase", "Pitch Semi", "Pitch Fine",
    "FX Dry/Wet", "Pan", "Level (dB)", "Volume"};

// Decimal texts from..to inclusive, the expected items of the numeric choices: 8..40 gives 33
// items.
juce::StringArray numbers(int from, int to)
{
    juce::StringArray items;
    for (int i = from; i <= to; ++i)
        items.add(juce::String(i));
    return items;
}

// Splits on '|' with no quote characters, so every item is taken literally.
juce::StringArray split(const char* text)
{
    return juce::StringArray::fromTokens(text, "|", "");
}

// Copies the first count names into a StringArray to compare with a choice's items.
juce::StringArray fromArray(const char* const* names, int count)
{
    juce::StringArray items;
    for (int i = 0; i < count; ++i)
        items.add(names[i]);
    return items;
}

// gtest builds a new fixture for each test, so each test gets a fresh processor and values set in
// one never reach another.
class ParameterLayout : public ::testing::Test
{
protected:
    std::unique_ptr<VelmoraAudioProcessor> p = std::make_unique<VelmoraAudioProcessor>();

    // Parameters in the order the processor registered them; index is that position, not the
    // controller ID.
    juce::AudioProcessorParameter* at(int index) { return p->getParameters()[index]; }

    // The index must match three ways: paramToCtl[index] gives the controller, getParameterIndex
    // gives the index back, and looking up the ID string in parameters returns the same object.
    void expectIdentity(int index, int id, const juce::String& name)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(at(index));
        ASSERT_NE(withId, nullptr) << index;
        EXPECT_EQ(withId->getParameterID(), juce::String(id)) << index;
        EXPECT_EQ(withId->getVersionHint(), 0) << index;
        // Allowing up to 100 characters keeps the full name, so truncation cannot hide a mismatch.
        EXPECT_EQ(withId->getName(100), name) << index;
        EXPECT_TRUE(withId->isAutomatable()) << index;
        EXPECT_FALSE(withId->isMetaParameter()) << index;
        EXPECT_EQ(withId->getCategory(), juce::AudioProcessorParameter::genericParameter) << index;
        EXPECT_EQ(p->paramToCtl[index], id) << index;
        EXPECT_EQ(withId->getParameterIndex(), index);
        EXPECT_EQ(p->parameters.getParameter(juce::String(id)), at(index)) << index;
    }

    void expectChoice(int index, const juce::StringArray& items, int defaultItem)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*>(at(index));
        ASSERT_NE(choice, nullptr) << index;
        EXPECT_EQ(choice->choices, items) << index;
        // The normalised default converted back to an item index must equal defaultItem; every
        // caller here passes 0, the first item.
        EXPECT_EQ(choice->convertFrom0to1(at(index)->getDefaultValue()), (float)defaultItem) << index;
    }

    void expectInt(int index, int min, int max)
    {
        auto* param = dynamic_cast<juce::AudioParameterInt*>(at(index));
        ASSERT_NE(param, nullptr) << index;
        EXPECT_EQ(param->getRange().getStart(), min) << index;
        EXPECT_EQ(param->getRange().getEnd(), max) << index;
        // The default must be 0 in plain units: the middle of -100..100 for amounts, the bottom of
        // 0..128 and 0..129 for steps.
        EXPECT_EQ(param->convertFrom0to1(at(index)->getDefaultValue()), 0.0f) << index;
    }
};
} // namespace

TEST_F(ParameterLayout, TableRowsComeFirstWithTheirKindRangeDefaultAndItems)
{
    // 180 = 80 table rows + 12 × 3 matrix parameters + 32 × 2 step parameters.
    ASSERT_EQ(p->getParameters().size(), 180);
    for (int i = 0; i < 80; ++i)
    {
        const Expected& row = kRows[i];
        expectIdentity(i, row.id, row.name);
        switch (row.kind)
        {
            case 'b':
            {
                auto* sw = dynamic_cast<juce::AudioParameterBool*>(at(i));
                ASSERT_NE(sw, nullptr) << i;
                EXPECT_EQ(at(i)->getDefaultValue(), 0.0f) << i;
                break;
            }
            case 'c':
                // Rows 78 and 79 carry no items here; their numeric lists are checked after the
                // loop.
                if (row.items != nullptr)
                    expectChoice(i, split(row.items), 0);
                break;
            case 'f':
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*>(at(i));
                ASSERT_NE(f, nullptr) << i;
                EXPECT_EQ(f->range.start, row.min) << i;
                EXPECT_EQ(f->range.end, row.max) << i;
                EXPECT_EQ(f->range.interval, 0.0f) << i;
                EXPECT_EQ(f->range.skew, 1.0f) << i;
                EXPECT_FALSE(f->range.symmetricSkew) << i;
                // Defaults outside the range are clamped: EQ1 Freq's 80 on 0.1..10 gives 1 and
                // Dist Color's 80 on 100..20000 gives 0, while Filter Cutoff's 71.5 on 0..100
                // gives 0.715.
                const float expectedDefault = juce::jlimit(0.0f, 1.0f, (row.def - row.min) / (row.max - row.min));
                EXPECT_FLOAT_EQ(at(i)->getDefaultValue(), expectedDefault) << i;
                EXPECT_EQ(f->getLabel(), juce::String()) << i;
                break;
            }
            default:
                // A kind letter other than c, b or f means the table row itself is bad.
                FAIL() << i;
        }
    }
    expectChoice(78, numbers(8, 40), 0);
    expectChoice(79, numbers(1, 128), 0);
}

TEST_F(ParameterLayout, GeneratedFamiliesFollowInOrder)
{
    for (int k = 1; k <= 12; ++k)
    {
        // Matrix parameters come in triples from index 80: slot k has Src at 80 + 3(k - 1), then
        // Dst, then Amt, so slot 12 ends at 115; their IDs are 128..139, 192..203 and 160..171.
        const int base = 80 + 3 * (k - 1);
        expectIdentity(base, 127 + k, "Src " + juce::String(k));
        expectChoice(base, fromArray(kSources, 24), 0);
        expectIdentity(base + 1, 191 + k, "Dst " + juce::String(k));
        expectChoice(base + 1, fromArray(kDestinations, 32), 0);
        expectIdentity(base + 2, 159 + k, "Amt " + juce::String(k));
        expectInt(base + 2, -100, 100);
    }
    for (int k = 1; k <= 32; ++k)
    {
        // Step parameters fill indices 116..147 (Key, IDs 256..287) and 148..179 (Vel, IDs
        // 288..319), the last 64 of the 180.
        expectIdentity(115 + k, 255 + k, "Key " + juce::String(k));
        expectInt(115 + k, 0, 128);
        expectIdentity(147 + k, 287 + k, "Vel " + juce::String(k));
        expectInt(147 + k, 0, 129);
    }
}

TEST_F(ParameterLayout, ControllerMapIsOneToOneAndEmptyBeyondTheParameters)
{
    std::set<int> controllers;
    for (int i = 0; i < 180; ++i)
        controllers.insert(p->paramToCtl[i]);
    // 180 distinct values in a set means no two parameters drive the same controller.
    EXPECT_EQ(controllers.size(), 180u);
    // Entries 180..1023 of paramToCtl must hold 0 because no parameter sits there.
    for (int i = 180; i < 1024; ++i)
        EXPECT_EQ(p->paramToCtl[i], 0) << i;

    // Controllers without a parameter are not found by their ID.
    for (int id : {0, 17, 26, 27, 32, 70, 113, 140, 151, 172, 204, 323, 336})
        EXPECT_EQ(p->parameters.getParameter(juce::String(id)), nullptr) << id;
}

TEST_F(ParameterLayout, ValueTexts)
{
    // Row numbers are parameter indices in kRows order: 3 is LFO1 Fade-In, 23 Volume, 76 Arp
    // Steps.
    auto textOf = [](int row, float value) { return paramValueToText(paramDefs[row])(value, 0); };
    EXPECT_EQ(textOf(3, 2.26f), "2.3s");       // LFO1 Fade-In
    EXPECT_EQ(textOf(45, -3.24f), "-3.2dB");   // EQ1 Gain
    EXPECT_EQ(textOf(75, -63.7f), "-64");      // Arp Swing
    // Halves round upwards: -2.5 gives -2, just as 79.5 gives 80.
    EXPECT_EQ(textOf(75, -2.5f), "-2");
    EXPECT_EQ(textOf(23, 79.5f), "80%");       // Volume
    EXPECT_EQ(textOf(60, 12.4f), "12");        // Delay Color
    EXPECT_EQ(textOf(76, 16.0f), "16.0");      // Arp Steps
    EXPECT_EQ(textOf(23, 0.49999997f), "0%");  // just below a half stays down
    EXPECT_EQ(textOf(69, 0.05f), "0.1s");      // Reverb Decay (narrow)
    EXPECT_EQ(textOf(44, 10.0f), "10");        // EQ1 Q (wide, no unit)

    // The parameters use it for their value text; the maximum length is ignored.
    auto* fadeIn = p->parameters.getParameter("36");
    EXPECT_EQ(fadeIn->getText(fadeIn->convertTo0to1(2.26f), 2), "2.3s");
    auto* steps = p->parameters.getParameter("320");
    EXPECT_EQ(steps->getText(steps->convertTo0to1(16.0f), 0), "16.0");
    auto* volume = p->parameters.getParameter("74");
    // Volume's default of 80 on 0..100 reads back as 80%.
    EXPECT_EQ(volume->getText(volume->getDefaultValue(), 0), "80%");
}

TEST_F(ParameterLayout, EveryChoiceItemReachesTheEngineAsItsShareOfTheList)
{
    for (int i = 0; i < 180; ++i)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*>(at(i));
        // Preset, controller 322, is skipped here and in the next test, so neither checks what it
        // does to the engine.
        if (choice == nullptr || p->paramToCtl[i] == 322)
            continue;
        const int count = choice->choices.size();
        for (int item = 0; item < count; ++item)
        {
            *choice = item;
            // Item i of n reaches the engine as i / (n - 1): with 24 sources, item 6 arrives as
            // 6/23, and the last item as 1.
            EXPECT_EQ(p->engine->controllers[p->paramToCtl[i]], (float)item / (float)(count - 1))
                << i << " item " << item;
        }
    }
}

TEST_F(ParameterLayout, ProcessorListensToEveryParameter)
{
    // A change of any parameter reaches the engine's controller of the same ID.
    for (int i = 0; i < 180; ++i)
    {
        const int controller = p->paramToCtl[i];
        if (controller == 322)
            continue;
        // A sentinel outside the normalised range, so a controller that was never written cannot
        // pass.
        p->engine->controllers[controller] = -1.0f;
        at(i)->setValueNotifyingHost(1.0f);
        // The top of every parameter's range must arrive as the normalised 1, not as its plain
        // value.
        EXPECT_EQ(p->engine->controllers[controller], 1.0f) << i;
    }
}

TEST_F(ParameterLayout, ChoiceItemsLandOnTheEngineValuesTheyName)
{
    Vexo& e = *p->engine;
    auto choiceFor = [&](int controller) {
        auto* c = dynamic_cast<juce::AudioParameterChoice*>(p->parameters.getParameter(juce::String(controller)));
        EXPECT_NE(c, nullptr) << controller;
        return c;
    };

    for (int k = 1; k <= 12; ++k)
    {
        auto* source = choiceFor(127 + k);
        for (int item = 0; item < 24; ++item)
        {
            *source = item;
            // The engine holds allsrc[item], the matrix's own source ID, rather than the item
            // index.
            EXPECT_EQ(e.modSource[k - 1], allsrc[item]) << "slot " << k << " item " << item;
        }
        auto* dest = choiceFor(191 + k);
        for (int item = 0; item < 32; ++item)
        {
            *dest = item;
            EXPECT_EQ(e.modDest[k - 1], (uint8_t)alldest[item]) << "slot " << k << " item " << item;
        }
    }

    // The delay type choice: item k is type k, except the last, "Diffuse", which the
    // delay reads as 8 (7 only arises from stored values).
    auto* delayType = choiceFor(85);
    for (int item = 0; item < 8; ++item)
    {
        *delayType = item;
        EXPECT_EQ(e.delay->type, item == 7 ? 8 : item) << item;
    }

    auto* polyphony = choiceFor(321);
    for (int item = 0; item < 33; ++item)
    {
        *polyphony = item;
        // 33 items cover 8..40 voices, so item i sets polyphony 8 + i.
        EXPECT_EQ(e.polyphony, 8 + item);
    }

    // Lists whose item index is the engine's value.
    struct Case
    {
        int controller;
        std::function<int()> engineValue;
    };
    const Case cases[] = {
        {33, [&] { return (int)e.lfoShape[0]; }},  {42, [&] { return (int)e.lfoShape[1]; }},
        {51, [&] { return (int)e.lfoShape[2]; }},  {126, [&] { return (int)e.filterType; }},
        {97, [&] { return e.distType; }},          {101, [&] { return (int)e.eqType[0]; }},
        {106, [&] { return (int)e.eqType[1]; }},   {114, [&] { return (int)e.arpSync; }},
        {125, [&] { return e.arpMode; }},
    };
    for (const Case& c : cases)
    {
        auto* choice = choiceFor(c.controller);
        for (int item = 0; item < choice->choices.size(); ++item)
        {
            *choice = item;
            // For these lists the normalised i / (n - 1) must come back in the engine as exactly
            // i.
            EXPECT_EQ(c.engineValue(), item) << c.controller << " item " << item;
        }
    }
}

TEST_F(ParameterLayout, IntegerParametersArriveAsWholeSteps)
{
    Vexo& e = *p->engine;
    for (int k = 1; k <= 12; ++k)
    {
        auto* amount = dynamic_cast<juce::AudioParameterInt*>(p->parameters.getParameter(juce::String(159 + k)));
        ASSERT_NE(amount, nullptr);
        for (int a = -100; a <= 100; ++a)
        {
            *amount = a;
            // Amounts arrive as hundredths: -100..100 becomes -1..1, e.g. 37 → 0.37.
            EXPECT_EQ(e.modAmount[k - 1], a * 0.01) << k << " " << a;
        }
    }
    auto* key = dynamic_cast<juce::AudioParameterInt*>(p->parameters.getParameter("256"));
    auto* vel = dynamic_cast<juce::AudioParameterInt*>(p->parameters.getParameter("319"));
    *key = 13;
    // Key 1 (ID 256) at 13 arrives as 13/128; Vel 32 (ID 319) at its top value 129 arrives as
    // exactly 1.
    EXPECT_EQ(e.arpStepKeys[0], 13.0f / 128.0f);
    *vel = 129;
    EXPECT_EQ(e.arpStepVels[31], 1.0f);
}
