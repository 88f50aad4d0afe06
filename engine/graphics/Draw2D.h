// The 2D drawing mode: screen-unit transforms (x right, y up, ±0.5 at the
// back buffer's edges) and the render states sprites and text need, with the
// previous states put back when the mode is left. The mode does not nest.
#pragma once

#include "platform/d3d8.h"

extern UINT screenWidth;  // back-buffer size seen by the last BeginDraw2D
extern UINT screenHeight;
extern D3DMATRIX screenScaleMatrix; // diag(screenWidth, screenHeight, 1, 1)
extern D3DMATRIX currentWorld;      // the last world transform given to the device

void BeginDraw2D();
void EndDraw2D();
void SetScreenSize(UINT width, UINT height);
// Converts a matrix in screen units to pixels and sets it as the world transform.
void SetWorldTransform(const D3DMATRIX& matrix);
