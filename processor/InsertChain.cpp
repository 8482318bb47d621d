#include "InsertChain.h"

#include "Vexo.h"

void runInsertChain(Vexo&, float**, int) {}
