// FXP patch files and FXB bank files.
#pragma once

#include "BankChunk.h"
#include "Vexo.h"

// Writes the bank (FXB) or the current patch (FXP) to a file, as Vexo::LoadSave's save
// modes do, but with the header values given: a writer that does not own the engine
// passes what it recorded itself. A failed write leaves the old file and the bank as
// they were, alerts and returns false.
bool saveBankFile(Vexo& engine, const char* path, bool patch, const ChunkHeaderValues& header);
