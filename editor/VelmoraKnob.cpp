#include "VelmoraKnob.h"

Animator::Animator() = default;
Animator::~Animator() = default;
void Animator::timerCallback() {}

velmoraKnob::velmoraKnob() = default;
velmoraKnob::~velmoraKnob() = default;
