// The file selector window (see file_selector_window.h).
#include "gui/file_selector_window.h"
#include "gui/buttons.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/cursor.h"
#include "display/glyphs.h"
#include "gui/menu_bar.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/skin_data.h"
#include "display/status.h"
#include "files/file_selector.h"
#include "files/format.h"
#include "files/formats/palette_files.h"
#include "gui/file_commands.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "display/hooks.h"

// Runs the window in which a load or save picks its file. Run_file_selector keeps copies of the
// page's state in Sel, reads the list and loops: gadgets go to Gadget_used, keys to Key_used,
// typed letters to Type_ahead. The highlighted entry is List_first + List_line; after a change
// Show_position redraws it and restarts the preview wait. Confirm_name either enters a directory
// or writes the chosen file into Main_page. Previews use the real loader with its pixels sent to
// the window, so the page's palette, size and modified flag are put back after a preview and at
// closing.
bool File_selector_open = false;

static char Upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// ---------------------------------------------------------------- the window
// Layout, window coordinates.
enum {
  SELECTOR_WIDTH = 310,
  SELECTOR_HEIGHT = 190,
  LIST_X = 9,
  LIST_Y = 90,
  // Twelve cells of 8 pixels make the 96 pixels of the list's click zone.
  LIST_CHARS = 12,
  PREVIEW_X = 180,
  PREVIEW_Y = 89,
  PREVIEW_W = 122,
  PREVIEW_H = 82,
  COMMENT_X = 46,
  COMMENT_Y = 176,
  NAME_X = 204,
  NAME_Y = 75,
  NAME_VISIBLE = 12,
};

// What one run of the selector keeps.
static struct {
  bool Save, Brush;
  bool Palettes;     // the palette editor's: saving offers only the palette formats
  int Only_format;   // saving offers this format alone (0: no such limit)
  const char* What;  // "picture", "brush", "palette", "animation": the title's
  int Delete_button, Cancel_button, Ok_button, List_zone, List_scroller_number, Format_scroller_number;
  int Comment_zone_number, Name_zone_number, First_place_button;
  Window_scroller* List_scroller;
  Window_scroller* Format_scroller;
  bool Preview_due;
  uint32_t Preview_start;
  char Search[TYPE_AHEAD_MAX + 1];
  // The preview in progress.
  int Preview_width, Preview_height, Step_x, Step_y;
  // Copies from the opening.
  Palette Kept_palette;
  byte Kept_back_color;
  bool Kept_modified;
  int Kept_width, Kept_height;
  char Kept_comment[COMMENT_SIZE];
  // Save mode: the name Enter saves under until the user picks another (at
  // first the page's own; a directory such as ".." could not be saved over).
  char Save_name[PATH_SIZE];
  int Previewed_index;  // list index the last preview wait was for
} Sel;

static void Label(int x, int y, const char* text) { Print_window_text(x, y, text, Menu_dark, Menu_light); }
static void Value(int x, int y, const char* text) { Print_window_text(x, y, text, Menu_black, Menu_light); }

static bool Comment_editable() {
  const Format_entry* f = Format_of(Format_filter);
  return Sel.Save && f && f->Has_comment;
}

static void Draw_list() {
  for (int line = 0; line < SELECTOR_LINES; line++) {
    const File_entry* e = File_entry_at(List_first + line);
    char text[LIST_CHARS + 1];
    memset(text, ' ', LIST_CHARS);
    text[LIST_CHARS] = 0;
    byte ink = Menu_black, paper = Menu_black;
    if (e) {
      // Names are UTF-8: cut to the list's width in characters.
      std::string shown = List_name_text(Glyph_text(e->Name).c_str(), LIST_CHARS);
      memcpy(text, shown.data(), shown.size());
      bool lit = line == List_line;
      paper = lit ? Menu_dark : Menu_black;
      ink = e->Directory ? (lit ? Menu_light : Menu_dark) : (lit ? Menu_white : Menu_light);
    }
    Print_window_text(LIST_X, LIST_Y + 8 * line, text, ink, paper);
  }
}

static void Update_list_scroller() {
  Window_scroller* s = Sel.List_scroller;
  if (!s) return;
  s->Count = File_list_count;
  s->Visible = SELECTOR_LINES;
  s->Position = List_first;
  Compute_scroller_cursor(s);
  Draw_scroller_cursor(s);
}

// The folder, and after it the highlighted file's whole name, which the
// list and the name field cut.
static void Draw_path() {
  Window_block(7, 43, 296, 8, Menu_light);
  const File_entry* e = File_entry_at(List_first + List_line);
  char text[38];
  Entry_path_text(Glyph_text(Selector_directory).c_str(), e && !e->Directory ? Glyph_text(e->Name).c_str() : "", text);
  Value(7, 43, text);
}

static void Draw_filter_name() {
  const Format_entry* f = Format_of(Format_filter);
  Value(83, 65, f ? f->Name : "*.*");
}

static void Draw_comment_area(const char* text) {
  Window_block(COMMENT_X, COMMENT_Y, 256, 8, Menu_light);
  char shown[33];
  Copy_text(shown, Glyph_text(text).c_str(), sizeof shown);
  Value(COMMENT_X, COMMENT_Y, shown);
}

static void Draw_name_field() {
  Window_block(NAME_X, NAME_Y, 8 * NAME_VISIBLE, 8, Menu_light);
  char shown[NAME_VISIBLE + 1];
  Copy_text(shown, Glyph_text(Main_page.File_name).c_str(), sizeof shown);
  Value(NAME_X, NAME_Y, shown);
}

// Clears what the last preview showed and starts the wait for the next.
static void Restart_preview() {
  Window_block(226, 55, 72, 16, Menu_light);
  Window_block(27, 74, 80, 8, Menu_light);
  Window_block(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H, Menu_light);
  Draw_comment_area(Comment_editable() ? Main_page.Comment : Main_page.File_name);
  Sel.Preview_due = true;
  Sel.Preview_start = Milliseconds();
}

// The highlighted entry's name becomes File_name and shows; with
// `keep_save_name` in save mode, the name to save under stays instead.
static void Take_highlighted_name(bool keep_save_name) {
  const File_entry* e = File_entry_at(List_first + List_line);
  if (Sel.Save && keep_save_name) {
    Copy_text(Main_page.File_name, Sel.Save_name, PATH_SIZE);
  } else if (e) {
    Copy_text(Main_page.File_name, e->Name, PATH_SIZE);
    if (Sel.Save && !e->Directory) Copy_text(Sel.Save_name, e->Name, PATH_SIZE);
  }
  Draw_name_field();
  Draw_path();
}

// Keeps the position inside the list.
static void Clamp_position() {
  if (File_list_count == 0 || List_first < 0 || List_line < 0 || List_line >= SELECTOR_LINES ||
      List_first + List_line >= File_list_count) {
    List_first = List_line = 0;
  }
  if (List_first > 0 && List_first + SELECTOR_LINES > File_list_count) {
    int index = List_first + List_line;
    Place_found_entry(index, File_list_count, &List_first, &List_line);
  }
}

static void Reread_list() {
  Read_file_list(Selector_directory, Format_filter);
  Sort_file_list();
  Clamp_position();
  Sel.Search[0] = 0;
}

// The list, its scroller, the name and (when it changed) a new preview wait.
// A move by the user takes the highlighted name; a new list (another
// directory, place or filter) keeps the name a save would take.
static void Show_position(bool force_preview, bool keep_save_name = false) {
  char before[PATH_SIZE];
  Copy_text(before, Main_page.File_name, PATH_SIZE);
  int highlighted = List_first + List_line;
  Draw_list();
  Update_list_scroller();
  Take_highlighted_name(keep_save_name);
  if (force_preview || strcmp(before, Main_page.File_name) != 0 || highlighted != Sel.Previewed_index) {
    Sel.Previewed_index = highlighted;
    Restart_preview();
  }
}

// Save mode: the entry of the name to save under, when the list has it, is
// highlighted.
static void Highlight_save_name() {
  if (!Sel.Save) return;
  int index = Find_file_entry(Sel.Save_name);
  const File_entry* e = File_entry_at(index);
  if (e && !e->Directory) Place_found_entry(index, File_list_count, &List_first, &List_line);
}

// Enters `name` (".." or a subdirectory) and highlights where the user came from.
static void Enter_directory(const char* name) {
  std::string current = Selector_directory;
  std::string target;
  std::string highlight = "..";
  if (strcmp(name, "..") == 0) {
    if (current == "/") return;
    std::string trimmed = current.substr(0, current.size() - 1);
    size_t slash = trimmed.rfind('/');
    highlight = trimmed.substr(slash + 1);
    target = trimmed.substr(0, slash + 1);
  } else {
    target = current + name + "/";
  }
  if (target.size() >= PATH_SIZE || !Can_access(target.c_str(), ACCESS_SEARCH)) return;
  Copy_text(Selector_directory, target.c_str(), PATH_SIZE);
  Reread_list();
  int index = Find_file_entry(highlight.c_str());
  if (index >= 0) Place_found_entry(index, File_list_count, &List_first, &List_line);
  else List_first = List_line = 0;
  Draw_path();
  Show_position(true, true);
}

// True when the name was a file and the selector closes.
// The format a name is saved in: the filter's, unless its extension is
// another format's alone (pic.gif typed under the PNG filter is a GIF; the
// file must not hold what another program would not read under that name).
static int Format_of_typed_name(const char* name, int filter) {
  if (Extension_matches(name, filter) || !strrchr(name, '.')) return filter;
  int found = 0;
  for (int format = 1; format <= FORMAT_COUNT; format++)
    if (Extension_matches(name, format)) {
      if (found) return filter;
      found = format;
    }
  return found ? found : filter;
}

// The formats of the format list in order: "*.*" and every format when
// loading, every format when saving a picture, the palette formats when
// saving a palette.
// A format this save may write: a palette format for a palette, the one
// format when the command names one.
static bool Offered_for_saving(int format) {
  return !(Sel.Palettes && Format_of(format)->Has_picture) && !(Sel.Only_format && format != Sel.Only_format);
}

static int Listed_formats(int out[FORMAT_COUNT + 1]) {
  int n = 0;
  if (!Sel.Save) out[n++] = 0;
  for (int f = 1; f <= FORMAT_COUNT; f++)
    if (!Sel.Save || Offered_for_saving(f)) out[n++] = f;
  return n;
}

static int List_position_of(int format) {
  int formats[FORMAT_COUNT + 1];
  int n = Listed_formats(formats);
  for (int i = 0; i < n; i++)
    if (formats[i] == format) return i;
  return 0;
}

static int Listed_format_at(int position) {
  int formats[FORMAT_COUNT + 1];
  int n = Listed_formats(formats);
  return formats[position < 0 ? 0 : position >= n ? n - 1 : position];
}

static bool Confirm_name(const char* name) {
  if (!name[0]) return false;  // an empty directory list, or nothing typed
  std::string path = std::string(Selector_directory) + name;
  if (strcmp(name, "..") == 0 || Is_directory(path)) {
    char copy[PATH_SIZE];
    Copy_text(copy, name, PATH_SIZE);
    Enter_directory(copy);
    return false;
  }
  if (name != Main_page.File_name) Copy_text(Main_page.File_name, name, PATH_SIZE);
  Copy_text(Main_page.Directory, Selector_directory, PATH_SIZE);
  if (Sel.Save) {
    int typed = Format_of_typed_name(name, Format_filter);
    // A palette is saved as a palette whatever the name says.
    bool kept = !Offered_for_saving(typed);
    Main_page.File_format = (byte)(kept ? Format_filter : typed);
  }
  // The next start opens here.
  Copy_text(Settings.Last_directory, Selector_directory, PATH_SIZE);
  return true;
}

static void Go_to_place(int index) {
  if (index < 0 || index >= Place_count) return;
  if (!Can_access(Places[index].Path, ACCESS_SEARCH)) return;
  Copy_text(Selector_directory, Places[index].Path, PATH_SIZE);
  List_first = List_line = 0;
  Reread_list();
  Draw_path();
  Show_position(true, true);
}

// The other contexts listing this directory start again at the top.
static void Reset_other_positions() {
  Selector_memory* others[] = {&Spare_selector, &Brush_file.Selector, &Palette_file.Selector, &Animation_file.Selector};
  for (Selector_memory* m : others)
    if (strcmp(m->Directory, Selector_directory) == 0) m->First = m->Line = 0;
}

static void Delete_highlighted() {
  const File_entry* e = File_entry_at(List_first + List_line);
  if (!e || e->Name[0] == '.') return;
  bool directory = e->Directory;
  std::string path = std::string(Selector_directory) + e->Name;
  Hide_cursor();
  Value(127, 107, directory ? "Remove" : "Delete");
  Value(127, 115, directory ? "dir. ?" : "file ?");
  Value(127, 123, "Yes/No");
  Show_cursor();
  Present();  // the key wait presents only once a key came
  int answer = 0;
  while (answer == 0) {
    int key = Wait_key() & 0xFF;
    if (key == 'Y' || key == 'N' || key == KEY_ESC) answer = key;
  }
  Hide_cursor();
  Window_block(127, 107, 48, 24, Menu_light);
  Show_cursor();
  if (answer != 'Y') return;
  bool removed = directory ? Remove_directory(path.c_str()) : Remove_file(path.c_str());
  if (!removed) {
    std::string text = std::string(directory ? "Cannot remove " : "Cannot delete ") + e->Name + ": " + strerror(errno);
    Error_box(text.c_str(), "Error");
    return;
  }
  Hide_cursor();
  Position_after_delete(File_list_count, &List_first, &List_line);
  Reread_list();
  Draw_path();
  Show_position(true, true);
  Reset_other_positions();
  Show_cursor();
}

// ---------------------------------------------------------------- preview

static void Preview_sink(int x, int y, byte color) {
  if (x < 0 || y < 0 || x >= Sel.Preview_width || y >= Sel.Preview_height) return;
  if (x % Sel.Step_x || y % Sel.Step_y) return;
  Put_screen_pixel(Window_x + PREVIEW_X + x / Sel.Step_x, Window_y + PREVIEW_Y + y / Sel.Step_y, color);
}

static void Preview_prepare(int width, int height, int64_t file_size, int format) {
  char text[16];
  Window_block(226, 55, 72, 16, Menu_light);
  Image_size_text(width, height, text);
  Value(226, 55, text);
  File_size_text(file_size, text);
  Value(226, 63, text);
  int number = format & 0xFF;
  Window_block(27, 74, 80, 8, Menu_light);
  const Format_entry* f = Format_of(number);
  if (number != Format_filter && f) {
    Label(27, 74, "but is:");
    Value(83, 74, f->Name);
  }
  Window_block(COMMENT_X, COMMENT_Y, 256, 8, Menu_light);
  if (f && f->Has_comment) Draw_comment_area(Main_page.Comment);
  Sel.Preview_width = width;
  Sel.Preview_height = height;
  Preview_steps(width, height, Settings.Maximize_preview != 0, &Sel.Step_x, &Sel.Step_y);
  int w = (width + Sel.Step_x - 1) / Sel.Step_x, h = (height + Sel.Step_y - 1) / Sel.Step_y;
  Window_block(PREVIEW_X, PREVIEW_Y, std::min(w, (int)PREVIEW_W), std::min(h, (int)PREVIEW_H), Menu_black);
}

// A palette file's preview: its 256 colours as 16 columns of 5 x 5 blocks.
static void Draw_palette_preview() {
  for (int i = 0; i < 256; i++)
    Fill_screen_block(Window_x + 186 + 7 * (i / 16), Window_y + 90 + 5 * (i % 16), 5, 5, (byte)i);
}

static void Run_preview() {
  Sel.Preview_due = false;
  const File_entry* e = File_entry_at(List_first + List_line);
  if (!e || e->Directory) return;
  Hide_cursor();
  Copy_text(Main_page.Directory, Selector_directory, PATH_SIZE);
  Sel.Preview_width = Sel.Preview_height = 0;
  Sel.Step_x = Sel.Step_y = 1;
  // The highlighted file, also while a save keeps another name.
  char name[PATH_SIZE];
  Copy_text(name, Main_page.File_name, PATH_SIZE);
  Copy_text(Main_page.File_name, e->Name, PATH_SIZE);
  // A save writes the comment as the user left it, not that of the last
  // file shown.
  char comment[COMMENT_SIZE];
  Copy_text(comment, Main_page.Comment, COMMENT_SIZE);
  Load_picture_file(nullptr, !Sel.Brush);
  if (Sel.Save) Copy_text(Main_page.Comment, comment, COMMENT_SIZE);
  Copy_text(Main_page.File_name, name, PATH_SIZE);
  memcpy(Main_page.Palette, Sel.Kept_palette, sizeof(Palette));
  Main_modified = Sel.Kept_modified;
  Main_page.Width = Sel.Kept_width;
  Main_page.Height = Sel.Kept_height;
  Show_cursor();
}

// ---------------------------------------------------------------- events

static void Open_selector_window() {
  char title[32];
  snprintf(title, sizeof title, "%s %s", Sel.Save ? "Save" : "Load", Sel.What);
  Open_window(SELECTOR_WIDTH, SELECTOR_HEIGHT, title);

  Add_button(125, 89, 51, 14, "Delete", 0, true, KEY_DELETE);
  Sel.Delete_button = Gadget_count;
  Add_button(125, 139, 51, 14, "Cancel", 0, true, KEY_ESC);
  Sel.Cancel_button = Gadget_count;
  Add_button(125, 157, 51, 14, Sel.Save ? "Save" : "Load", 0, true, KEY_ENTER);
  Sel.Ok_button = Gadget_count;

  Sunken_frame(7, 88, 100, 84);
  Add_zone(LIST_X, LIST_Y, 96, 80);
  Sel.List_zone = Gadget_count;
  Sel.List_scroller = Add_scroller(110, 89, 82, File_list_count, SELECTOR_LINES, List_first);
  Sel.List_scroller_number = Gadget_count;

  Double_frame(7, 51, 103, 35);
  Label(27, 65, "Format:");
  int listed[FORMAT_COUNT + 1];
  int formats = Listed_formats(listed);
  int position = List_position_of(Format_filter);
  Sel.Format_scroller = Add_scroller(12, 55, 27, formats, 1, position);
  // From the last format one more click is the first: no long way back.
  Sel.Format_scroller->Wraps = true;
  Sel.Format_scroller_number = Gadget_count;
  Draw_filter_name();

  Double_frame(116, 51, 187, 35);
  Label(120, 55, "Image size :");
  Label(120, 63, "File size  :");
  Label(120, 73, "File name:");
  Add_input_zone(202, 73, 12);
  Sel.Name_zone_number = Gadget_count;

  Sunken_frame(179, 88, 124, 84);

  Label(7, 176, "Txt:");
  Add_input_zone(44, 174, 32);
  Sel.Comment_zone_number = Gadget_count;

  // Places: the label at the left of each button, the kind's icon beside it.
  Sel.First_place_button = Gadget_count + 1;
  int top = Place_count > 13 ? 18 : 23;
  for (int i = 0; i < Place_count; i++) {
    int x = 8 + 20 * (i % 13), y = top + 12 * (i / 13);
    Add_button(x, y, 19, 11, "", 0, true, Place_shortcut(Places[i].Label));
    char label[2] = {Places[i].Label, 0};
    Print_window_text(x + 2, y + 2, label, Menu_black, Menu_light);
    int kind = Places[i].Kind;
    if (kind < 0 || kind >= DRIVE_ICON_COUNT) kind = 2;
    for (int r = 0; r < DRIVE_ICON_SIZE; r++)
      for (int c = 0; c < DRIVE_ICON_SIZE; c++) {
        byte p = Drive_icons[kind][r * DRIVE_ICON_SIZE + c];
        if (p != Menu_trans) Window_pixel(x + 10 + c, y + 2 + r, p);
      }
  }
}

// A typed path: its directory becomes the selector's, and its name, when
// it has one, is confirmed there.  False (the name left to the caller)
// when the text is no path.
static bool Go_to_typed_path(char* name) {
  if (!strchr(name, '/') && strcmp(name, "~") != 0) return false;
  std::string directory, last;
  if (!Resolve_typed_path(name, Selector_directory, Home_directory().c_str(), &directory, &last) ||
      directory.size() >= PATH_SIZE) {
    std::string text = std::string("Cannot go to ") + name + ": no such directory";
    Error_box(text.c_str(), "Error");
    return true;
  }
  Copy_text(Selector_directory, directory.c_str(), PATH_SIZE);
  List_first = List_line = 0;
  Reread_list();
  Draw_path();
  Copy_text(name, last.c_str(), PATH_SIZE);
  if (!name[0]) {
    Show_position(true, true);
    return true;
  }
  int index = Find_file_entry(name);
  if (index >= 0) Place_found_entry(index, File_list_count, &List_first, &List_line);
  Show_position(true, true);
  return false;
}

static void Edit_file_name(bool* done) {
  Wait_buttons_change();
  char name[PATH_SIZE];
  Copy_text(name, Main_page.File_name, PATH_SIZE);
  bool entered = Read_line(NAME_X, NAME_Y, name, PATH_SIZE - 1, NAME_VISIBLE, FILE_PATH);
  // A press elsewhere keeps the name for the button it went to.
  bool confirming = !Line_ended_by_press;
  Hide_cursor();
  if (entered && Go_to_typed_path(name)) entered = false;
  if (entered) {
    const Format_entry* f = Format_of(Format_filter);
    if (!strchr(name, '.') && f) {
      // A name without an extension gets the chosen format's, in lower case.
      std::string extension = Format_extension(Format_filter);
      size_t n = strlen(name);
      if (n + 1 + extension.size() < PATH_SIZE) {
        name[n] = '.';
        memcpy(name + n + 1, extension.c_str(), extension.size() + 1);
      }
    }
    Copy_text(Main_page.File_name, name, PATH_SIZE);
    if (Sel.Save) Copy_text(Sel.Save_name, name, PATH_SIZE);
    if (confirming && Confirm_name(name)) *done = true;
  }
  if (!*done) Draw_name_field();
  Show_cursor();
}

static void Edit_comment() {
  Wait_buttons_change();
  Read_line(COMMENT_X, COMMENT_Y, Main_page.Comment, COMMENT_SIZE - 1, 32, TEXT);
}

// Handles the gadget `number`; sets *done and *confirmed when the window ends.
static void Gadget_used(int number, bool* done, bool* confirmed) {
  if (number == Sel.Ok_button) {
    if (Confirm_name(Main_page.File_name)) *done = *confirmed = true;
  } else if (number == Sel.Cancel_button) {
    *done = true;
  } else if (number == Sel.Delete_button) {
    Delete_highlighted();
  } else if (number == Sel.List_zone) {
    int line = (Mouse_y - Window_y - LIST_Y) / 8;
    if (line < 0) line = 0;
    if (line > SELECTOR_LINES - 1) line = SELECTOR_LINES - 1;
    if (File_list_count > 0) {
      if (List_first + line > File_list_count - 1) line = File_list_count - 1 - List_first;
      Wait_buttons_change();
      Hide_cursor();
      if (line == List_line) {
        // The line's own entry: in a save the name field may hold another
        // name, and ".." must be entered, not saved over.
        char name[LIST_NAME_SIZE];
        Copy_text(name, File_entry_at(List_first + line)->Name, LIST_NAME_SIZE);
        if (Confirm_name(name)) *done = *confirmed = true;
      } else {
        List_line = line;
        Show_position(false);
      }
      Show_cursor();
    }
  } else if (number == Sel.List_scroller_number) {
    Hide_cursor();
    List_first = Scroller_value;
    Show_position(false);
    Show_cursor();
  } else if (number == Sel.Format_scroller_number) {
    Hide_cursor();
    Format_filter = (byte)Listed_format_at(Scroller_value);
    Window_block(83, 65, 24, 8, Menu_light);
    Draw_filter_name();
    List_first = List_line = 0;
    Reread_list();
    if (Sel.Save) {
      Name_for_format(Sel.Save_name, PATH_SIZE, Format_filter);
      Highlight_save_name();
    }
    Show_position(true, true);
    Show_cursor();
  } else if (number == Sel.Comment_zone_number) {
    if (Comment_editable()) Edit_comment();
  } else if (number == Sel.Name_zone_number) {
    Edit_file_name(done);
    if (*done) *confirmed = true;
  } else if (number >= Sel.First_place_button && number < Sel.First_place_button + Place_count) {
    Hide_cursor();
    Go_to_place(number - Sel.First_place_button);
    Show_cursor();
  }
}

// Keys without a button; true when the key meant something here.
static bool Key_used(int key, bool* done, bool* confirmed) {
  if (key == 0 || (key & KEY_RELEASE) || (key & (KEY_CTRL | KEY_ALT))) return false;
  int k = key & 0xFF;
  if (k == KEY_BACKSPACE) {
    if (strcmp(Selector_directory, "/") != 0) {
      Hide_cursor();
      if (Confirm_name("..")) *done = *confirmed = true;
      Show_cursor();
    }
    return true;
  }
  if (!List_move(k, File_list_count, &List_first, &List_line)) return false;
  Hide_cursor();
  Show_position(false);
  Show_cursor();
  return true;
}

static void Type_ahead(int c) {
  size_t n = strlen(Sel.Search);
  if (n >= TYPE_AHEAD_MAX) return;
  Sel.Search[n] = Upper((char)c);
  Sel.Search[n + 1] = 0;
  int index = Type_ahead_find(Sel.Search, Settings.Find_file_fast);
  if (index < 0) {
    Sel.Search[n] = 0;
    return;
  }
  Hide_cursor();
  Place_found_entry(index, File_list_count, &List_first, &List_line);
  Show_position(false);
  Show_cursor();
}

static bool Run_selector(bool save_mode, bool brush, bool palettes, int only_format, const char* what);

bool Run_file_selector(bool save_mode, bool brush) {
  return Run_selector(save_mode, brush, false, 0, brush ? "brush" : "picture");
}
bool Run_palette_selector(bool save_mode) { return Run_selector(save_mode, true, true, 0, "palette"); }
bool Run_animation_selector() { return Run_selector(true, true, false, FORMAT_GIF, "animation"); }

static bool Run_selector(bool save_mode, bool brush, bool palettes, int only_format, const char* what) {
  memset(&Sel, 0, sizeof Sel);
  Sel.Save = save_mode;
  Sel.Brush = brush;
  Sel.Palettes = palettes;
  Sel.Only_format = only_format;
  Sel.What = what;
  // 1. What the previews and the window may change.
  memcpy(Sel.Kept_palette, Main_page.Palette, sizeof(Palette));
  Sel.Kept_back_color = Back_color;
  Sel.Kept_modified = Main_modified;
  Sel.Kept_width = Main_page.Width;
  Sel.Kept_height = Main_page.Height;
  Copy_text(Sel.Kept_comment, Main_page.Comment, COMMENT_SIZE);

  // 2. and 3.
  if (save_mode) {
    if (Format_filter == 0) {
      Format_filter = Main_page.File_format;
      List_first = List_line = 0;
    }
    if (Format_filter > FORMAT_COUNT) Format_filter = FORMAT_COUNT;
    if (Format_filter == 0) Format_filter = FORMAT_PNG;
    if (palettes && Format_of(Format_filter)->Has_picture) Format_filter = FORMAT_JASC;
    if (only_format) Format_filter = (byte)only_format;
  } else if (Format_filter > FORMAT_COUNT) {
    Format_filter = 0;
  }
  if (Selector_directory[0] == 0)
    Copy_text(Selector_directory, Main_page.Directory[0] ? Main_page.Directory : Current_directory().c_str(),
              PATH_SIZE);
  if (!Can_access(Selector_directory, ACCESS_SEARCH) || !Is_directory(Selector_directory))
    Copy_text(Selector_directory, Current_directory().c_str(), PATH_SIZE);
  size_t n = strlen(Selector_directory);
  if (n == 0 || (Selector_directory[n - 1] != '/' && n + 1 < PATH_SIZE)) strcat(Selector_directory, "/");
  Read_file_list(Selector_directory, Format_filter);
  Sort_file_list();
  Clamp_position();

  if (save_mode) {
    Copy_text(Sel.Save_name, Main_page.File_name, PATH_SIZE);
    Name_for_format(Sel.Save_name, PATH_SIZE, Format_filter);
    Highlight_save_name();
  }

  File_selector_open = true;
  Clear_typed_chars();
  Open_selector_window();
  Draw_path();
  Show_position(true, true);

  // 4.
  Upper_hooks.Preview_sink = Preview_sink;
  Upper_hooks.Preview_prepare = Preview_prepare;
  Upper_hooks.Palette_preview = Draw_palette_preview;
  Pixel_sink = Preview_sink;
  Show_cursor();

  bool done = false, confirmed = false;
  while (!done) {
    int event = Window_event();
    int key = Key;
    bool used = false;
    if (event > 0) {
      Sel.Search[0] = 0;
      Gadget_used(event, &done, &confirmed);
      used = true;
    } else if (event == 0) {
      used = Key_used(key, &done, &confirmed);
    }
    if (used || (key & (KEY_CTRL | KEY_ALT))) {
      Clear_typed_chars();
    } else if (!done) {
      for (int c; (c = Take_typed_char()) != 0;) Type_ahead(c);
    }
    if (!done && Sel.Preview_due && Milliseconds() - Sel.Preview_start > Preview_wait_ms()) Run_preview();
  }

  // Closing.
  if (!confirmed) Copy_text(Main_page.Comment, Sel.Kept_comment, COMMENT_SIZE);
  memcpy(Main_page.Palette, Sel.Kept_palette, sizeof(Palette));
  Back_color = Sel.Kept_back_color;
  Main_modified = Sel.Kept_modified;
  Main_page.Width = Sel.Kept_width;
  Main_page.Height = Sel.Kept_height;
  Upload_palette(Main_page.Palette);
  Derive_menu_colors(Main_page.Palette);
  Pixel_sink = Picture_sink;
  Upper_hooks.Preview_sink = nullptr;
  Upper_hooks.Preview_prepare = nullptr;
  Upper_hooks.Palette_preview = nullptr;
  Close_window();
  if (!brush) Release_button(save_mode ? BUTTON_SAVE : BUTTON_LOAD);
  Free_file_list();
  File_selector_open = false;
  Show_cursor();
  return confirmed;
}
