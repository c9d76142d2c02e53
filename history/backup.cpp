#include "history/backup.h"

Backup_list Main_backups;
Backup_list Spare_backups;
byte* Previous_pixels;
byte* Effect_source;

int64_t Budget_available() { return 0; }
int64_t Backup_memory_used() { return 0; }
bool Can_allocate_page(int width, int height, const Page* other_page) { return false; }
bool Insert_page(Backup_list* list, Page* header, Backup_list* other) { return false; }
void Synchronise_main() {}
void Synchronise_spare() {}
void Adopt_main() {}
void Adopt_spare() {}
void Update_derived_pointers() {}
bool Backup_main_page() { return false; }
void Undo() {}
void Redo() {}
void Undo_command() {}
void Redo_command() {}
bool Discard_current_page() { return false; }
void Kill_page() {}
bool New_main_page(int width, int height) { return false; }
bool New_spare_page(int width, int height) { return false; }
bool Resize_picture(int width, int height) { return false; }
byte* Allocate_with_discard(int64_t bytes) { return nullptr; }
bool Allocate_backup_lists(int capacity, int width, int height) { return false; }
void Resize_backup_lists(int undo_pages) {}
void Free_backup_lists() {}
