/*
 * Keeps the one designed map in a global: DesignShippedMap must succeed before WriteShippedMap,
 * which saves whatever ShippedMap holds without checking it.
 */
#include "shipped_map.h"

#include <cstdio>

#include "maps/map_designer.h"
#include "picture.h"

MapFile ShippedMap;

bool DesignShippedMap() {
    char why[160];
    if (DesignMap(ShippedMapSeed, &ShippedMap, why, sizeof why)) return true;
    fprintf(stderr, "mediagen: %s\n", why);
    return false;
}

bool WriteShippedMap(const std::string& mediaDir) {
    std::string path = mediaDir + "/Game/map.dat";
    MakeFolders(path);
    return WriteMapFile(path.c_str(), ShippedMap);
}
