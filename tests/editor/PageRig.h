// A processor with its editor for the page tests, the editor's look fields set as its
// layout sets them for a margin m, and the page sizes the window's layout gives.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginEditor.h"
#include "PluginProcessor.h"

namespace pages
{
// Runs the message loop until the condition holds or the time is up; says which.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// Lets every queued asynchronous notification run.
inline void pump(int ms = 40)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

inline juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> position,
                                   juce::Point<float> downPosition, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                            downPosition, now, 1, dragged);
}

// Presses at one point of the component, drags to another and, if asked, releases there.
inline void drag(juce::Component& target, juce::Point<float> from, juce::Point<float> to, bool release)
{
    target.mouseDown(mouseEvent(target, from, from, false));
    target.mouseDrag(mouseEvent(target, to, from, true));
    if (release)
        target.mouseUp(mouseEvent(target, to, from, true));
}

struct Rig
{
    std::unique_ptr<VelmoraAudioProcessor> processor = std::make_unique<VelmoraAudioProcessor>();
    std::unique_ptr<VelmoraAudioProcessorEditor> editor;

    Rig()
    {
        editor = std::make_unique<VelmoraAudioProcessorEditor>(*processor);
        pump();   // the editor's own start-up notifications
    }

    ~Rig()
    {
        editor.reset();
        pump(10);
    }

    // Sets the editor's margin and look fields as its layout does for margin m, then
    // lays the page out at w x h.
    void layOut(juce::Component& page, int w, int h, int m) { layOut(page, {0, 0, w, h}, m); }

    void layOut(juce::Component& page, juce::Rectangle<int> bounds, int m)
    {
        editor->margin = m;
        editor->lookAndFeel1.fontHeight = m;
        for (VelmoraLookAndFeel2* look : {static_cast<VelmoraLookAndFeel2*>(&editor->lookAndFeel2),
                                          static_cast<VelmoraLookAndFeel2*>(&editor->lookAndFeel3),
                                          static_cast<VelmoraLookAndFeel2*>(&editor->lookAndFeel4)})
        {
            look->labelFontHeight = (float)m;
            look->smallFontHeight = (float)((11 * m) / 13);
        }
        page.setBounds(bounds);
        page.resized();
    }

    juce::RangedAudioParameter& parameter(int controllerId)
    {
        return *processor->parameters.getParameter(juce::String(controllerId));
    }

    // A parameter's own value (a choice parameter's index).
    float value(int controllerId)
    {
        return processor->parameters.getRawParameterValue(juce::String(controllerId))->load();
    }

    void setValue(int controllerId, float ownValue)
    {
        auto& p = parameter(controllerId);
        p.setValueNotifyingHost(p.convertTo0to1(ownValue));
    }
};

// The editor's window layout worked out for a window size: the scaled units and the
// sizes it gives the pages.
struct WindowLayout
{
    int margin;
    juce::Rectangle<int> mainPage;       // the main and matrix pages
    juce::Rectangle<int> sequencerPage;
    juce::Rectangle<int> keyboardPage;
};

inline WindowLayout windowLayout(int W, int H)
{
    const auto unit = [W](int k) { return (int)((float)(k * W) / 840.0f + 0.5f); };
    const int m = unit(13), u71 = unit(71), u90 = unit(90), u120 = unit(120), u244 = unit(244);
    const int u4 = unit(4), u20 = unit(20);

    // The centre frame between the left column and the right column.
    const int left = -2 + u244 + 4;
    const int gap = (W - u244) - left;
    const int top = u120 + u71;
    const int bottom = u120 + u71 + 3 * u90;
    const juce::Rectangle<int> frame(left + gap / 30, top + gap / 15, std::max(0, gap - 2 * (gap / 30)),
                                     std::max(0, bottom - top - 2 * (gap / 15)));

    const int pw = std::max(0, frame.getWidth() - 2 * (frame.getWidth() / 10));
    const int px = frame.getX() + frame.getWidth() / 10;
    const int hr = std::max(0, frame.getHeight() - (13 * m) / 20);
    const int rowH = std::min((3 * m) / 2, hr);
    const int g = std::min(u4, hr - rowH);
    const int py = frame.getY() + rowH + g;
    const int ph = hr - rowH - g;
    const int side = frame.getWidth() / 11;

    const int by = bottom + u20;
    return {m,
            {px, py, pw, ph},
            {px - side, py, std::max(0, pw + 2 * side), std::max(0, ph)},
            {0, by, W, std::max(0, H - by)}};
}
} // namespace pages
