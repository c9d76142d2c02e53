/*
 * Holds the main and the spare picture each in an array of page headers with the current state at
 * entry 0, and does undo, redo and discard by moving headers, not pixels. Main_page and Spare_page
 * are working copies of those entries: Synchronise stores a copy, Adopt loads it back, while the
 * lists own the buffers. New states go through Insert_page, which allocates a buffer or takes one
 * from old backups of either list. Backup_main_page shows the usual order: synchronise, change the
 * list, adopt, then update the derived pointers. Allocate_backup_lists has to run first, since the
 * operations use entry 0 unchecked.
 */
#include "history/backup.h"

#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "palette/color_match.h"
#include "platform/platform.h"
#include "display/hooks.h"

Backup_list Main_backups;
Backup_list Spare_backups;
byte* Previous_pixels;
byte* Effect_source;

// ---------------------------------------------------------------- budget

int64_t Budget_available() { return Available_memory() - MEMORY_RESERVE; }

// Summed from the headers at each call, so no running total has to be kept in step with pushes and
// drops.
static int64_t List_cost(const Backup_list* list) {
  int64_t sum = 0;
  for (int i = 0; i < list->Count; i++) sum += Page_cost(list->Pages[i].Width, list->Pages[i].Height);
  return sum;
}

int64_t Backup_memory_used() { return List_cost(&Main_backups) + List_cost(&Spare_backups); }

// The cast comes before the product, so it is formed in 64 bits.
static int64_t Pixel_bytes(const Page* page) { return (int64_t)page->Width * page->Height; }

bool Can_allocate_page(int width, int height, const Page* other_page) {
  if (width < 1 || height < 1) return false;
  int64_t c = Page_cost(width, height);
  int64_t o = Page_cost(other_page->Width, other_page->Height);
  // Held pages count as room, because backups can be given up. The test then asks for both pages
  // plus one more of the larger: with c = 100 and o = 50 its first half needs 250 and its second
  // 200, so 250 decides.
  int64_t room = Backup_memory_used() + Budget_available() + 32;
  return room - o >= 2 * c && room - c >= 2 * o;
}

// Releases the oldest entry of a list (never entry 0: callers check Count).
static void Drop_oldest(Backup_list* list) {
  Page* victim = &list->Pages[list->Count - 1];
  std::free(victim->Pixels);
  Blank_page(victim);
  list->Count--;
}

// Needs two things, a buffer and a free slot, and gives up oldest entries until it has both. The
// caller has to adopt afterwards: the old page moves to entry 1 while the page value still points
// to that buffer.
bool Insert_page(Backup_list* list, Page* header, Backup_list* other) {
  int64_t bytes = Pixel_bytes(header);
  if (bytes < 1) return false;
  byte* buffer = nullptr;
  bool full = list->Count >= list->Capacity;
  // A full list can only make its own slot free; with a single-entry list
  // that slot is the page itself.
  if (full && list->Count < 2) {
    Error_box("Cannot keep the picture for undo: too large for the memory", "Error");
    return false;
  }
  if (!full && Budget_available() >= bytes) buffer = (byte*)std::malloc((size_t)bytes);
  // Set once a slot of `list` has been given up, so the push below never
  // pushes the page itself out of the array.
  bool slot_free = !full;
  while (!buffer || !slot_free) {
    // Asking for at least two entries keeps entry 0 of both lists, the pictures in use, from being
    // chosen.
    Backup_list* victim_list = list->Count >= 2 ? list : other->Count >= 2 ? other : nullptr;
    if (!victim_list) {
      // Nothing left to give up but the pages in use: refuse, both pages
      // stay as they were.
      Error_box("Cannot keep the picture for undo: too large for the memory", "Error");
      return false;
    }
    Page* victim = &victim_list->Pages[victim_list->Count - 1];
    if (victim_list == list) slot_free = true;
    // A victim with the same number of bytes hands its buffer straight on. Only the product
    // counts, so a 200 x 100 backup can serve a 100 x 200 page.
    if (!buffer && Pixel_bytes(victim) == bytes) {
      buffer = victim->Pixels;
      Blank_page(victim);
      victim_list->Count--;
      continue;
    }
    Drop_oldest(victim_list);
    // The budget is measured again after each drop; a failed malloc leaves the buffer null and the
    // loop goes on to the next victim.
    if (!buffer && Budget_available() >= bytes) buffer = (byte*)std::malloc((size_t)bytes);
  }
  // Runs from the top down so that no header is overwritten before it has moved. The last slot is
  // unused by now, so no buffer is lost.
  for (int i = list->Capacity - 1; i >= 1; i--) list->Pages[i] = list->Pages[i - 1];
  header->Pixels = buffer;
  list->Pages[0] = *header;
  list->Count++;
  return true;
}

// ---------------------------------------------------------------- page mirror

void Synchronise_main() { Main_backups.Pages[0] = Main_page; }
void Synchronise_spare() { Spare_backups.Pages[0] = Spare_page; }

void Adopt_main() {
  // Compared before the assignment below overwrites the old size.
  bool resized = Main_page.Width != Main_backups.Pages[0].Width || Main_page.Height != Main_backups.Pages[0].Height;
  Main_page = Main_backups.Pages[0];
  if (resized) Reset_view();
  Set_window_title(Main_page.File_name);
}

void Adopt_spare() { Spare_page = Spare_backups.Pages[0]; }

static bool Feedback_on() { return Settings.FX_feedback != 0; }

// Both pointers only borrow buffers of the main list, so they go stale when its entries move or
// are freed.
void Update_derived_pointers() {
  // With no older state the picture itself stands in, so effects never read
  // through a null buffer.
  Previous_pixels = Main_backups.Count >= 2 ? Main_backups.Pages[1].Pixels : Main_backups.Pages[0].Pixels;
  Effect_source = Feedback_on() ? Main_backups.Pages[0].Pixels : Previous_pixels;
}

// ---------------------------------------------------------------- operations

bool Backup_main_page() {
  // Set before the push, so the flag stands even when false is returned.
  Main_modified = true;
  // Header changes made in Main_page since the last adoption go into the state that becomes entry
  // 1.
  Synchronise_main();
  Page header = Main_backups.Pages[0];
  header.Pixels = nullptr;
  if (!Insert_page(&Main_backups, &header, &Spare_backups)) return false;
  Adopt_main();
  Update_derived_pointers();
  // The new buffer has undefined or old contents; Previous_pixels is now the state just pushed
  // down, of the same size.
  std::memcpy(Main_page.Pixels, Previous_pixels, (size_t)Pixel_bytes(&Main_page));
  return true;
}

// Entry 0 goes to the oldest used position, the others move up.
static void Rotate_back(Backup_list* list) {
  Page first = list->Pages[0];
  for (int i = 0; i < list->Count - 1; i++) list->Pages[i] = list->Pages[i + 1];
  list->Pages[list->Count - 1] = first;
}

// With entries C, B, A and C current, one undo gives B, A, C and a third returns to C. A backup
// taken after the first undo leaves C at the old end, where it is the first to be discarded.
bool Undo() {
  Synchronise_main();
  bool moved = Main_backups.Count > 1;
  if (moved) Rotate_back(&Main_backups);
  Adopt_main();
  Update_derived_pointers();
  return moved;
}

bool Redo() {
  Synchronise_main();
  int n = Main_backups.Count;
  bool moved = n > 1;
  if (moved) {
    Page last = Main_backups.Pages[n - 1];
    // The inverse of Rotate_back: B, A, C becomes C, B, A again.
    for (int i = n - 1; i >= 1; i--) Main_backups.Pages[i] = Main_backups.Pages[i - 1];
    Main_backups.Pages[0] = last;
  }
  Adopt_main();
  Update_derived_pointers();
  return moved;
}

bool Discard_current_page() {
  Synchronise_main();
  if (Main_backups.Count <= 1) return false;
  // Rotating first puts the current page at the old end, where Drop_oldest frees it: C, B, A
  // becomes B, A, C and then B, A.
  Rotate_back(&Main_backups);
  Drop_oldest(&Main_backups);
  Adopt_main();
  Update_derived_pointers();
  return true;
}

bool New_main_page(int width, int height) {
  if (!Can_allocate_page(width, height, &Spare_backups.Pages[0])) return false;
  Page header = Main_page;
  header.Pixels = nullptr;
  header.Width = width;
  header.Height = height;
  if (!Insert_page(&Main_backups, &header, &Spare_backups)) return false;
  Adopt_main();
  Update_derived_pointers();
  // The buffer may come from a discarded backup and still hold its picture.
  std::memset(Main_page.Pixels, 0, (size_t)Pixel_bytes(&Main_page));
  return true;
}

bool New_spare_page(int width, int height) {
  Synchronise_spare();
  if (!Can_allocate_page(width, height, &Main_backups.Pages[0])) return false;
  Page header = Spare_page;
  header.Pixels = nullptr;
  header.Width = width;
  header.Height = height;
  if (!Insert_page(&Spare_backups, &header, &Main_backups)) return false;
  Adopt_spare();
  return true;
}

bool Resize_picture(int width, int height) {
  // Kept here because adopting overwrites Main_page with the new size.
  int old_width = Main_page.Width, old_height = Main_page.Height;
  Synchronise_main();
  if (!Can_allocate_page(width, height, &Spare_backups.Pages[0])) {
    Upper_hooks.Out_of_memory_box();
    return false;
  }
  Page header = Main_page;
  header.Pixels = nullptr;
  header.Width = width;
  header.Height = height;
  if (!Insert_page(&Main_backups, &header, &Spare_backups)) return false;
  Adopt_main();
  Update_derived_pointers();
  std::memset(Main_page.Pixels, 0, (size_t)Pixel_bytes(&Main_page));
  // Only the overlap is copied, row by row since the row lengths differ. From 320 x 200 to 400 x
  // 100, 100 rows of 320 bytes move, and row 1 goes from offset 320 to offset 400.
  int w = old_width < width ? old_width : width;
  int h = old_height < height ? old_height : height;
  for (int y = 0; y < h; y++)
    std::memcpy(Main_page.Pixels + (size_t)y * width, Previous_pixels + (size_t)y * old_width, (size_t)w);
  return true;
}

byte* Allocate_with_discard(int64_t bytes) {
  if (bytes < 1) return nullptr;
  int64_t pages = Pixel_bytes(&Spare_backups.Pages[0]) + Pixel_bytes(&Main_backups.Pages[0]);
  // Reckons first with all backups gone and only the two current pages kept, so a hopeless request
  // discards nothing.
  if (Backup_memory_used() + Available_memory() - pages - 264796 < bytes) return nullptr;
  while (Available_memory() - MEMORY_RESERVE < bytes) {
    if (Spare_backups.Count > 1) {
      Drop_oldest(&Spare_backups);
    } else if (Main_backups.Count >= 2) {
      Synchronise_main();
      Drop_oldest(&Main_backups);
      // The entry dropped may have been entry 1, which Previous_pixels pointed to.
      Update_derived_pointers();
    } else {
      return nullptr;
    }
  }
  return (byte*)std::malloc((size_t)bytes);
}

static bool New_list(Backup_list* list, int capacity) {
  list->Pages = (Page*)std::malloc(sizeof(Page) * (size_t)capacity);
  if (!list->Pages) return false;
  for (int i = 0; i < capacity; i++) Blank_page(&list->Pages[i]);
  list->Capacity = capacity;
  list->Count = 0;
  return true;
}

bool Allocate_backup_lists(int capacity, int width, int height) {
  // One slot is the least a list can work with, as entry 0 is the page itself.
  if (capacity < 1) capacity = 1;
  if (Main_backups.Pages || Spare_backups.Pages) Free_backup_lists();
  if (!New_list(&Main_backups, capacity) || !New_list(&Spare_backups, capacity)) return false;
  Page header = Main_page;
  header.Pixels = nullptr;
  header.Width = width;
  header.Height = height;
  if (!Can_allocate_page(width, height, &Spare_backups.Pages[0])) return false;
  // Insert_page writes the buffer into the header it is given, so each page gets its own copy.
  Page main_header = header;
  if (!Insert_page(&Main_backups, &main_header, &Spare_backups)) return false;
  // The first adoption always takes the new size without a view reset: the
  // view is set up after the lists.
  Main_page = Main_backups.Pages[0];
  Set_window_title(Main_page.File_name);
  Update_derived_pointers();
  if (!Can_allocate_page(width, height, &Main_backups.Pages[0])) return false;
  Page spare_header = header;
  if (!Insert_page(&Spare_backups, &spare_header, &Main_backups)) return false;
  Adopt_spare();
  std::memset(Main_page.Pixels, 0, (size_t)Pixel_bytes(&Main_page));
  std::memset(Spare_page.Pixels, 0, (size_t)Pixel_bytes(&Spare_page));
  return true;
}

static void Resize_list(Backup_list* list, int capacity) {
  if (capacity == list->Capacity) return;
  Page* pages = (Page*)std::malloc(sizeof(Page) * (size_t)capacity);
  if (!pages) return;  // the old list stays usable
  // Entries past the new capacity are the oldest: with 5 in use and a capacity of 3, entries 3 and
  // 4 are freed. This waits until the new array is certain.
  for (int i = capacity; i < list->Count; i++) std::free(list->Pages[i].Pixels);
  for (int i = 0; i < capacity; i++) {
    if (i < list->Capacity && i < list->Count) pages[i] = list->Pages[i];
    else Blank_page(&pages[i]);
  }
  std::free(list->Pages);
  list->Pages = pages;
  list->Capacity = capacity;
  if (list->Count > capacity) list->Count = capacity;
}

void Resize_backup_lists(int undo_pages) {
  if (undo_pages < 0) undo_pages = 0;
  Synchronise_main();
  Synchronise_spare();
  Resize_list(&Main_backups, undo_pages + 1);
  Resize_list(&Spare_backups, undo_pages + 1);
  // With undo_pages 0 entry 1 is gone, and Previous_pixels falls back to the picture itself.
  Update_derived_pointers();
}

void Free_backup_lists() {
  Backup_list* lists[2] = {&Main_backups, &Spare_backups};
  for (Backup_list* list : lists) {
    for (int i = 0; i < list->Count; i++) std::free(list->Pages[i].Pixels);
    std::free(list->Pages);
    list->Pages = nullptr;
    list->Capacity = list->Count = 0;
  }
  // These pointed into the buffers just freed.
  Main_page.Pixels = nullptr;
  Spare_page.Pixels = nullptr;
  Previous_pixels = Effect_source = nullptr;
}
