#include "sim/weapon.h"

ShotTraceList ShotTraces;

void FireWeapon(bool) {}
