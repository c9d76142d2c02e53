// The shape routines: rectangle, circle and ellipse outlines and fills, the
// scan-line polygon fill, the vertex list of filled polygons and polyforms,
// and the operations that draw them (empty and filled rectangles, circles,
// ellipses, polygons and polyforms).
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/state.h"
#include "drawing/line.h"

// ---------------------------------------------------------------- rectangles
// Outline stamped with the paintbrush: the top row left to right, then each
// row strictly between at the left and then at the right column, then the
// bottom row left to right (a one-row rectangle stamps its row twice).
void Draw_rectangle(int x1, int y1, int x2, int y2, byte c);
// Every pixel of the rectangle through Draw_pixel, row by row, clipped to
// the draw limits.
void Fill_rectangle(int x1, int y1, int x2, int y2, byte c);

// ---------------------------------------------------------------- circles and ellipses
// A circle is its centre and R2, the squared distance to its defining point;
// r = floor(sqrt(R2)).  (dx, dy) is inside when dx*dx + dy*dy <= R2.
int64_t Squared_distance(int x1, int y1, int x2, int y2);
// Largest k with k * k <= v (0 for v <= 0).
int64_t Integer_sqrt(int64_t v);
// Scans the upper-left quarter and plots each point found with its three
// mirror images, then the four extreme points.
void Draw_circle(int cx, int cy, int r, int64_t R2, byte c, Plotter plotter);
// Every inside point of the bounding box clipped to the draw limits, through
// Draw_pixel, top to bottom and left to right.
void Fill_circle(int cx, int cy, int r, int64_t R2, byte c);
// With A = rx + 1, B = ry + 1, (dx, dy) is inside when
// dx*dx*B*B + dy*dy*A*A <= A*A*B*B (64-bit).
bool Inside_ellipse(int64_t dx, int64_t dy, int rx, int ry);
// The circle's quarter scan with the ellipse's test, plus the centre column
// and centre row gap closers; rx = 0 is a vertical line.
void Draw_ellipse(int cx, int cy, int rx, int ry, byte c, Plotter plotter);
// As Fill_circle, with the bounds cy +- ry, cx +- rx and the ellipse's test.
void Fill_ellipse(int cx, int cy, int rx, int ry, byte c);

// ---------------------------------------------------------------- polygons
struct Vertex {
  int X, Y;
};
// Scan-line fill with an edge table and an active edge list.  Runs include
// the edges' own pixels; the lowest row of the shape is filled only where an
// edge continues below it.  Rows outside Limit_top..Limit_visible_bottom are
// skipped and runs are clipped to Limit_left..Limit_visible_right.  False
// (nothing plotted) when the edge table cannot be allocated.
bool Fill_polygon(const Vertex* vertices, int count, byte c, Plotter plotter);

// The vertices of the filled polygon or polyform (or lasso) being entered:
// Vertex_capacity = Vertices_per_polygon places, Vertex_count of them used.
extern Vertex* Vertex_list;
extern int Vertex_count;
extern int Vertex_capacity;
// Where the list's memory comes from: std::malloc, unless a test points it
// at a routine that fails, to see the press refused.
typedef void* (*Vertex_allocator)(size_t bytes);
extern Vertex_allocator Vertex_list_allocate;
// Allocates the list for Vertices_per_polygon vertices (at least 1) holding
// (x, y) as the first; false, with no list, when memory runs out.
bool Allocate_vertex_list(int x, int y);
// Appends a vertex; false (nothing stored) when the list is full or absent.
bool Add_vertex(int x, int y);
void Release_vertex_list();

// ---------------------------------------------------------------- the operations
// Registers operations 6-11 and 21-24 in the Operation_table; called once at
// start-up.
void Register_shape_operations();
// Gives back what an unfinished shape gesture changed (the paintbrush kind,
// the preview switch, the vertex list); for when another operation is
// selected in the middle of one.
void Abandon_shape_gesture();

// The rectangles' drag step, shared: with colour, x1, y1, x2, y2 on the top
// of the stack, when the paintbrush position moved from (x2, y2), the size
// (relative status) or the coordinates, and the position stored as (x2, y2).
void Rectangle_drag();

// Rubber bands other operations share; the top of the operation stack is
// colour, cx, cy, x, y.  When the paintbrush position moved from (x, y):
// the circle's radius (relative status) or the coordinates, the PREVIEW
// circle through (x, y) replaced by the one through the position, which is
// stored as (x, y).  The ellipse's shows the offset from the centre.
void Circle_rubber_band();
void Ellipse_rubber_band();

// The filled polyform's steps, shared with the lasso.  Stack: x0, y0,
// colour, last vertex x, y, band end x, y, starting button (depth 8).
// Press: lookup and colour from the button, Smear_restart, the backup when
// `backup`, the paintbrush preview off, the vertex list with the press
// point, an INVERTED pixel there.  Refused (nothing pushed or changed; waits
// for the buttons to change, then the out-of-memory box) when the vertex
// list cannot be allocated.
void Polyform_vertex_press(bool backup);
// No button: the INVERTED rubber band from the last vertex to the mouse.
void Polyform_vertex_band();
// Starting button held: the position becomes a new vertex (its segment stays
// inverted on the screen) unless it is the last one; with the list full it
// only moves the band.
void Polyform_vertex_add();
// The button that started the gesture (1 left, 2 right), from the stack.
int Polyform_starting_button();
// Takes the gesture's INVERTED feedback off by redrawing the picture, and
// gives the paintbrush preview back.  The caller hides the cursor.
void Polyform_vertex_finish();
