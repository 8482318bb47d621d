// Fixed settings of the editor window: its design size and limits, radio groups, the
// refresh period and the colours of the frame.
#pragma once

#include <cstdint>

namespace editorstyle
{
// Every length is designed for this size and scaled with the window's width.
constexpr int kDesignWidth = 840;
constexpr int kDesignHeight = 610;
constexpr int kMinWidth = 420;
constexpr int kMinHeight = 305;
constexpr int kMaxWidth = 1680;
constexpr int kMaxHeight = 1220;
// Kept as a single-precision quotient.
constexpr float kAspectRatio = (float)kDesignWidth / (float)kDesignHeight;

// Radio groups of the fixed switches; the LFO shapes take groups 1, 2 and 3.
constexpr int kKeyboardEffectsGroup = 123;
constexpr int kPageGroup = 456;
constexpr int kFirstShapeGroup = 1;

// The poll of flags, wheels and the sequencer step.
constexpr int kRefreshPeriodMs = 50;

// Rotary range of the generated knobs: 1.16 pi to 2.84 pi.
constexpr float kKnobStartAngle = 3.6442475f;
constexpr float kKnobEndAngle = 8.922123f;

// Colours, ARGB.
constexpr uint32_t kBackground = 0xff2a2a2a;
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kEdgeLight = 0xff444444;
constexpr uint32_t kSwitchText = 0xff999999;
constexpr uint32_t kListArrow = 0xff607890;
constexpr uint32_t kSectionTop = 0xff2e2e2e;
constexpr uint32_t kSectionMiddle = 0xff2a2a2a;
constexpr uint32_t kSectionBottom = 0xff262626;
constexpr uint32_t kLeftEdgeTop = 0xff565656;
constexpr uint32_t kLeftEdgeMiddle = 0xff444444;
constexpr uint32_t kLeftEdgeBottom = 0xff3c3c3c;
constexpr uint32_t kBevelTop = 0xffa1a1a1;
constexpr uint32_t kBevelMiddle = 0xffd6d6d6;
constexpr uint32_t kBevelBottom = 0xff7b7b7b;
constexpr uint32_t kBevelOutline = 0x66ffffff;
constexpr uint32_t kPageOutline = 0x4cffffff;
constexpr uint32_t kScreenBlue = 0xff95badf;
// The plate's shade and its two-tone outline.
constexpr uint32_t kPlateShadeTop = 0x99000000;
constexpr uint32_t kPlateShadeNear = 0x55000000;
constexpr uint32_t kPlateShadeEnd = 0x00000000;
constexpr uint32_t kPlateEdgeDark = 0x55000000;
constexpr uint32_t kPlateEdgeLight = 0x22ffffff;
// The 8 x 8 texture of the plate: rows top to bottom, left half then right half.
constexpr uint32_t kTextureRows[4][2] = {
    {0xff414141, 0xff2c2c2c},
    {0xff373737, 0xff262626},
    {0xff2c2c2c, 0xff414141},
    {0xff262626, 0xff373737},
};
} // namespace editorstyle
