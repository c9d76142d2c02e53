// Start-up and shut-down (see startup.h).
#include "app/startup.h"
#include "gui/buttons.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/file_output.h"
#include "core/settings.h"
#include "gui/shortcuts.h"
#include "files/skin.h"
#include "app/main_loop.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/distort.h"
#include "drawing/effects.h"
#include "drawing/fill.h"
#include "drawing/gradient.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "drawing/pipette.h"
#include "drawing/shapes.h"
#include "drawing/spray.h"
#include "gui/file_commands.h"
#include "files/format.h"
#include "gui/info_windows.h"
#include "gui/menu_bar.h"
#include "gui/page_commands.h"
#include "history/backup.h"
#include "history/spare.h"
#include "palette/color_match.h"
#include "palette/cycling.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "app/image_output.h"
#include "drawing/engine.h"
#include "display/status.h"
#include "core/hooks.h"
#include "display/hooks.h"
#include "gui/error_window.h"
#include "platform/hooks.h"

static const char WINDOW_TITLE[] = "Vemra";

static void Startup_error() { Error_box("Error", "Error"); }

// What Load_settings found wrong at start, told once the screen exists.
static std::string Settings_notice;

static void Page_identity(Page* page, const char* directory) {
  Copy_text(page->Directory, directory, PATH_SIZE);
  Copy_text(page->File_name, "Untitled.png", PATH_SIZE);
  page->File_format = 13;
  std::memset(page->Comment, 0, COMMENT_SIZE);
}

// The configuration files of an installation live per user; a first start
// makes their directory and copies the installed defaults into it.  What
// fails here shows when the files are written at quit.
static void Prepare_config_directory() {
  std::string config = Config_directory(), data = Program_directory_path;
  Copy_text(Config_directory_path, config.c_str(), PATH_SIZE);
  if (config == data || !Make_directories(config)) return;
  const char* defaults[] = {SHORTCUT_FILE_NAME, SETTINGS_FILE_NAME};
  for (const char* name : defaults)
    if (!File_exists(config + name) && File_exists(data + name))
      Save_copy((data + name).c_str(), (config + name).c_str(), OWN_LINKS_ONLY);
}

void Initialise() {
  Install_hooks();
  // 1. Empty backup lists.
  Main_backups = Backup_list{0, 0, nullptr};
  Spare_backups = Backup_list{0, 0, nullptr};
  Blank_page(&Main_page);
  Blank_page(&Spare_page);

  // 2. The colour-distance tables are computed on the fly by Color_distance.

  // 3. Where the program lives and where the user is.
  Copy_text(Program_directory_path, Data_directory().c_str(), PATH_SIZE);
  Prepare_config_directory();
  std::string current = Current_directory();
  Init_load_save(current.c_str());

  // 4. Page identity.
  Page_identity(&Main_page, current.c_str());
  Page_identity(&Spare_page, current.c_str());

  // 5. Both views at their start values.
  View_state start_view;
  Default_view(&start_view);
  Load_view(&start_view);
  Default_view(&Spare_view);

  // 6.
  Build_video_modes();
  Display_full_screen = false;

  // 7. Program-wide defaults.
  Quit_requested = false;
  Menu_visible = true;
  Fore_color = 15;
  Back_color = 0;
  Palette_offset = 0;
  Cursor_shape = CURSOR_TARGET;
  Cursor_hidden = false;
  Paintbrush_x = Paintbrush_y = 0;
  Paintbrush_shape = 0;
  Paintbrush_preview_off = false;
  Pixel_sink = Picture_sink;
  Operation_stack_depth = 0;
  Freehand_mode = OP_CONTINUOUS_DRAW;
  Line_mode = OP_LINE;
  Curve_mode = OP_CURVE_3_POINTS;
  Init_effects();
  Reset_cycling();
  Init_spray();
  Build_zoom_multiples();
  std::memset(Special_shortcuts, 0, sizeof Special_shortcuts);
  Reset_raw_input();
  Reset_main_loop();

  // 8. The button table and the operation table.
  Init_buttons();
  Init_operation_table();
  Register_line_operations();
  Register_shape_operations();
  Register_fill_operations();
  Register_brush_operations();
  Register_distort_operation();
  Register_pipette_operations();
  Cursor_held = false;

  // 9. The skin (it reports its own problems).
  Init_paintbrush_presets();
  Load_skin();
  Select_gradation(0);

  // 10. Settings and shortcuts.
  Default_settings(&Settings);
  // What was wrong with the file is told once the screen exists.
  Load_settings(&Settings);
  Settings_notice = Settings_file_notice();
  Start_in_last_directory();
  Menu_references[REF_BLACK] = Settings.Black_color;
  Menu_references[REF_DARK] = Settings.Dark_color;
  Menu_references[REF_LIGHT] = Settings.Light_color;
  Menu_references[REF_WHITE] = Settings.White_color;

  // 11. The skin's palette and the interface colours matched to it.
  std::memcpy(Main_page.Palette, Default_palette, sizeof(Palette));
  Menu_black = 0;
  Menu_dark = 25;
  Menu_light = 7;
  Menu_white = 15;
  Menu_trans = 1;
  Derive_menu_colors(Main_page.Palette);

  // 12.
  Switch_sieve(false);
  Choose_sieve_preset(0);
  for (int i = 0; i < 256; i++) Copy_tags[i] = true;

  // 13. User brush and paintbrush buffers.
  std::free(Brush);
  Brush = (byte*)std::malloc(1);
  if (!Brush) Startup_error();
  Brush_width = Brush_height = Brush ? 1 : 0;
  if (!Init_paintbrush()) Startup_error();

  // 14. The first video mode.
  Current_video_mode = -1;
  Set_window_scale(Settings.Window_scale);
  Set_video_mode(VIDEO_MODE_640_480);
  // From here on errors show in the program's own screen, drawn with the
  // skin's font (without a skin the system box goes on telling them).
  if (Screen_buffer && Cursor_bitmaps_loaded) Platform_hooks.Screen_error_box = Error_window;

  // 15. Both pages.
  if (!Allocate_backup_lists(Settings.Undo_pages + 1, Screen_width, Screen_height)) Startup_error();

  // 16. A blank picture, the view and the menu bar.
  if (Main_page.Pixels) std::memset(Main_page.Pixels, 0, (size_t)Main_page.Width * Main_page.Height);
  Compute_magnifier_layout();
  Compute_limits();
  Screen_to_picture();
  Draw_menu_bar();
  Show_cursor();

  // 17.
  Main_modified = false;
  Spare_modified = false;

  // 18. The freehand tool.
  Run_button(BUTTON_FREEHAND, 1);

  // 19.
  if (Brush) {
    Brush[0] = Menu_white;
    Brush_width = Brush_height = 1;
    Brush_offset_x = Brush_offset_y = 0;
  }
  Set_window_title(Main_page.File_name);
}

void Release_program() {
  Platform_hooks.Screen_error_box = nullptr;
  Hide_cursor();
  // 1.
  Release_paintbrush();
  std::free(Brush);
  Brush = nullptr;
  Brush_width = Brush_height = 0;
  // 2. and 3.
  Resize_backup_lists(0);
  Free_backup_lists();
  // 4.
  Close_screen();
}

void Shut_down() {
  // Written while the screen still exists, so that a failure is reported
  // in the program's window; nothing else depends on it.
  if (Save_settings(&Settings) != 0) Show_write_failure();
  Release_program();
}

static std::string Start_files[2];

void Set_start_files(const char* main_file, const char* spare_file) {
  const char* files[2] = {main_file, spare_file};
  for (int i = 0; i < 2; i++) {
    Start_files[i] = files[i] ? files[i] : "";
    // The page keeps the file's directory: make it absolute now.
    if (!Start_files[i].empty() && Start_files[i][0] != '/') Start_files[i] = Current_directory() + Start_files[i];
  }
}

static void Open_start_files() {
  std::string main_file = Start_files[0], spare_file = Start_files[1];
  Start_files[0].clear();
  Start_files[1].clear();
  if (!main_file.empty()) Open_dropped_file(main_file.c_str());
  if (spare_file.empty()) return;
  Jump_to_spare_page();
  Open_dropped_file(spare_file.c_str());
  Jump_to_spare_page();
}

bool Start_program() {
  if (!Platform_create_window(640, 480, WINDOW_TITLE)) {
    Error_box("Error", "Error");
    return false;
  }
  Initialise();
  if (!Settings_notice.empty()) Error_box(Settings_notice.c_str(), "Error");
  Report_shortcut_file();
  if (Settings.Opening_message) Credits_window();
  Release_logo();
  Open_start_files();
  return true;
}

int Run_program() {
  if (!Start_program()) return 1;
  Main_loop();
  Shut_down();
  return 0;
}

// ---------------------------------------------------------------- hooks

static int Quit_button_key() {
  int k = Button_table[BUTTON_QUIT].Left_shortcut;
  return (k == NO_SHORTCUT) ? 0 : k;
}

void Install_hooks() {
  if (!Upper_hooks.Quit_shortcut_key) Upper_hooks.Quit_shortcut_key = Quit_button_key;
  Install_drawing_hooks();
  Install_gui_hooks();
  Upper_hooks.Reset_main_loop = Reset_main_loop;
  Core_hooks.Load_shortcuts = Load_shortcuts;
  Core_hooks.Save_shortcuts = Save_shortcuts;
}

// ---------------------------------------------------------------- script hooks

bool Dump_main_page(const char* path) {
  if (!Main_page.Pixels) return false;
  return Write_indexed_image(path, Main_page.Width, Main_page.Height, Main_page.Pixels, Main_page.Palette);
}

// What the user sees: the poll hides the cursor before it pumps, so show it
// for the picture.
static bool Screenshot(const char* path) {
  bool shown = Cursor_shown;
  if (!shown) Show_cursor();
  std::vector<unsigned char> rgb;
  bool ok = Screen_rgb(&rgb) && Write_rgb_image(path, Screen_width, Screen_height, rgb.data());
  if (!shown) Hide_cursor();
  return ok;
}

static int Close_key() { return Shortcut_of("Quit program"); }

void Install_script_hooks() {
  Platform_hooks.Screenshot = Screenshot;
  Platform_hooks.Dump_page = Dump_main_page;
  Upper_hooks.Quit_shortcut_key = Close_key;
}
