#include "world/actors.h"

ActorBinGrid ActorBins;

void CreateActor(int, float, float, float) {}
void RemoveActor(int, int, int) {}
void RebinActors() {}
