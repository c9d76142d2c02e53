// Whole-picture backups of both pages: undo and redo as a ring, pages of a
// new size, and the one memory budget both pages share.
#pragma once
#include <cstdint>
#include "core/state.h"

// One list per page.  Entry 0 is the page itself, entry 1 the newest backup,
// entry Count-1 the oldest.  Every entry below Count owns its own buffer of
// Width x Height bytes; entries at or beyond Count are blank headers.
struct Backup_list {
  int32_t Capacity;  // Undo_pages + 1
  int32_t Count;     // entries in use
  Page* Pages;       // Capacity headers
};

extern Backup_list Main_backups;
extern Backup_list Spare_backups;

// The picture before the current action (pixels of Main_backups entry 1, or
// null while there is no backup) and the buffer drawing effects read from
// (Main_page's pixels with FX_feedback on, else Previous_pixels).
extern byte* Previous_pixels;
extern byte* Effect_source;

// ---------------------------------------------------------------- budget
// Memory kept free for everything else.
enum { MEMORY_RESERVE = 262144 };
// A: Available_memory less the reserve.
int64_t Budget_available();
// S: the cost of every used entry of both lists.
int64_t Backup_memory_used();

// Whether a page of w x h may replace entry 0 of its list, given entry 0 of
// the other page's list.  Nothing changes.
bool Can_allocate_page(int width, int height, const Page* other_page);

// Gives `header` (Width and Height set) a buffer, taken over from or made
// room for by discarding the oldest entries of `list` first and then of
// `other`, and pushes it as entry 0 of `list`.  The buffer is not cleared.
// Fails, with both lists and the header's Pixels unchanged, when no room can
// be made (the "Error" box is shown) or the allocation fails.
bool Insert_page(Backup_list* list, Page* header, Backup_list* other);

// ---------------------------------------------------------------- page mirror
// Store the page value into entry 0 / load it back from entry 0.  Adopting a
// main header of another size resets the view; it always sets the title.
void Synchronise_main();
void Synchronise_spare();
void Adopt_main();
void Adopt_spare();
// Recomputes Previous_pixels and Effect_source from Main_backups.
void Update_derived_pointers();

// ---------------------------------------------------------------- operations
// First step of every action that changes Main_page: pushes a copy of the
// picture so that the old state becomes entry 1, and sets Main_modified.
// False when no buffer could be had; the page is then unchanged (no undo).
bool Backup_main_page();

// Rotate the main ring one step back / forward in time.  No pixels move.
// False when there is a single state (nothing moved).  The callers upload
// the palette, derive the menu colours and redraw.
bool Undo();
bool Redo();

// Drops the current main page and makes the next older one current.  False
// when it is the last page (nothing changes).  Nothing is redrawn.
bool Discard_current_page();

// A blank main picture of w x h keeping Main_page's palette, comment, names
// and format, cleared to colour 0; the view resets when the size differs.
// False, with nothing changed, when the budget refuses it.
bool New_main_page(int width, int height);
// A spare picture of w x h keeping Spare_page's header; not cleared.
bool New_spare_page(int width, int height);
// Changes the main picture's size keeping its top-left corner (the rest is
// colour 0) as a new undo state.  Shows the out-of-memory box and returns
// false with nothing changed when the budget refuses it.
bool Resize_picture(int width, int height);

// A temporary buffer of n bytes (release with free()), discarding the oldest
// spare and then main backups to make room; null when even that cannot.
byte* Allocate_with_discard(int64_t bytes);

// Startup: both lists with `capacity` blank entries, then both pages of
// w x h from Main_page's header, cleared to 0.  False when memory is short.
bool Allocate_backup_lists(int capacity, int width, int height);
// New capacity undo_pages + 1 for both lists, releasing the entries beyond.
void Resize_backup_lists(int undo_pages);
// Shutdown: releases every buffer and both lists.
void Free_backup_lists();
