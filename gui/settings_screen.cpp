// The settings window.
#include "gui/settings_screen.h"
#include "gui/buttons.h"

#include <cstdio>
#include <cstdlib>

#include "core/file_output.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "files/file_selector.h"
#include "gui/menu_bar.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/platform.h"
#include "display/status.h"

namespace {

// Width of the undo count's field. Counts go up to 256, so display and editing both have to cope
// with a third digit.
enum { UNDO_DIGITS = 2 };
// A yes/no setting: its button and where its value shows.
struct Toggle_row {
  const char* Label;
  int X, Y, Width;
  // A pointer to member lets the same loops show, flip and compare every setting in the table; it
  // can only name int fields.
  int Settings_record::*Field;
  // Falls on the three blanks at the end of Label, where "YES" or " NO" is printed over the
  // button.
  int Value_x;
  bool Resets_lists;  // one of the file selector's list settings
};

// The row order is also the gadget order: row i is gadget GADGET_FIRST_TOGGLE + i, both when the
// buttons are added and when a click is looked up.
const Toggle_row Toggle_rows[] = {
    {"Hidden files:   ", 167, 28, 131, &Settings_record::Show_hidden_files, 273, true},
    {"Hidden dir. :   ", 167, 43, 131, &Settings_record::Show_hidden_directories, 273, true},
    {"System dir. :   ", 167, 58, 131, &Settings_record::Show_system_directories, 273, true},
    {"Limits   :   ", 9, 81, 107, &Settings_record::Draw_limits, 91, false},
    {"Clear pal:   ", 9, 96, 107, &Settings_record::Clear_palette, 91, false},
    {"Max prev.:   ", 9, 111, 107, &Settings_record::Maximize_preview, 91, false},
    {"Backup   :   ", 9, 126, 107, &Settings_record::Backup, 91, false},
    {"Safe. colors:   ", 117, 81, 131, &Settings_record::Safety_colors, 223, false},
    {"AdjBrushPick:   ", 117, 96, 131, &Settings_record::Adjust_brush_pick, 223, false},
    {"Separate col:   ", 117, 111, 131, &Settings_record::Separate_colors, 223, false},
    {"Auto-set res:   ", 117, 126, 131, &Settings_record::Auto_set_resolution, 223, false},
    {"Auto-save:   ", 73, 163, 107, &Settings_record::Auto_save, 155, false},
    // PNG_minimal_depth: PNGs at the smallest depth that holds the picture.
    {"Small PNG:   ", 150, 182, 107, &Settings_record::PNG_minimal_depth, 232, false},
};
enum { TOGGLE_COUNT = sizeof Toggle_rows / sizeof Toggle_rows[0] };

// Gadget numbers, in the order the window adds them.
enum {
  GADGET_FULL_SCREEN = 1,
  GADGET_WINDOW,
  GADGET_FIRST_TOGGLE,
  // With 13 toggles this is 3 + 13 = 16, and the numbers after it follow along when a row is added
  // to the table.
  GADGET_CURSOR = GADGET_FIRST_TOGGLE + TOGGLE_COUNT,
  GADGET_COORDINATES,
  GADGET_RELOAD,
  GADGET_SAVE,
  GADGET_CLOSE,
  GADGET_X_SCROLLER,
  GADGET_Y_SCROLLER,
  GADGET_UNDO_FIELD,
  // Last although it is a button, because Settings_screen adds it after the scrollers and the undo
  // field.
  GADGET_WINDOW_SCALE,
};

enum { WINDOW_HEIGHT = 201 };

// All padded to six characters, so each text covers the previous one.
const char* const Aspect_texts[3] = {" Solid", "Transp", "  Thin"};

struct Screen_state {
  // What the window shows and changes. Settings itself is only replaced in Apply_on_close.
  Settings_record Copy;
  // Set by "Reload", the one action here that can bring in other menu colours; closing then
  // derives them anew.
  bool Reloaded;
  Window_scroller* X_scroller;
  Window_scroller* Y_scroller;
  Window_zone* Undo_zone;
};

void Show_value(int x, int y, const char* text) { Print_window_text(x, y, text, Menu_black, Menu_light); }

void Show_toggle(const Screen_state& s, int i) {
  const Toggle_row& row = Toggle_rows[i];
  // The . operators bind tighter than .*, so this reads the member of Copy that row.Field points
  // to.
  Show_value(row.Value_x, row.Y + 3, s.Copy.*row.Field ? "YES" : " NO");
}

// Glyphs 16 and 17 stand on either side of the chosen mode's button, and blanks wipe them from the
// other one.
void Show_display_mode(const Screen_state& s) {
  bool full = s.Copy.FullScreen != 0;
  Print_char(8, 31, full ? 16 : ' ', Menu_black, Menu_light);
  Print_char(78, 31, full ? 17 : ' ', Menu_black, Menu_light);
  Print_char(82, 31, full ? ' ' : 16, Menu_black, Menu_light);
  Print_char(152, 31, full ? ' ' : 17, Menu_black, Menu_light);
}

void Show_window_scale(const Screen_state& s) {
  char text[8];
  int scale = s.Copy.Window_scale;
  // Anything outside 1..MAX_WINDOW_SCALE shows as "Auto", matching the click handler, which treats
  // such values as 0.
  if (scale >= 1 && scale <= MAX_WINDOW_SCALE) snprintf(text, sizeof text, "%4d", scale);
  else snprintf(text, sizeof text, "Auto");
  Show_value(112, 185, text);
}

void Show_undo_pages(const Screen_state& s) {
  char text[12];
  // The minimum width of UNDO_DIGITS guarantees at least two characters, so the pointer taken back
  // from the end below stays inside the text. 256 shows as "56".
  snprintf(text, sizeof text, "%*d", UNDO_DIGITS, s.Copy.Undo_pages);
  // A longer count (from the file) shows its last digits, as the field does.
  int length = 0;
  while (text[length]) length++;
  Window_block(s.Undo_zone->X + 2, s.Undo_zone->Y + 2, 8 * UNDO_DIGITS, 8, Menu_light);
  Print_in_zone(s.Undo_zone, text + length - UNDO_DIGITS);
}

// Maps the setting's 1..3 to 0..2 for Aspect_texts; any other value from the file counts as 1.
int Aspect_index(int aspect) { return aspect >= 1 && aspect <= 3 ? aspect - 1 : 0; }

// Repaints every value from the copy after each handled click, so the handlers only have to change
// s.Copy.
void Show_all_values(Screen_state& s) {
  Hide_cursor();
  Show_display_mode(s);
  for (int i = 0; i < TOGGLE_COUNT; i++) Show_toggle(s, i);
  // Right after "Cursor:", clear of the button's edge, which "Transp" drawn
  // at x 67 covered.
  Show_value(66, 144, Aspect_texts[Aspect_index(s.Copy.Cursor_aspect)]);
  Show_value(183, 144, s.Copy.Coordinates == 2 ? "Absolute" : "Relative");
  Show_undo_pages(s);
  Show_window_scale(s);
  // Scroller positions count from 0 and sensitivities from 1. A scroller is redrawn only where its
  // position differs from the copy, as after "Reload".
  int x = s.Copy.X_sensitivity - 1, y = s.Copy.Y_sensitivity - 1;
  if (s.X_scroller->Position != x) {
    s.X_scroller->Position = x;
    Draw_scroller_cursor(s.X_scroller);
  }
  if (s.Y_scroller->Position != y) {
    s.Y_scroller->Position = y;
    Draw_scroller_cursor(s.Y_scroller);
  }
  Show_cursor();
}

// Limits a setting to the scroller's 255 positions: 0 and 1 give 0, 255 and 300 give 254.
int Sensitivity_position(int value) { return value < 1 ? 0 : value > 255 ? 254 : value - 1; }

// Frames and captions that do not change while the window is open, so they are drawn once and left
// out of Show_all_values.
void Draw_static_texts() {
  Double_frame(5, 16, 157, 30);
  Double_frame(163, 16, 139, 60);
  Double_frame(5, 47, 157, 18);
  Double_frame(5, 78, 247, 81);
  Double_frame(253, 78, 49, 81);
  Print_window_text(69, 19, "Video Mode", Menu_black, Menu_light);
  Print_window_text(169, 19, "Show in filelist", Menu_black, Menu_light);
  Print_window_text(9, 52, "Nb of UNDO pages", Menu_black, Menu_light);
  Print_window_text(32, 70, "Miscellaneous", Menu_black, Menu_light);
  Print_window_text(258, 80, "Mouse", Menu_black, Menu_light);
  Print_window_text(258, 88, "Sens.", Menu_black, Menu_light);
  Print_window_text(256, 123, "X", Menu_black, Menu_light);
  Print_window_text(292, 123, "Y", Menu_black, Menu_light);
  Print_window_text(152, 185, "in a window", Menu_black, Menu_light);
}

void Edit_undo_pages(Screen_state& s) {
  char text[12];
  // The remainder keeps the starting text within the two-digit field: 256 starts as "56". What is
  // typed can reach 99 at most, and 0 is raised to 1 by Clamp_undo_pages.
  snprintf(text, sizeof text, "%d", s.Copy.Undo_pages % 100);
  // Only Enter changes the count; Esc keeps it, whatever its length.
  if (Read_line(s.Undo_zone->X + 2, s.Undo_zone->Y + 2, text, UNDO_DIGITS, UNDO_DIGITS, NUMBER))
    s.Copy.Undo_pages = Clamp_undo_pages(atoi(text));
  Hide_cursor();
  Show_undo_pages(s);
  Show_cursor();
}

// Sends both file lists back to the top, because a change of the hidden or system settings changes
// which entries they hold and old positions may no longer fit.
void Reset_list_positions() {
  List_first = List_line = 0;
  Spare_selector.First = Spare_selector.Line = 0;
}

void Apply_on_close(const Screen_state& s) {
  // This and the old scale must be read before the copy overwrites Settings, since the steps below
  // act only on differences.
  bool was_full = Settings.FullScreen != 0;
  int old_scale = Settings.Window_scale;
  Settings = s.Copy;
  // The mouse sensitivities have no platform setting to go to here.
  bool full = Settings.FullScreen != 0;
  // Alt+Enter may already have put the display where the setting now asks.
  if (full != was_full && full != Display_full_screen) Toggle_full_screen();
  if (Settings.Window_scale != old_scale) {
    Set_window_scale(Settings.Window_scale);
    // The new scale affects the whole picture, so all of it is marked for redrawing.
    Mark_dirty(0, 0, Screen_width, Screen_height);
  }
  // The references have to be set before Derive_menu_colors, which works out the menu colours for
  // the current page's palette.
  if (s.Reloaded) {
    Menu_references[REF_DARK] = Settings.Dark_color;
    Menu_references[REF_LIGHT] = Settings.Light_color;
    Derive_menu_colors(Main_page.Palette);
  }
  Close_window();
  Hide_cursor();
  Release_button(BUTTON_SETTINGS);
  // Comes after Settings is replaced, so that the backup lists take the new number of undo pages.
  Resize_backup_lists(Settings.Undo_pages);
  Show_cursor();
}

}  // namespace

// Keeps the count in 1..256: 0 becomes 1 and 300 becomes 256.
int Clamp_undo_pages(int pages) { return pages < 1 ? 1 : pages > 256 ? 256 : pages; }

// Edits a copy of Settings until "Close" or Enter, then applies it. There is no cancel: changes
// made in the window take effect on leaving it, saved to the file or not.
void Settings_screen() {
  Screen_state s = {};
  s.Copy = Settings;
  s.Reloaded = false;

  Open_window(307, WINDOW_HEIGHT, "Settings");
  Draw_static_texts();
  // The calls from here to the window scale button must keep the order of the gadget enum, as
  // Window_event's results are compared with those numbers.
  Add_button(17, 28, 59, 14, "FullScr", 0, true, NO_SHORTCUT);
  Add_button(91, 28, 59, 14, "Window", 0, true, NO_SHORTCUT);
  for (const Toggle_row& row : Toggle_rows) Add_button(row.X, row.Y, row.Width, 14, row.Label, 0, true, NO_SHORTCUT);
  Add_button(9, 141, 107, 14, "Cursor:      ", 0, true, NO_SHORTCUT);
  Add_button(117, 141, 131, 14, "Coords:         ", 0, true, NO_SHORTCUT);
  Add_button(6, 163, 51, 14, "Reload", 0, true, NO_SHORTCUT);
  Add_button(183, 163, 51, 14, "Save", 0, true, NO_SHORTCUT);
  Add_button(250, 163, 51, 14, "Close", 0, true, KEY_ENTER);
  s.X_scroller = Add_scroller(265, 99, 56, 255, 1, Sensitivity_position(s.Copy.X_sensitivity));
  s.Y_scroller = Add_scroller(279, 99, 56, 255, 1, Sensitivity_position(s.Copy.Y_sensitivity));
  s.Undo_zone = Add_input_zone(140, 50, UNDO_DIGITS);
  Add_button(6, 182, 139, 14, "Window scale:    ", 0, true, NO_SHORTCUT);
  Show_all_values(s);

  for (;;) {
    int clicked = Window_event();
    if (clicked == GADGET_CLOSE) break;
    // Events without a gadget change nothing, so the values are not repainted for them.
    if (clicked <= 0) continue;
    if (clicked == GADGET_FULL_SCREEN || clicked == GADGET_WINDOW) {
      s.Copy.FullScreen = clicked == GADGET_FULL_SCREEN;
    } else if (clicked >= GADGET_FIRST_TOGGLE && clicked < GADGET_FIRST_TOGGLE + TOGGLE_COUNT) {
      const Toggle_row& row = Toggle_rows[clicked - GADGET_FIRST_TOGGLE];
      // Any nonzero value from the file counts as yes and becomes 0; switching on always stores 1.
      s.Copy.*row.Field = (s.Copy.*row.Field) ? 0 : 1;
      if (row.Resets_lists) Reset_list_positions();
    } else if (clicked == GADGET_CURSOR) {
      // Steps through 1, 2, 3 and back: aspect 3 has index 2, and (2 + 1) % 3 + 1 = 1.
      s.Copy.Cursor_aspect = (Aspect_index(s.Copy.Cursor_aspect) + 1) % 3 + 1;
    } else if (clicked == GADGET_COORDINATES) {
      s.Copy.Coordinates = s.Copy.Coordinates == 2 ? 1 : 2;
    } else if (clicked == GADGET_RELOAD) {
      // Kept to compare the list settings after loading; the file lists go back to the top only if
      // one of them really changed.
      Settings_record before = s.Copy;
      Load_settings(&s.Copy);
      std::string notice = Settings_file_notice();
      if (!notice.empty()) Error_box(notice.c_str(), "Error");
      s.Reloaded = true;
      for (const Toggle_row& row : Toggle_rows)
        if (row.Resets_lists && (before.*row.Field != 0) != (s.Copy.*row.Field != 0)) Reset_list_positions();
    } else if (clicked == GADGET_SAVE) {
      // Writes the values shown in the window, although the running program takes them over only
      // on closing.
      if (Save_settings(&s.Copy) != 0) Show_write_failure();
    } else if (clicked == GADGET_X_SCROLLER) {
      // Position 0..254 becomes sensitivity 1..255.
      s.Copy.X_sensitivity = Scroller_value + 1;
    } else if (clicked == GADGET_Y_SCROLLER) {
      s.Copy.Y_sensitivity = Scroller_value + 1;
    } else if (clicked == GADGET_UNDO_FIELD) {
      Edit_undo_pages(s);
    } else if (clicked == GADGET_WINDOW_SCALE) {
      // An out-of-range scale counts as 0, "Auto", so the next click gives 1. From
      // MAX_WINDOW_SCALE the remainder leads back to 0.
      int scale = s.Copy.Window_scale >= 1 && s.Copy.Window_scale <= MAX_WINDOW_SCALE ? s.Copy.Window_scale : 0;
      s.Copy.Window_scale = (scale + 1) % (MAX_WINDOW_SCALE + 1);
    }
    Show_all_values(s);
  }
  Apply_on_close(s);
}
