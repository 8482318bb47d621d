// Constant definitions behind the plug-in's 180 parameters.
#pragma once

#include <cstdint>

// One row of the definition table. The maximum also chooses the kind of parameter:
// exactly 1 gives an on/off switch, below 10 a choice (items from choiceLists),
// 10 or more a float over min..max.
struct paramDef
{
    float min;
    float max;
    float defaultValue;   // in the parameter's own units
    int32_t controller;   // engine controller driven by the parameter (also its ID)
    const char* name;
    const char* unit;     // appended to the value text of float parameters
};

constexpr int kParamDefCount = 80;
extern const paramDef paramDefs[kParamDefCount];

// Item lists of the choice parameters, "|"-separated, by controller id.
struct choiceList
{
    int32_t controller;
    const char* items;
};

constexpr int kChoiceListCount = 17;
extern const choiceList choiceLists[kChoiceListCount];

// Items of every modulation-source parameter; item i is the engine's source choice i.
constexpr int kModSourceCount = 24;
extern const char* const modSourceNames[kModSourceCount];

// Names of the modulation destinations, in the order of the engine's alldest table.
struct destName
{
    int32_t code;
    char name[32];
};

constexpr int kModDestCount = 32;
extern const destName alldestnames[kModDestCount];

// Layout of the generated families that follow the 80 table rows.
constexpr int kModSlotParams = 12;        // matrix slots 1..12 have parameters
constexpr int kArpStepParams = 32;
constexpr int kParameterCount = kParamDefCount + 3 * kModSlotParams + 2 * kArpStepParams;
static_assert(kParameterCount == 180, "the plug-in exposes 180 parameters");
