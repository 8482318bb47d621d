#include "BlockModulation.h"

#include <cmath>
#include <cstdint>

#include "ControllerCatalogue.h"
#include "ControllerValues.h"
#include "DspMath.h"
#include "Truncate.h"
#include "Vexo.h"

using vexo::lfoRateHz;
using vexo::truncateInto;

namespace
{
namespace src = ctl::src;
namespace dest = ctl::dest;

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
        case src::kWheel: return e.modWheelSmoothed;
        case src::kBend: return e.pitchBend;
        case src::kAftertouch: return e.aftertouch;
        case src::kRandom: return first.randomValue;
        case src::kConst: return 1.0;
        case src::kArpVel: return e.arpCurrentVel;
        case src::kFoot: return e.footPedal;
        case src::kExpression: return e.expression;
        case src::kLfo1:
        case src::kLfo2:
        case src::kLfo3:
        {
            const int lfo = source - src::kLfo1;
            return e.lfoTables[lfo][first.lfoPhase[lfo] >> 21];
        }
        case src::kAmpEnv: return first.ampLevel;
        case src::kFilterEnv: return first.filterEnvLevel;
        case src::kModEnv: return first.modEnvLevel;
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
            e.lfoRateHz[n] = lfoRateHz(e.lfoRateRaw[n], true, e.tempo);
}

void runBlockRateModulation(Vexo& e)
{
    double x = e.lfoRateRaw[1];
    const int top = truncateInto(e.highestModSlot, 0, 23);
    for (int j = top; j >= 0; --j)
    {
        if (e.modSource[j] == src::kNone)
            continue;
        const double s = sourceValue(e, e.modSource[j]);
        const double a = e.modAmount[j];
        switch (e.modDest[j])
        {
            case dest::kLfo2Rate:
                x = x + a * s;
                break;
            case dest::kLfo2Phase:
                if (e.noteOnInBlock)
                    e.globLfo.phase = low32(a * s * vexo::kPhaseCycle);
                break;
            case dest::kWheelCurve:
                setCurve(e.curveOverride[0], a * s);
                break;
            case dest::kVelocityCurve:
                setCurve(e.curveOverride[1], a * s);
                break;
            default:
                break;
        }
    }

    // The modulated rate stays within the controller's range, as the voices' LFO 2 does.
    const float rate = !(x > 0.0) ? 0.0f : (x < 1.0 ? (float)x : 1.0f);
    const float hz = lfoRateHz(rate, e.lfoSync[1] != 0, e.tempo);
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
