// The zombie pass: walking, contact damage, respawning, spacing and death.
#pragma once

// Moves every zombie for this frame and removes the dead.
void UpdateZombies();
