// Cost of painting the whole editor (every control included) into a software image at
// the design size and at the largest size: again and again as a window repaints it, and
// the first time after a resize, when no kept picture fits. Also the editor's own frame
// (copied from its kept picture, and drawn anew), and one refresh tick with no flag raised.
// The idle tick's "changes" counter counts the change messages of the displays the tick
// may move (wheels, comment, patch list) and the step markers switched: it stays 0, so
// an idle tick repaints nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "PluginEditor.h"
#include "PluginProcessor.h"

struct EditorTestAccess
{
    static void tick(VelmoraAudioProcessorEditor& editor) { editor.timerCallback(); }
    static void drawFrame(VelmoraAudioProcessorEditor& editor, juce::Graphics& g) { editor.paintFrame(g); }
};

namespace
{
struct EditorBenchRig
{
    std::unique_ptr<VelmoraAudioProcessor> processor = std::make_unique<VelmoraAudioProcessor>();
    std::unique_ptr<VelmoraAudioProcessorEditor> editor{
        static_cast<VelmoraAudioProcessorEditor*>(processor->createEditor())};

    EditorBenchRig()
    {
        // Take the first patch push, as the first tick after opening does.
        EditorTestAccess::tick(*editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
};

// Sizes an editor to the benchmark's width (at the 840:610 ratio) and, each iteration,
// lets paintOnce paint it into one software image.
template <typename PaintOnce>
void paintAtWidth(benchmark::State& state, PaintOnce&& paintOnce)
{
    EditorBenchRig rig;
    auto& editor = *rig.editor;
    const int width = (int)state.range(0);
    editor.setSize(width, width * 610 / 840);
    juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        paintOnce(editor, g);
        benchmark::DoNotOptimize(image.getPixelAt(width / 2, 10));
    }
    state.SetLabel(std::to_string(editor.getWidth()) + "x" + std::to_string(editor.getHeight()));
}

void BM_EditorPaint(benchmark::State& state)
{
    paintAtWidth(state, [](VelmoraAudioProcessorEditor& e, juce::Graphics& g) { e.paintEntireComponent(g, false); });
}
BENCHMARK(BM_EditorPaint)->Arg(840)->Arg(1680)->Unit(benchmark::kMillisecond);

// Every kept picture forgotten, as after a resize (the layout itself not counted).
void forgetPictures(juce::Component& c)
{
    c.repaint();
    for (auto* child : c.getChildren())
        forgetPictures(*child);
}

void BM_EditorFirstPaint(benchmark::State& state)
{
    paintAtWidth(state, [](VelmoraAudioProcessorEditor& e, juce::Graphics& g) {
        e.framePicture.forget();
        forgetPictures(e);
        e.paintEntireComponent(g, false);
    });
}
BENCHMARK(BM_EditorFirstPaint)->Arg(840)->Arg(1680)->Unit(benchmark::kMillisecond);

// The editor's own frame without its controls: copied from the kept picture, and drawn anew.
void BM_EditorFrameOnly(benchmark::State& state)
{
    paintAtWidth(state, [](VelmoraAudioProcessorEditor& e, juce::Graphics& g) { e.paint(g); });
}
BENCHMARK(BM_EditorFrameOnly)->Arg(840)->Arg(1680)->Unit(benchmark::kMillisecond);

void BM_EditorFrameDraw(benchmark::State& state)
{
    paintAtWidth(state, [](VelmoraAudioProcessorEditor& e, juce::Graphics& g) { EditorTestAccess::drawFrame(e, g); });
}
BENCHMARK(BM_EditorFrameDraw)->Arg(840)->Arg(1680)->Unit(benchmark::kMillisecond);

struct ChangeCounter : juce::Slider::Listener, juce::ComboBox::Listener, juce::TextEditor::Listener
{
    int changes = 0;
    void sliderValueChanged(juce::Slider*) override { ++changes; }
    void comboBoxChanged(juce::ComboBox*) override { ++changes; }
    void textEditorTextChanged(juce::TextEditor&) override { ++changes; }
};

void BM_EditorIdleTick(benchmark::State& state)
{
    EditorBenchRig rig;
    auto& e = *rig.editor;
    ChangeCounter counter;
    e.keyboardPanel.bender.addListener(&counter);
    e.keyboardPanel.wheel.addListener(&counter);
    e.mainPanel.patchList.addListener(&counter);
    e.mainPanel.commentsEditor.addListener(&counter);
    const int marker = e.arpPanel.markerStep;
    for (auto _ : state)
        EditorTestAccess::tick(e);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    int markerChanges = e.arpPanel.markerStep != marker ? 1 : 0;
    for (size_t i = 0; i < e.arpPanel.stepMarkers.size(); ++i)
        if (e.arpPanel.stepMarkers[i].isVisible() != ((int)i == marker))
            ++markerChanges;
    state.counters["changes"] = counter.changes + markerChanges;
    e.keyboardPanel.bender.removeListener(&counter);
    e.keyboardPanel.wheel.removeListener(&counter);
    e.mainPanel.patchList.removeListener(&counter);
    e.mainPanel.commentsEditor.removeListener(&counter);
}
BENCHMARK(BM_EditorIdleTick);
} // namespace
