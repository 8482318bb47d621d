// Choosing and starting a voice slot for a note-on.
#include "Vexo.h"

void Vexo::AllocVoice(char, char, int, float) {}
