// Statistics, credits, quit and screen size windows.
#include "gui/info_windows.h"
#include "gui/buttons.h"

#include "files/file_selector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "display/skin_data.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "gui/file_commands.h"
#include "files/file_io.h"
#include "files/format.h"
#include "gui/menu_bar.h"
#include "gui/page_commands.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "history/backup.h"
#include "history/spare.h"
#include "palette/color_match.h"
#include "platform/platform.h"
#include "display/status.h"
#include "core/version.h"

// ---------------------------------------------------------------- statistics

void Format_size(long long bytes, char* out, int size) {
  // A double, so that the divisions keep their fraction: 1536 bytes give "1.50 KBytes". The unit
  // is chosen from the exact byte count before rounding, so 1048575 bytes still count as KBytes
  // and print as "1024.00 KBytes".
  const double k = 1024.0;
  if (bytes < 0) snprintf(out, size, "* Error *");
  else if (bytes < 1024) snprintf(out, size, "%lld bytes", bytes);
  else if (bytes < (1LL << 20)) snprintf(out, size, "%.2f KBytes", bytes / k);
  else if (bytes < (1LL << 30)) snprintf(out, size, "%.2f MBytes", bytes / (k * k));
  else snprintf(out, size, "%.2f GBytes", bytes / (k * k * k));
}

// Marks each pixel's value in a table of 256 flags, then counts the flags set, so the cost is one
// pass over the whole page. Width is widened before the multiplication to keep the product of
// large dimensions from overflowing. A page without pixels counts 0 colours.
int Count_used_colors() {
  bool used[256] = {};
  int64_t n = (int64_t)Main_page.Width * Main_page.Height;
  if (!Main_page.Pixels) return 0;
  for (int64_t i = 0; i < n; i++) used[Main_page.Pixels[i]] = true;
  int count = 0;
  for (bool u : used) count += u;
  return count;
}

// Label of the place holding the file selector's directory ("/" when none
// fits better); the selector never changes the process's own directory.
static char Current_place_label(std::string* path) {
  *path = Selector_directory[0] ? std::string(Selector_directory) : Current_directory();
  char label = '/';
  size_t best = 0;
  // The longest place path that begins the directory's path wins: with places /data and /data/art,
  // the directory /data/art/old gets the label of the second. An empty place path is never taken,
  // as best starts at 0.
  for (const Place& place : List_places()) {
    if (place.Path.size() > best && path->compare(0, place.Path.size(), place.Path) == 0) {
      best = place.Path.size();
      label = place.Label;
    }
  }
  return label;
}

// Collects its facts once, while drawing; they are not refreshed while the window is open. The one
// text buffer serves every value in turn, so each must be printed before the next is formatted.
void Statistics_window() {
  Open_window(310, 174, "Statistics");
  Sunken_frame(8, 17, 294, 132);
  Window_block(9, 18, 292, 130, Menu_black);
  // Gadgets are numbered from 1 in the order they are added, so the OK button has to stay the
  // first one.
  enum { STATISTICS_OK = 1 };
  Add_button(120, 153, 70, 14, "OK", 0, true, KEY_ESC);

  char text[80];
  Print_window_text(10, 19, "Version:", Menu_white, Menu_black);
  snprintf(text, sizeof text, "Vemra %s", Program_version);
  Print_window_text(82, 19, text, Menu_light, Menu_black);

  Print_window_text(10, 35, "Free memory:", Menu_white, Menu_black);
  Format_size(Available_memory(), text, sizeof text);
  Print_window_text(114, 35, text, Menu_light, Menu_black);

  // Filled in by Current_place_label, so that the free space below is measured in the same
  // directory that the label stands for.
  std::string directory;
  char label = Current_place_label(&directory);
  snprintf(text, sizeof text, "Free space on %c:", label);
  Print_window_text(10, 51, text, Menu_white, Menu_black);
  Format_size(Free_disk_space(directory.c_str()), text, sizeof text);
  Print_window_text(146, 51, text, Menu_light, Menu_black);

  Print_window_text(10, 67, "Picture info.:", Menu_white, Menu_black);
  Print_window_text(18, 75, "Dimensions :", Menu_white, Menu_black);
  snprintf(text, sizeof text, "%dx%d", Main_page.Width, Main_page.Height);
  Print_window_text(122, 75, text, Menu_light, Menu_black);
  Print_window_text(18, 83, "Colors used:", Menu_white, Menu_black);
  snprintf(text, sizeof text, "%d", Count_used_colors());
  Print_window_text(122, 83, text, Menu_light, Menu_black);

  Print_window_text(10, 99, "Resolution:", Menu_white, Menu_black);
  snprintf(text, sizeof text, "%dx%d", Screen_width, Screen_height);
  Print_window_text(106, 99, text, Menu_light, Menu_black);
  Print_window_text(10, 115, "VESA info.:", Menu_white, Menu_black);
  Print_window_text(106, 115, "* No VESA support *", Menu_light, Menu_black);

  Show_cursor();
  for (;;) {
    int clicked = Window_event();
    // The button's own shortcut is Escape, so Enter has to be tested here.
    if (clicked == STATISTICS_OK || Key == KEY_ENTER) break;
  }
  Close_window();
  Hide_cursor();
  Release_button(BUTTON_HELP);
  Show_cursor();
}

// ---------------------------------------------------------------- credits

// clang-format off
static const char* const Credits_lines[] = {
    "Vemra paints pictures of",
    "256 indexed colours,",
    "pixel by pixel.",
    "Skin and code made for Vemra;",
    "most glyphs of its font come",
    "from a public-domain console",
    "font. Enjoy painting!",
};
// clang-format on

void Credits_window() {
  char title[40];
  snprintf(title, sizeof title, "Vemra %s", Program_version);
  Open_window(260, 172, title);
  Sunken_frame(10, 20, 239, 62);
  Window_block(11, 21, 237, 60, Menu_black);
  if (Logo)
    for (int y = 0; y < LOGO_HEIGHT; y++)
      for (int x = 0; x < LOGO_WIDTH; x++) Window_pixel(14 + x, 23 + y, Logo[y * LOGO_WIDTH + x]);
  int line = 0;
  for (const char* text : Credits_lines) {
    int length = (int)strlen(text);
    // Lines of 31 cells, centred in the window.
    int x = (260 - 8 * 31) / 2 + 4 * (31 - length);
    // A line of 15 characters starts at 6 + 4 * 16 = 70 and is 120 pixels wide, leaving 70 on its
    // right as well. The first three rows, which form the opening sentence, are printed in
    // Menu_black and the others in Menu_dark.
    Print_window_text(x, 88 + 8 * line, text, line < 3 ? Menu_black : Menu_dark, Menu_light);
    line++;
  }
  Add_button(90, 151, 80, 14, "OK", 0, true, KEY_ENTER);
  Wait_ok();
}

// ---------------------------------------------------------------- quit

bool Quit_window() {
  if (!Main_modified) return true;
  // These are gadget numbers and must follow the order in which the three buttons are added below.
  enum { QUIT_STAY = 1, QUIT_SAVE, QUIT_DISCARD };
  Open_window(160, 84, "Quit ?");
  Add_button(20, 20, 120, 14, "Stay", 0, true, KEY_ESC);
  Add_button(20, 40, 120, 14, "Save & quit", 1, true, 'S');
  Add_button(20, 60, 120, 14, "Discard (Quit)", 1, true, 'D');
  Show_cursor();
  int clicked = Wait_gadget();
  Wait_buttons_change();
  Close_window();
  Show_cursor();
  if (clicked == QUIT_STAY) return false;
  if (clicked == QUIT_DISCARD) return true;

  // The save command's own path: the question, the backup rule and a save
  // that leaves the old file as it was when it fails.
  return Save_in_place();
}

// Quit_window looks at Main_modified alone, so a modified spare picture is brought forward with
// Jump_to_spare_page before the second question. Staying at either question leaves Quit_requested
// untouched, and staying at the second leaves the user on the page it was about. The menu button
// is released on every path.
void Quit_command() {
  if (Quit_window()) {
    if (Spare_modified) {
      Jump_to_spare_page();
      if (Quit_window()) Quit_requested = true;
    } else {
      Quit_requested = true;
    }
  }
  Hide_cursor();
  Release_button(BUTTON_QUIT);
  Show_cursor();
}

// ---------------------------------------------------------------- screen size

enum { LIST_ROWS = 12, LIST_LAST_TOP = VIDEO_MODE_COUNT - LIST_ROWS };

// Gadget numbers in the order Screen_size_window adds them: OK and Cancel, the two input zones,
// the list zone, the scroller and then the rating buttons. A gadget added in between shifts all
// the numbers after it.
enum {
  SS_OK = 1,
  SS_CANCEL,
  SS_WIDTH,
  SS_HEIGHT,
  SS_LIST,
  SS_SCROLLER,
  SS_FIRST_RATING,  // one a row of the list
};

// Top is the index in Video_modes of the first row shown and Cursor a row from 0 to LIST_ROWS - 1,
// so the selected mode is Top + Cursor. Width and Height hold the text of the picture size, which
// becomes numbers only after OK.
struct Size_window_state {
  int Top, Cursor;
  char Width[12], Height[12];
  Window_zone* Width_zone;
  Window_zone* Height_zone;
  Window_scroller* Scroller;
};

// Looks at the low two bits only, so callers can pass a mode's State with its 0x80 bit still set.
static byte Rating_color(int rating) {
  switch (rating & 3) {
    case 0: return Menu_white;
    case 1: return Menu_light;
    case 2: return Menu_dark;
    default: return Menu_black;
  }
}

static void Draw_mode_row(const Size_window_state& s, int row) {
  const Video_mode& m = Video_modes[s.Top + row];
  static const char* const kinds[4] = {"   MCGA   ", "   ModeX  ", "   VESA   ", "   XVESA  "};
  char refresh[8];
  // All forms are three characters wide, to keep the ratio column aligned: 70 gives "70 ", -87
  // gives "87i", and both 0 and -1 give blanks.
  if (m.Refresh == 0 || m.Refresh == -1) snprintf(refresh, sizeof refresh, "   ");
  else if (m.Refresh < 0) snprintf(refresh, sizeof refresh, "%2di", -m.Refresh % 100);
  else snprintf(refresh, sizeof refresh, "%2d ", m.Refresh % 100);
  char ratio[5];
  // Pads or cuts the ratio to exactly four characters, which with the terminator fill the buffer.
  snprintf(ratio, sizeof ratio, "%-4.4s", m.Ratio);
  char text[40];
  // The remainders hold each number to its four cells. A row is 4 + 4 + 10 + 3 + 2 + 4 + 1 = 28
  // characters, or 224 pixels, and so fits the 226 pixels of the bar drawn below.
  snprintf(text, sizeof text, "%4d%4d%s%s  %s ", m.Width % 10000, m.Height % 10000, kinds[m.Kind & 3], refresh, ratio);
  bool on_cursor = row == s.Cursor;
  // A mode with bit 0x80 set is not offered and gets a dimmer ink, on the cursor row as well as
  // off it.
  bool offered = !(m.State & 0x80);
  byte paper = on_cursor ? Menu_dark : Menu_black;
  byte ink = on_cursor ? (offered ? Menu_white : Menu_light) : (offered ? Menu_light : Menu_dark);
  Window_block(38, 70 + 8 * row, 226, 8, paper);
  Print_window_text(39, 70 + 8 * row, text, ink, paper);
  Window_block(19, 72 + 8 * row, 9, 3, Rating_color(m.State));
}

static void Draw_mode_list(Size_window_state& s) {
  Hide_cursor();
  for (int row = 0; row < LIST_ROWS; row++) Draw_mode_row(s, row);
  if (s.Scroller->Position != s.Top) {
    s.Scroller->Position = s.Top;
    Draw_scroller_cursor(s.Scroller);
  }
  Show_cursor();
}

// Clears the four cells of both fields before printing, as a shorter number would otherwise leave
// digits of the old one standing.
static void Show_size_fields(Size_window_state& s) {
  Hide_cursor();
  Window_block(s.Width_zone->X + 2, s.Width_zone->Y + 2, 32, 8, Menu_light);
  Window_block(s.Height_zone->X + 2, s.Height_zone->Y + 2, 32, 8, Menu_light);
  Print_in_zone(s.Width_zone, s.Width);
  Print_in_zone(s.Height_zone, s.Height);
  Show_cursor();
}

static void Edit_size(Window_zone* zone, char* text) {
  Read_line(zone->X + 2, zone->Y + 2, text, 4, 4, NUMBER);
  // An empty or zero entry becomes 1, the smallest picture side. The digit is printed 24 pixels
  // in, in the last of the four cells.
  if (atoi(text) == 0) {
    snprintf(text, 5, "1");
    Hide_cursor();
    Window_block(zone->X + 2, zone->Y + 2, 32, 8, Menu_light);
    Print_window_text(zone->X + 2 + 24, zone->Y + 2, text, Menu_black, Menu_light);
    Show_cursor();
  }
}

// Kept outside the functions because Size_gadget, run through Run_ok_cancel, receives nothing but
// the gadget number. Screen_size_window resets it on each opening.
static Size_window_state Size;

static void Size_gadget(int clicked) {
  Size_window_state& s = Size;
  if (clicked == SS_WIDTH) {
    Edit_size(s.Width_zone, s.Width);
  } else if (clicked == SS_HEIGHT) {
    Edit_size(s.Height_zone, s.Height);
  } else if (clicked == SS_LIST) {
    // Rows are 8 pixels high and start 70 below the window's top: an offset of 95 gives (95 - 70)
    // / 8 = 3. The clamps keep the row, and with it the index into Video_modes, within the list.
    int row = (Mouse_y - Window_y - 70) / 8;
    if (row < 0) row = 0;
    if (row >= LIST_ROWS) row = LIST_ROWS - 1;
    // Anything but the left button alone counts as a right click, which also copies the mode's
    // size into the picture size fields; a left click just moves the cursor.
    bool right = Mouse_buttons != 1;
    s.Cursor = row;
    if (right) {
      const Video_mode& mode = Video_modes[s.Top + row];
      snprintf(s.Width, sizeof s.Width, "%d", mode.Width % 10000);
      snprintf(s.Height, sizeof s.Height, "%d", mode.Height % 10000);
      Show_size_fields(s);
    }
    Draw_mode_list(s);
    Wait_buttons_change();
  } else if (clicked == SS_SCROLLER) {
    // Cursor keeps its row, so scrolling also changes the selected mode, Top + Cursor.
    s.Top = Scroller_value;
    Draw_mode_list(s);
  } else if (clicked >= SS_FIRST_RATING && clicked < SS_FIRST_RATING + LIST_ROWS) {
    const int row = clicked - SS_FIRST_RATING;
    Video_mode& mode = Video_modes[s.Top + row];
    // Adding 3 and keeping two bits steps back by one: from rating 0, a left click gives 1 and
    // another click 3. The 0x80 bit is carried over. The rating is written straight into
    // Video_modes, so Cancel does not undo it.
    int rating = (mode.State & 3) + (Click_detail == 1 ? 1 : 3);
    mode.State = (byte)((mode.State & 0x80) | (rating & 3));
    Hide_cursor();
    Window_block(19, 72 + 8 * row, 9, 3, Rating_color(mode.State));
    Show_cursor();
  } else if (Key) {
    int key = Key & 0xFF;
    if (Key & (KEY_SHIFT | KEY_CTRL | KEY_ALT)) return;
    // Works on copies, so that the list is redrawn only when a key really moved something. The
    // cursor travels to the edge of the list first, and only from there do further presses scroll.
    int top = s.Top, cursor = s.Cursor;
    if (key == KEY_UP) {
      if (cursor > 0) cursor--;
      else if (top > 0) top--;
    } else if (key == KEY_DOWN) {
      if (cursor < LIST_ROWS - 1) cursor++;
      else if (top < LIST_LAST_TOP) top++;
    } else if (key == KEY_PAGE_UP) {
      // The first press goes to the top row, later ones scroll by 11, one less than the rows
      // shown, so that one row stays in sight: Top goes from 20 to 9 to 0.
      if (cursor > 0) cursor = 0;
      else top = top > 11 ? top - 11 : 0;
    } else if (key == KEY_PAGE_DOWN) {
      if (cursor < LIST_ROWS - 1) cursor = LIST_ROWS - 1;
      else top = top + 11 < LIST_LAST_TOP ? top + 11 : LIST_LAST_TOP;
    } else if (key == KEY_HOME) {
      top = 0;
      cursor = 0;
    } else if (key == KEY_END) {
      top = LIST_LAST_TOP;
      cursor = LIST_ROWS - 1;
    } else {
      return;
    }
    if (top != s.Top || cursor != s.Cursor) {
      s.Top = top;
      s.Cursor = cursor;
      Draw_mode_list(s);
    }
  }
}

void Screen_size_window() {
  Size_window_state& s = Size;
  s = {};
  // A negative Current_video_mode has no row in the list, which then opens on the 640 by 480 mode.
  int m = Current_video_mode < 0 ? VIDEO_MODE_640_480 : Current_video_mode;
  // Places the current mode on the sixth row where the list allows it: mode 30 gives Top 25 and
  // Cursor 5, mode 3 gives Top 0 and Cursor 3. The bound 54 is a plain number, so check it against
  // LIST_LAST_TOP whenever VIDEO_MODE_COUNT changes.
  if (m < 6) {
    s.Top = 0;
    s.Cursor = m;
  } else if (m > 54) {
    s.Top = LIST_LAST_TOP;
    s.Cursor = m - LIST_LAST_TOP;
  } else {
    s.Top = m - 5;
    s.Cursor = 5;
  }
  snprintf(s.Width, sizeof s.Width, "%d", Main_page.Width % 10000);
  snprintf(s.Height, sizeof s.Height, "%d", Main_page.Height % 10000);

  Open_window(299, 190, "Picture & screen sizes");
  Add_ok_cancel(OK_FIRST, {223, 18, 67}, {223, 35, 67});
  Double_frame(8, 17, 195, 33);
  Double_frame(8, 56, 283, 126);
  s.Width_zone = Add_input_zone(60, 35, 4);
  s.Height_zone = Add_input_zone(164, 35, 4);
  Add_zone(38, 70, 225, 96);
  Sunken_frame(37, 68, 228, 100);
  Window_block(38, 69, 226, 98, Menu_black);
  s.Scroller = Add_scroller(271, 69, 97, VIDEO_MODE_COUNT, LIST_ROWS, s.Top);
  // One button a row, answering as SS_FIRST_RATING + row. Its label is empty because Draw_mode_row
  // paints the rating colour inside it, 2 pixels in from the corner.
  for (int row = 0; row < LIST_ROWS; row++) Add_button(17, 70 + 8 * row, 13, 7, "", 0, true, NO_SHORTCUT);

  Print_window_text(12, 21, "Picture size:", Menu_dark, Menu_light);
  Print_window_text(12, 37, "Width:", Menu_dark, Menu_light);
  Print_window_text(108, 37, "Height:", Menu_dark, Menu_light);
  Print_window_text(16, 60, "OK", Menu_dark, Menu_light);
  Print_window_text(55, 60, "X   Y", Menu_dark, Menu_light);
  Print_window_text(131, 60, "Mode", Menu_dark, Menu_light);
  Print_window_text(183, 60, "Hz", Menu_dark, Menu_light);
  Print_window_text(219, 60, "Ratio", Menu_dark, Menu_light);
  static const int legend_x[4] = {16, 48, 88, 182};
  for (int i = 0; i < 4; i++) {
    Draw_button(legend_x[i], 170, 13, 7, "", 0, false);
    Window_block(legend_x[i] + 2, 172, 9, 3, Rating_color(i));
  }
  Print_char(30, 170, 3, Menu_dark, Menu_light);
  Print_window_text(62, 170, "OK", Menu_dark, Menu_light);
  Print_window_text(102, 170, "Imperfect", Menu_dark, Menu_light);
  Print_window_text(196, 170, "Unsupported", Menu_dark, Menu_light);
  Print_in_zone(s.Width_zone, s.Width);
  Print_in_zone(s.Height_zone, s.Height);
  for (int row = 0; row < LIST_ROWS; row++) Draw_mode_row(s, row);
  Show_cursor();

  bool ok = Run_ok_cancel(SS_OK, SS_CANCEL, Size_gadget);
  Close_window();
  Show_cursor();

  if (ok) {
    Hide_cursor();
    Release_button(BUTTON_MAGNIFIER);
    if (Magnifier_on) Magnifier_off();
    Show_cursor();
    int width = atoi(s.Width), height = atoi(s.Height);
    // Edit_size applies the same floor to typed numbers; this covers fields that were filled in
    // without it.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width != Main_page.Width || height != Main_page.Height) Resize_picture(width, height);
    int chosen = s.Top + s.Cursor;
    // True for rating 3 and also for any mode with bit 0x80 set, whatever its rating. The current
    // mode is then kept, but the new picture size, applied just above, stays.
    if (Video_modes[chosen].State > 2) {
      Error_box("Cannot use this screen size: it is rated unsupported", "Error");
      chosen = Current_video_mode;
    }
    Hide_cursor();
    // Runs even when the mode stays the same, so that a changed picture size is drawn too. The
    // palette cells, picture and menu bar follow the mode, as they are laid out for the screen it
    // sets.
    Set_video_mode(chosen);
    Update_palette_cells();
    Redraw_picture();
    Draw_menu_bar();
    Show_cursor();
  }
  Hide_cursor();
  Release_button(BUTTON_SCREEN_SIZE);
  Show_cursor();
}
