// Cost of a whole processBlock at 48 kHz in 512-frame blocks under a heavy patch: 40
// voices of a looped stereo sample through the 24 dB low-pass, LFO 1, 2 and 3 in the
// modulation matrix, and every insert effect on.
// "realtime_x" is seconds of audio per second of CPU; "core_percent" is the share of
// one core that playing in real time takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AlertRecorder.h"
#include "FxDelay.h"
#include "FxReverb.h"
#include "FxVintagePhaser.h"
#include "PluginProcessor.h"
#include "TempFolder.h"
#include "WavBuilder.h"

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kVoices = 40;
constexpr int kFirstKey = 40;
constexpr int kWarmUpBlocks = 200;   // about two seconds: the reverb and delay are full
constexpr double kPi = 3.141592653589793;

// One second of a stereo 16-bit sample at 44.1 kHz, a whole number of cycles per
// channel, looped over all of it; key centre 60.
void writeLoopedStereoInstrument(const TempFolder& folder)
{
    constexpr int frames = 44100;
    std::vector<int16_t> values(2 * frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = (double)i / frames;
        values[2 * i] = (int16_t)std::lround(12000.0 * std::sin(2.0 * kPi * 220.0 * t));
        values[2 * i + 1] = (int16_t)std::lround(12000.0 * std::sin(2.0 * kPi * 330.0 * t));
    }
    folder.write("pad.wav", wav::pcm16File(2, 44100, values));
    folder.write("pad.sfz", "<region> sample=pad.wav pitch_keycenter=60 loopmode=loop_continuous loopstart=0 "
                            "loopend=" + std::to_string(frames - 1) + "\n");
}

// Parameters set as the editor or a host sets them: by controller id, in the
// parameter's own units or by the name of a choice item.
struct Settings
{
    VelmoraAudioProcessor& p;
    bool ok = true;

    juce::RangedAudioParameter* find(int controller)
    {
        auto* param = p.parameters.getParameter(juce::String(controller));
        ok = ok && param != nullptr;
        return param;
    }
    void value(int controller, float plain)
    {
        if (auto* param = find(controller))
            param->setValueNotifyingHost(param->convertTo0to1(plain));
    }
    void on(int controller)
    {
        if (auto* param = find(controller))
            param->setValueNotifyingHost(1.0f);
    }
    void choice(int controller, const char* item)
    {
        auto* param = dynamic_cast<juce::AudioParameterChoice*>(find(controller));
        const int index = param != nullptr ? param->choices.indexOf(item) : -1;
        ok = ok && index >= 0;
        if (index >= 0)
            param->setValueNotifyingHost(param->convertTo0to1((float)index));
    }
    // Matrix slot 1..12: source, destination and amount in hundredths.
    void slot(int k, const char* source, const char* destination, int amount)
    {
        choice(127 + k, source);
        choice(191 + k, destination);
        value(159 + k, (float)amount);
    }
};

// False when a parameter or choice item is missing.
bool applyHeavyPatch(VelmoraAudioProcessor& p)
{
    Settings s{p};
    s.choice(321, "40");
    s.choice(126, "LP 24dB");
    s.value(28, 60.0f);    // cutoff
    s.value(29, 30.0f);    // resonance
    // Slot 1 keeps the patch's amplitude envelope on the volume.
    s.slot(2, "LFO 1", "Filter Cutoff", 30);
    s.slot(3, "LFO 2", "Pan", 40);
    s.slot(4, "LFO 3", "Pitch Fine", 20);

    s.on(119);
    s.choice(97, "LP+Crunch");
    s.value(99, 50.0f);    // drive
    s.value(100, 50.0f);   // amount
    s.on(120);
    s.choice(101, "Peaking");
    s.value(104, 6.0f);    // dB
    s.on(121);
    s.choice(106, "Hi Shelf");
    s.value(109, -4.0f);   // dB
    s.on(116);
    s.choice(79, "Chorus I");
    s.value(83, 50.0f);    // amount
    s.on(117);
    s.choice(85, "Ping-Pong");
    s.value(87, 40.0f);    // feedback
    s.value(88, 30.0f);    // amount
    s.on(118);
    s.choice(91, "Hall");
    s.value(93, 3.0f);     // decay, seconds
    s.value(94, 30.0f);    // amount
    return s.ok;
}

// Whether the engine runs what the benchmark claims to measure and plays something.
const char* checkHeavyPatch(const Vexo& e, const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample(c, i);
            if (!std::isfinite(x))
                return "the output is not finite";
            peak = std::max(peak, std::fabs(x));
        }
    if (peak < 1e-3f)
        return "the output is silent";
    if (e.regionCount != 1 || e.regions[0].channels != 2 || e.regions[0].loopOn == 0)
        return "the looped stereo instrument did not load";
    int active = 0;
    for (int v = 0; v < kVoices; ++v)
        active += e.voices[v].active != 0 && e.voices[v].sampleRegion != nullptr;
    if (active != kVoices)
        return "not all 40 voices are sounding";
    if (e.filterType != 5)
        return "the filter is not LP 24dB";
    for (int i = 0; i < 6; ++i)
        if (e.fxOn[i] == 0)
            return "an insert effect is off";
    if (e.reverb->type != FxReverb::kHall || e.delay->type != FxDelay::kPingPong
        || e.phaser->type != FxVintagePhaser::kChorus1)
        return "an effect type is not the one set";
    return nullptr;
}

void BM_ProcessBlock(benchmark::State& state)
{
    TempFolder folder;
    writeLoopedStereoInstrument(folder);
    AlertRecorder alerts;

    auto processor = std::make_unique<VelmoraAudioProcessor>();
    VelmoraAudioProcessor& p = *processor;
    Vexo& e = *p.engine;
    p.prepareToPlay(kRate, kBlock);

    preset& patch = e.presets[1];
    std::memset(patch.folder, 0, sizeof(patch.folder));
    std::memset(patch.fileName, 0, sizeof(patch.fileName));
    std::strncpy(patch.folder, (folder.path() + "/").c_str(), sizeof(patch.folder) - 1);
    std::strncpy(patch.fileName, "pad.sfz", sizeof(patch.fileName) - 1);
    p.setCurrentProgram(1);
    if (!applyHeavyPatch(p))
    {
        state.SkipWithError("a parameter or choice item was not found");
        return;
    }

    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int k = 0; k < kVoices; ++k)
        midi.addEvent(juce::MidiMessage::noteOn(1, kFirstKey + k, (juce::uint8)100), 0);
    p.processBlock(buffer, midi);
    for (int b = 0; b < kWarmUpBlocks; ++b)
        p.processBlock(buffer, midi);
    if (const char* fault = checkHeavyPatch(e, buffer))
    {
        state.SkipWithError(fault);
        return;
    }

    for (auto _ : state)
    {
        p.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }

    if (const char* fault = checkHeavyPatch(e, buffer))
        state.SkipWithError(fault);
    const double audioSeconds = (double)state.iterations() * kBlock / kRate;
    state.counters["realtime_x"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    // Inverted rate: CPU seconds per hundredth of a second of audio.
    state.counters["core_percent"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProcessBlock)->Unit(benchmark::kMicrosecond);
} // namespace
