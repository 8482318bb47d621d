// Turning the text of one SFZ region into a region record.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LoadScope.h"
#include "Vexo.h"
#include "WavReader.h"

namespace
{
// A region's text runs from 'begin' to 'end'; nothing is read beyond it.
struct Span
{
    const char* begin;
    const char* end;

    bool startsWith(const char* at, const char* word) const
    {
        const std::size_t length = std::strlen(word);
        return std::size_t(end - at) >= length && std::memcmp(at, word, length) == 0;
    }
};

constexpr int kMaxValueLength = 100;
constexpr int kSampleNameField = 128;   // characters looked at after "sample="
constexpr int kExtensionSearch = 124;   // positions where the extension dot may stand
constexpr double kMinVolumeDb = -144.0;
constexpr double kMaxVolumeDb = 48.0;

bool isIntegerChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }
bool isRealChar(char c) { return isIntegerChar(c) || c == '.' || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isPrintableNonBlank(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x21 && byte <= 0x7f;
}

// The value's leading characters that the opcode accepts, at most 100.
std::string takeValue(const Span& span, const char* at, bool (*accepts)(char))
{
    std::string value;
    while (at < span.end && value.size() < std::size_t(kMaxValueLength) && accepts(*at))
        value += *at++;
    return value;
}

// atoi as the C library computes it on LP64, where an out-of-range number saturates
// as a long before it is narrowed, without the undefined behaviour of atoi itself.
int32_t toInt(const std::string& text)
{
    return static_cast<int32_t>(static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10)));
}

double toReal(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// A key is a number, or a note name: letter, optional '#', two characters of octave.
uint8_t readKey(const Span& span, const char* at)
{
    if (at >= span.end || static_cast<signed char>(*at) < 'A')
        return static_cast<uint8_t>(toInt(takeValue(span, at, isIntegerChar)));

    static const int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};   // A..G
    const char letter = static_cast<char>(*at & ~0x20);
    int key = (letter >= 'A' && letter <= 'G') ? kSemitones[letter - 'A'] : 0;
    ++at;
    if (at < span.end && *at == '#')
    {
        ++key;
        ++at;
    }
    const std::string octave(at, std::min<std::ptrdiff_t>(2, span.end - at));
    key += 12 * toInt(octave) + 12;
    return static_cast<uint8_t>(key);
}

void addPitch(region& r, int64_t amount)
{
    const int64_t sum = int64_t(r.pitchOffset) + amount;
    r.pitchOffset = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

enum class Opcode
{
    LoVel,
    HiVel,
    LoKey,
    HiKey,
    KeyCenter,
    Transpose,
    Tune,
    Volume,
    Pan,
    Sample,
    LoopStart,
    LoopEnd,
    LoopMode,
};

struct OpcodeName
{
    const char* text;
    Opcode opcode;
};

// Order of matching at each position of the first pass.
const OpcodeName kFirstPass[] = {
    {"lovel=", Opcode::LoVel},        {"hivel=", Opcode::HiVel},
    {"lokey=", Opcode::LoKey},        {"hikey=", Opcode::HiKey},
    {"pitch_keycenter=", Opcode::KeyCenter},
    {"transpose=", Opcode::Transpose}, {"tune=", Opcode::Tune},
    {"volume=", Opcode::Volume},      {"pan=", Opcode::Pan},
    {"sample=", Opcode::Sample},
};

// Loop opcodes run in a second pass so they override the sample file's loop.
const OpcodeName kSecondPass[] = {
    {"loopstart=", Opcode::LoopStart},
    {"loopend=", Opcode::LoopEnd},
    {"loopmode=", Opcode::LoopMode},
};

// The sample name ends three characters after the extension dot: the first '.' that is
// not part of "..", "./" or ".\". Empty when there is no complete name.
std::string sampleName(const Span& span, const char* at)
{
    const std::ptrdiff_t available = std::min<std::ptrdiff_t>(kSampleNameField, span.end - at);
    for (std::ptrdiff_t i = 0; i < std::min<std::ptrdiff_t>(kExtensionSearch, available); ++i)
    {
        if (at[i] != '.')
            continue;
        if (i + 1 >= available || at[i + 1] == '.' || at[i + 1] == '/' || at[i + 1] == '\\')
            continue;
        if (i + 4 > available)
            return {};
        const std::string name(at, std::size_t(i + 4));
        return name.find('\0') == std::string::npos ? name : std::string();
    }
    return {};
}

bool hasWavExtension(const std::string& name)
{
    const std::size_t n = name.size();
    return (name[n - 3] & ~0x20) == 'W' && (name[n - 2] & ~0x20) == 'A' &&
           (name[n - 1] & ~0x20) == 'V';
}

void loadSample(const Span& span, const char* at, const char* folder, region& r, vexo::LoadScope& load)
{
    // A later "sample=" replaces whatever an earlier one set. The earlier array belongs
    // to the load, which frees it at its end when no region holds it.
    r.samples = nullptr;
    r.frames = 0;

    const std::string name = sampleName(span, at);
    if (name.empty() || !hasWavExtension(name))
        return;
    std::string path = std::string(folder, strnlen(folder, sizeof(Vexo::instrumentFolder))) + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    const vexo::WavContents* contents = load.samples().find(path);
    if (contents == nullptr)
    {
        load.report().missingFile(path);
        return;
    }
    vexo::applyWav(*contents, r);
}

void apply(Opcode opcode, const Span& span, const char* at, const char* folder, region& r,
           vexo::LoadScope& load)
{
    switch (opcode)
    {
    case Opcode::LoVel:
        r.loVel = static_cast<uint8_t>(toInt(takeValue(span, at, isIntegerChar)));
        break;
    case Opcode::HiVel:
        r.hiVel = static_cast<uint8_t>(toInt(takeValue(span, at, isIntegerChar)));
        break;
    case Opcode::LoKey:
        r.loKey = readKey(span, at);
        break;
    case Opcode::HiKey:
        r.hiKey = readKey(span, at);
        break;
    case Opcode::KeyCenter:
        r.keyCenter = readKey(span, at);
        break;
    case Opcode::Transpose:
        addPitch(r, int64_t(toInt(takeValue(span, at, isIntegerChar))) * 128);
        break;
    case Opcode::Tune:
        // Cents; the division truncates toward zero.
        addPitch(r, int64_t(toInt(takeValue(span, at, isIntegerChar))) * 128 / 100);
        break;
    case Opcode::Volume:
    {
        const double db = std::clamp(toReal(takeValue(span, at, isRealChar)), kMinVolumeDb, kMaxVolumeDb);
        r.gain = static_cast<float>(std::pow(10.0, db * 0.05));
        break;
    }
    case Opcode::Pan:
    {
        const double pan = toReal(takeValue(span, at, isRealChar));
        r.pan = static_cast<float>(std::clamp(pan, -double(FLT_MAX), double(FLT_MAX)));
        break;
    }
    case Opcode::Sample:
        loadSample(span, at, folder, r, load);
        break;
    case Opcode::LoopStart:
        r.loopStart = toInt(takeValue(span, at, isDigit));
        break;
    case Opcode::LoopEnd:
        r.loopEnd = double(toInt(takeValue(span, at, isDigit))) + 1.0;
        break;
    case Opcode::LoopMode:
        if (takeValue(span, at, isPrintableNonBlank) == "loop_continuous")
            r.loopOn = 1;
        break;
    }
}

template <std::size_t N>
void runPass(const OpcodeName (&names)[N], const Span& span, const char* folder, region& r,
             vexo::LoadScope& load)
{
    for (const char* at = span.begin; at < span.end; ++at)
        for (const OpcodeName& name : names)
            if (span.startsWith(at, name.text))
                apply(name.opcode, span, at + std::strlen(name.text), folder, r, load);
}

bool heldByAny(const region* records, int count, const float* samples)
{
    for (int i = 0; i < count; ++i)
        if (records[i].samples == samples)
            return true;
    return false;
}

// The renderer reads up to the loop end and one frame beyond: a loop must lie inside
// the sample and hold at least one frame, otherwise the region plays once.
void checkLoop(region& r)
{
    if (r.loopOn == 0)
        return;
    const bool inside = r.samples != nullptr && r.frames > 0 && r.loopStart >= 0 &&
                        r.loopStart < r.frames && r.loopEnd <= r.frames &&
                        r.loopEnd - r.loopStart >= 1.0;
    if (!inside)
        r.loopOn = 0;
}
} // namespace

void Vexo::ExtractRegion(char* text, int length)
{
    if (regions == nullptr)
        return;
    const int index = regionCount++;
    region& r = regions[index];
    // A record filled before keeps no array that an earlier record shares.
    if (r.samples != nullptr && !heldByAny(regions, index, r.samples))
        delete[] r.samples;
    r = region{};
    vexo::LoadScope load(*this);
    if (text != nullptr && length > 0)
    {
        const Span span{text, text + length};
        runPass(kFirstPass, span, instrumentFolder, r, load);
        runPass(kSecondPass, span, instrumentFolder, r, load);
    }
    checkLoop(r);
}
