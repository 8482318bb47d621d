// Importing a REX, RX2 or RCY loop as slice regions.
#include "Vexo.h"

void Vexo::ImportRex(std::FILE* file)
{
    if (file != nullptr)
        std::fclose(file);
}
