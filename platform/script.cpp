// Scripted input (see script.h).
#include "platform/script.h"

#include <cstdio>
#include <cstdlib>

static bool Running = false;

static void Default_out_of_input()
{
  std::fprintf(stderr, "vemra: script ran out of input while the program waits for input\n");
  std::fflush(stderr);
  std::exit(3);
}
void (*Script_out_of_input)() = Default_out_of_input;
bool (*Script_screenshot)(const char* path) = nullptr;
bool (*Script_dump_page)(const char* path) = nullptr;
int (*Script_close_key)() = nullptr;

bool Script_load_file(const char* path, std::string* error)
{
  if (error) *error = "scripts are not read yet";
  return false;
}
bool Script_load_text(const std::string& text, std::string* error)
{
  if (error) *error = "scripts are not read yet";
  return false;
}
void Script_start() {}
void Script_stop() { Running = false; }
bool Script_running() { return Running; }
bool Script_finished() { return true; }
bool Script_next_event(Platform_event* event) { return Backend->Next_event(event); }
bool Write_rgb_image(const char*, int, int, const unsigned char*) { return false; }
bool Write_indexed_image(const char*, int, int, const unsigned char*, const unsigned char*) { return false; }
