// The menu-bar commands on the pages and their view: undo and redo, killing
// the current page, jumping to the spare page, taking the brush's colours,
// and the magnifier button.  The history and drawing layers do the work;
// these ask the questions and redraw the screen and the bar.
#pragma once

// Button 30 left / right: one step back / forward in the main page's
// history, then palette upload, menu colours, picture and bar redrawn.
void Undo_command();
void Redo_command();
// Button 31: with a single page "You can't delete the last page."; else,
// after "Delete the current page?", the page is dropped and the next older
// one shown.  The button is released in every case.
void Kill_page();
// Button 24 left, and quit: exchanges the pages (with the file selector's
// memory of each) and shows the other one.
void Jump_to_spare_page();
// Special shortcut 39 and the brush effects window: after "Modify current
// palette ?" the spare palette's entries of the brush's colours go into the
// main palette, which is uploaded; picture and bar redrawn.
void Get_brush_colors();
void Get_brush_colors_shortcut();

// Left action of the magnifier button: with the magnifier on or
// OP_MAGNIFIER selected it releases the button; otherwise it saves the
// scroll, computes the layout and either switches on around the mouse at
// once (Fast_zoom, mouse above the menu bar, Ignore_fast_zoom_once clear) or
// selects OP_MAGNIFIER so that a click places the magnified area.
void Magnifier_button_press();
// Release action of the magnifier button: magnifier off when it is on,
// else back to Previous_operation when OP_MAGNIFIER is selected.
void Magnifier_button_release();
// Set by the zoom-factor window before pressing the button: the next press
// ignores Fast_zoom (and clears the flag).
extern bool Ignore_fast_zoom_once;
