// The creatures' shared body-part sprites, made once per world before any
// creature is built; every fin points at the member sprites.
#pragma once

class CSprite;

extern CSprite* cellSprite;
extern CSprite* deadCellSprite;
extern CSprite* memberSprite;
extern CSprite* deadMemberSprite;
extern CSprite* legSprite;
extern CSprite* deadLegSprite;
extern CSprite* finSprite;
extern CSprite* deadFinSprite;
extern CSprite* springSprite;
extern CSprite* deadSpringSprite;

// Phase of the wiggle of held creatures; never reset.
extern float heldPhase;

void LoadCreatureSprites();
void ReleaseCreatureSprites();
