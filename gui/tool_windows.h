// The windows that set the tools: the paintbrush menu, the zoom factors, the
// gradation menu, the spray settings and the brush effects.
#pragma once
#include "core/state.h"

// The 48 preset paintbrushes and "Cancel": a preset becomes the paintbrush
// (kept for later while a picking tool shows its point).  Releases menu
// button 0.
void Paintbrush_menu();

// The twelve zoom factors and "Cancel"; the current factor cannot be chosen.
// A factor becomes Zoom_factor; with the magnifier off and its operation not
// selected, the magnifier button is then pressed so that a click places the
// magnified area.  Cancel releases the button in that case.
void Zoom_window();

// Edits the 16 gradation presets (range, mix, direction, method) with a
// preview bar; OK keeps the edits, Cancel puts back the presets and the
// selected number.  Releases menu button 14.
void Gradation_window();

// Size, delay, mono flow, init value, mode and the per-colour flows of the
// spray; Cancel puts every setting back.  Afterwards the spray tool is
// selected (menu button 5 run with a left click) when it is not the current
// operation.
void Spray_window();

// The brush transforms, the attachment points and the brush files.  The
// window closes at the first button, releases menu button 18, then runs the
// transform.
void Brush_effects_window();

// ---------------------------------------------------------------- details
// The spray window's typed fields, in gadget order.
enum Spray_field { SPRAY_FIELD_SIZE, SPRAY_FIELD_DELAY, SPRAY_FIELD_MONO_FLOW, SPRAY_FIELD_INIT, SPRAY_FIELD_COUNT };
// A typed value brought within what its field allows (size 1..256, delay
// 0..10, mono flow 1..99, init 0..49).
int Spray_field_limit(int field, int value);

// Level 0..2 (dark to light) of icon pixel (column, row) of the gradation
// method button: an 11 x 10 ramp of three steps, sharp for BASIC, with one
// checkered column per step for DITHERED and three of growing density for
// EXTRA_DITHERED.
int Method_icon_level(int method, int column, int row);
