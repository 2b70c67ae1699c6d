// The one palette every picture of the game is painted from.
#pragma once
#include "picture.h"

// Fields.
inline constexpr Colour GrassDark = {58, 82, 44};
inline constexpr Colour GrassLight = {104, 132, 66};
inline constexpr Colour GrassBlade = {46, 68, 36};
inline constexpr Colour GrassTip = {128, 152, 82};
inline constexpr Colour DirtDark = {96, 76, 54};
inline constexpr Colour DirtLight = {140, 114, 80};
inline constexpr Colour Stone = {150, 144, 132};
// SpareStone lays a smaller Stone disc up and to the left over this one, leaving the dark rim
// widest at the lower right.
inline constexpr Colour StoneDark = {92, 88, 82};
inline constexpr Colour RubbleDark = {86, 80, 72};
inline constexpr Colour RubbleLight = {126, 118, 104};
// Buildings.
inline constexpr Colour PlankDark = {96, 68, 44};
inline constexpr Colour PlankLight = {134, 98, 64};
inline constexpr Colour PlankSeam = {58, 40, 28};
inline constexpr Colour Plaster = {168, 160, 146};
// Water and banks.
inline constexpr Colour WaterDeep = {30, 66, 92};
inline constexpr Colour WaterShallow = {58, 112, 128};
inline constexpr Colour WaterGlint = {108, 160, 172};
inline constexpr Colour Foam = {178, 206, 204};
inline constexpr Colour Bank = {104, 92, 62};
inline constexpr Colour DeckLight = {150, 116, 76};
inline constexpr Colour DeckDark = {78, 56, 36};
// Walls, as the game draws them.
inline constexpr Colour WallFace = {100, 100, 100};
inline constexpr Colour WallEdge = {75, 75, 75};
// Bodies and marks.
inline constexpr Colour Outline = {22, 20, 22};
inline constexpr Colour Skin = {214, 170, 130};
// PlayerPicture also scales this by 1.4 for the highlight on the head, so changing it moves both
// tones.
inline constexpr Colour Hair = {74, 50, 32};
inline constexpr Colour Jacket = {50, 92, 124};
// Blended at half strength over Jacket on the shoulders, giving about {64, 109, 141}, but used at
// full strength for the left arm.
inline constexpr Colour JacketLight = {78, 126, 158};
inline constexpr Colour Gun = {44, 46, 52};
inline constexpr Colour GunLight = {92, 96, 104};
// Body colours must differ from KeyCyan, since DrawTurnedSprite skips pixels of exactly that
// colour and would leave holes.
inline constexpr Colour ZombieSkin = {120, 150, 96};
inline constexpr Colour ZombieSkinDark = {82, 108, 66};
// Shoulders and torn sleeves share this tone, so the sleeves read as one garment over the rimmed
// arms.
inline constexpr Colour Rags = {96, 72, 86};
inline constexpr Colour RagsDark = {66, 48, 60};
inline constexpr Colour Blood = {136, 22, 20};
// BloodPicture paints this first as the core, then Blood on top, and returns to it for the outer
// drops; the contrast between the two keeps the blots visible.
inline constexpr Colour BloodDark = {84, 10, 12};
// Menus and panels.
inline constexpr Colour PanelDark = {22, 24, 28};
inline constexpr Colour PanelMid = {40, 44, 50};
inline constexpr Colour PanelLight = {66, 72, 80};
inline constexpr Colour Accent = {214, 150, 58};
inline constexpr Colour AccentLight = {246, 196, 104};
inline constexpr Colour Cream = {238, 228, 206};
inline constexpr Colour Ink = {14, 12, 12};
