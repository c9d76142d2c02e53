// The picture view: the normal view alone or beside the magnified view,
// the mapping between screen and picture coordinates, the draw limits every
// plotting routine clips to, scrolling, zoom and the full redraw.
//
// The view of the page being edited lives in plain globals (Scroll_x,
// Magnifier_on, ...), read and written directly everywhere.  View_state is
// the same set as a record, used only to park the other page's view
// (Spare_view) and to swap it in with Store_view / Load_view.
#pragma once
#include "core/state.h"

// ---------------------------------------------------------------- zoom
enum { ZOOM_FACTOR_COUNT = 12, ZOOM_MULTIPLE_COUNT = 512 };
extern const int Zoom_factor_table[ZOOM_FACTOR_COUNT];  // 2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20
// Zoom_multiples[i][k] = k x Zoom_factor_table[i]; built by Build_zoom_multiples.
extern int Zoom_multiples[ZOOM_FACTOR_COUNT][ZOOM_MULTIPLE_COUNT];
extern const int* Current_zoom_multiples;  // the row of Zoom_factor
// Fills the multiples table and points Current_zoom_multiples at the row of
// Zoom_factor (start-up; harmless to repeat).
void Build_zoom_multiples();
// Index of Zoom_factor in Zoom_factor_table, -1 if it is not a table value.
int Zoom_index();

// ---------------------------------------------------------------- the current view
extern int Scroll_x, Scroll_y;  // picture point at the normal view's top-left
extern bool Magnifier_on;
extern int Zoom_factor;                             // one of Zoom_factor_table, 4 at start
extern float Magnifier_ratio;                       // 0.3 at start
extern int Split_x;                                 // width of the normal view; separator starts here
extern int Magnifier_x;                             // first screen column of the magnified view
extern int Magnifier_width, Magnifier_height;       // magnified area, picture pixels
extern int Magnifier_offset_x, Magnifier_offset_y;  // its top-left picture pixel
extern int Saved_scroll_x, Saved_scroll_y;          // normal scroll kept while the magnifier is on

// The draw limits, picture coordinates, recomputed by Compute_limits.
extern int Limit_top, Limit_bottom, Limit_left, Limit_right;
extern int Limit_visible_bottom, Limit_visible_right;
extern int Zoom_limit_top, Zoom_limit_bottom, Zoom_limit_left, Zoom_limit_right;
extern int Zoom_limit_visible_bottom, Zoom_limit_visible_right;

// The picture point lies inside the normal view's visible limits.
inline bool In_normal_view(int x, int y) {
  return x >= Limit_left && x <= Limit_visible_right && y >= Limit_top && y <= Limit_visible_bottom;
}
// The picture point lies inside the magnified view (with the magnifier on).
inline bool In_magnified_view(int x, int y) {
  return Magnifier_on && x >= Zoom_limit_left && x <= Zoom_limit_visible_right && y >= Zoom_limit_top &&
         y <= Zoom_limit_visible_bottom;
}
// Shown in either view: where the screen-only plotters and the previews work.
inline bool Shown_in_a_view(int x, int y) { return In_normal_view(x, y) || In_magnified_view(x, y); }

// A page's view as a record (the current one is the globals above).
struct View_state {
  int Scroll_x, Scroll_y;
  bool Magnifier_on;
  int Zoom_factor;
  float Magnifier_ratio;
  int Split_x, Magnifier_x;
  int Magnifier_width, Magnifier_height;
  int Magnifier_offset_x, Magnifier_offset_y;
  int Saved_scroll_x, Saved_scroll_y;
};
extern View_state Spare_view;  // the spare page's view, swapped in by the page jump

// The start-up view: scroll and offsets 0, magnifier off, zoom 4, ratio 0.3.
void Default_view(View_state* view);
// Copies the current globals into a record / a record into the globals.
// Load_view also picks the matching Display_picture_pixel variant and the
// zoom multiples row; the caller recomputes layout and limits.
void Store_view(View_state* view);
void Load_view(const View_state* view);
// Exchanges the current view with Spare_view, then recomputes the layout
// for the incoming zoom factor and the limits.  The caller redraws.
void Swap_spare_view();

// ---------------------------------------------------------------- routines
// Layout steps for the current Magnifier_ratio, Zoom_factor and screen size
// (computed even with the magnifier off); then keeps Magnifier_offset_x
// inside the picture when the magnifier is on.
void Compute_magnifier_layout();
// Scrolls the normal view so that it is centred on the magnified area,
// kept inside the picture.
void Center_view_on_magnifier();
// Recomputes the twelve draw limits from the view and Main_page's size.
void Compute_limits();
// Paintbrush_x, Paintbrush_y = picture point under Mouse_x, Mouse_y (either
// view), snapped to the grid when the grid is on.
void Screen_to_picture();
// Picture point under screen point (x, y), before grid snapping.
void Screen_point_to_picture(int x, int y, int* px, int* py);
// Redraws both views, the separator and (with Draw_limits) the picture
// limits.  Does not hide the cursor: callers do.
void Redraw_picture();
// Draws the 6-column bevelled separator at Split_x .. Magnifier_x - 1.
void Draw_separator();
// Dotted right and bottom picture edges, through Display_picture_pixel.
void Draw_picture_limits();
// Moves the normal view (magnifier off) / the magnified area (magnifier on),
// kept inside the picture; redraws when it moved.  Hides the cursor itself.
void Scroll_view(int dx, int dy);
void Scroll_magnifier(int dx, int dy);
// Zoom_factor = Zoom_factor_table[index], keeping the magnified area's
// centre; recomputes layout, limits and Paintbrush_x/y.  The caller redraws.
void Set_zoom(int index);
// "Zoom in" (+1) / "Zoom out" (-1); nothing beyond the table's ends.
void Zoom_step(int d);
// Switches the magnifier on, centred on screen point (x, y) of the normal
// view, and redraws.  The caller hides the cursor.
void Magnifier_on_at(int x, int y);
// Switches it off, restoring the saved normal scroll, and redraws.  The
// caller hides the cursor.
void Magnifier_off();
// Interactive separator move while a mouse button is held (runs its own
// Poll_input loop); ends with the new layout redrawn.
void Drag_separator();
// After a change of Main_page's size: magnifier off, scroll 0, 0, layout and
// limits recomputed, normal display hook, Paintbrush_x/y recomputed.
void Reset_view();
// What every Set_video_mode does, even for the same mode: normal display
// hook, scroll 0, 0, layout for the current zoom with the offset kept inside
// the picture, limits and Paintbrush_x/y recomputed.
void View_after_mode_change();

// ---------------------------------------------------------------- display hook variants
// Normal view only: colour c at screen (x - Scroll_x, y - Scroll_y) when the
// point lies in the normal view.
void Display_picture_pixel_normal(int x, int y, byte c);
// Normal view and, inside the magnified area, the zoomed cell.
void Display_picture_pixel_magnifier(int x, int y, byte c);
// Sets Display_picture_pixel to the variant matching Magnifier_on (with
// the overlays below when any is on).
void Select_display_hook();

// ---------------------------------------------------------------- overlays
// What the views draw over the picture for the drawing aids.  The drawing
// layer fills it in (it owns the aids); the views only show it.
struct View_overlay_record {
  // Symmetry guides in doubled picture coordinates: a vertical guide at
  // x = Axis_x2 / 2 (between two columns when odd), a horizontal one at
  // y = Axis_y2 / 2; a small cross at the centre of turned copies.  -1 none.
  int Axis_x2, Axis_y2;
  int Centre_x2, Centre_y2;
  // The magnifier's pixel grid from this zoom factor up, 0 never; a
  // stronger line every Strong_step picture pixels from Strong_offset
  // (step 0: none).
  int Grid_zoom;
  int Strong_step_x, Strong_step_y, Strong_offset_x, Strong_offset_y;
  // Wrap-around: where the normal view is larger than the picture it shows
  // the picture repeated, dimmed (every other screen pixel in colour 0).
  bool Repeat;
};
extern View_overlay_record View_overlay;
// Any overlay is on.
bool Overlay_on();
// The normal view shows a repeat of the picture at picture point (x, y),
// which lies beyond the picture's right or bottom edge.
bool In_repeat(int x, int y);
// Shows the repeat at (x, y) again as the view shows it (undoing a preview).
void Show_repeat_of(int x, int y);
// The pixel grid shows at the current zoom (magnifier on).
bool Pixel_grid_shown();
// Draws every overlay over both views (Redraw_picture ends with it).
void Draw_overlays();
// Pixels drawn on a repeated picture show on its repeats once this runs
// (the main loop calls it at the end of every turn); true when it drew.
// The caller hides the cursor.
bool Draw_stale_repeats();
// Whether pixels drawn wait to show on the repeats (Draw_stale_repeats).
bool Repeats_waiting();
// The display hook variant with the overlays: the plain variant, then what
// the overlays put over that pixel in both views (and its repeats).
void Display_picture_pixel_overlay(int x, int y, byte c);
