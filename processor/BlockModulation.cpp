#include "BlockModulation.h"

#include <cmath>
#include <cstdint>

#include "ControllerCatalogue.h"
#include "Truncate.h"
#include "Vexo.h"

using vexo::truncateInto;

namespace
{
enum Destination
{
    kLfo2Rate = 35,
    kLfo2Phase = 44,
    kWheelCurve = 94,
    kVelocityCurve = 95,
};

// Rate in Hz of a synced LFO whose rate controller stands at 'raw'.
float syncedRate(float raw, float tempo)
{
    const int k = truncateInto(raw * 26.001f, 0, 26);
    return (float)(1.0 / (lengths[k] * 3.75 / (double)tempo));
}

// The low 32 bits of x truncated toward zero, negative values included (a phase offset
// of -1/4 cycle is 3/4 of a cycle). Values no phase can come from give 0.
uint32_t low32(double x)
{
    if (!(x > -9.0e18 && x < 9.0e18))
        return 0;
    return (uint32_t)(int64_t)x;
}

// Block-level value of a matrix source (by source id). Per-voice and per-frame sources
// count 0; values of voice slot 0 are taken as they stand.
double sourceValue(const Vexo& e, int source)
{
    const voice& first = e.voices[0];
    switch (source)
    {
        case 3: return e.modWheelSmoothed;
        case 4: return e.pitchBend;
        case 5: return e.aftertouch;
        case 6: return first.randomValue;
        case 7: return 1.0;
        case 9: return e.arpCurrentVel;
        case 11: return e.footPedal;
        case 12: return e.expression;
        case 13:
        case 14:
        case 15:
        {
            const int lfo = source - 13;
            return e.lfoTables[lfo][first.lfoPhase[lfo] >> 21];
        }
        case 22: return first.ampLevel;
        case 23: return first.filterEnvLevel;
        case 25: return first.modEnvLevel;
        default: return 0.0;
    }
}

void setCurve(curveEntry& entry, double amountTimesSource)
{
    double c = amountTimesSource * 0.5 + 0.5;
    c = c < 0.01 ? 0.01 : (c > 0.99 ? 0.99 : c);
    entry.values[0] = c;
    entry.values[1] = (1.0 - c) / c;
    entry.values[2] = c / (1.0 - c);
    entry.on = 1;
}
} // namespace

void refreshSyncedLfoRates(Vexo& e)
{
    for (int n = 0; n < 3; ++n)
        if (e.lfoSync[n])
            e.lfoRateHz[n] = syncedRate(e.lfoRateRaw[n], e.tempo);
}

void runBlockRateModulation(Vexo& e)
{
    double x = e.lfoRateRaw[1];
    const int top = truncateInto(e.highestModSlot, 0, 23);
    for (int j = top; j >= 0; --j)
    {
        if (e.modSource[j] == 0)
            continue;
        const double s = sourceValue(e, e.modSource[j]);
        const double a = e.modAmount[j];
        switch (e.modDest[j])
        {
            case kLfo2Rate:
                x = x + a * s;
                break;
            case kLfo2Phase:
                if (e.noteOnInBlock)
                    e.globLfo.phase = low32(a * s * 4294967296.0);
                break;
            case kWheelCurve:
                setCurve(e.curveOverride[0], a * s);
                break;
            case kVelocityCurve:
                setCurve(e.curveOverride[1], a * s);
                break;
            default:
                break;
        }
    }

    // The modulated rate stays within the controller's range, as the voices' LFO 2 does.
    const float rate = !(x > 0.0) ? 0.0f : (x < 1.0 ? (float)x : 1.0f);
    const float hz = e.lfoSync[1] ? syncedRate(rate, e.tempo) : std::exp(rate * 6.9077554f) * 0.1f;
    e.lfoRateHz[1] = hz;

    e.globLfo.increment = low32(hz * e.phasePerHz);
    e.globLfo.depth = 0.0f;
    e.globLfo.table = e.lfoTables[1];
    e.noteOnInBlock = 0;
}

void advanceGlobalLfo(Vexo& e, int n)
{
    e.globLfo.phase += e.globLfo.increment * (uint32_t)n;
}
