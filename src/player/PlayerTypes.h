#pragma once
// Makes the player-data types (the catalogue and its entries) known to the type registry.
void RegisterPlayerTypes();
