// A program change or instrument load holding the engine: message thread only, one at
// a time. While it is held, blocks stay silent, parameter changes reach the engine at
// once, and alerts wait until it is let go.
#pragma once

class VelmoraAudioProcessor;

class ProgramHandOver
{
public:
    // Waits for the block in progress, then applies the changes still queued for the
    // engine. When another program change or load is under way already (a call from
    // inside it, or from inside a push of the current program's values), does nothing
    // and holds() is false.
    explicit ProgramHandOver(VelmoraAudioProcessor& processor);
    // Lets the blocks go on, then shows the alerts raised meanwhile and runs a program
    // change that was asked for meanwhile.
    ~ProgramHandOver();

    bool holds() const { return held; }

    ProgramHandOver(const ProgramHandOver&) = delete;
    ProgramHandOver& operator=(const ProgramHandOver&) = delete;

private:
    VelmoraAudioProcessor& p;
    bool held = false;
};
