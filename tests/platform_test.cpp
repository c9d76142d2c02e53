// System queries of the platform layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/platform.h"

// Real machine values are checked by bounds, a trailing slash or the build directory, while the
// place list is checked exactly against a made-up mounts table. Overrides are undone before each
// test ends.
TEST(Platform, MemoryAndDiskQueries) {
  // At -1 the real amount is reported; 12345 comes back unchanged.
  Available_memory_override = -1;
  EXPECT_GT(Available_memory(), 0);
  Available_memory_override = 12345;
  EXPECT_EQ(Available_memory(), 12345);
  Available_memory_override = -1;
  EXPECT_GT(Free_disk_space("/"), 0);
  // Failure is -1, which keeps it distinct from a full disk with nothing free.
  EXPECT_EQ(Free_disk_space("/no/such/place/at/all"), -1);
  EXPECT_EQ(Free_disk_space(nullptr), -1);
}

TEST(Platform, DirectoriesEndWithASlash) {
  EXPECT_EQ(Current_directory().back(), '/');
  EXPECT_EQ(Home_directory().back(), '/');
  std::string program = Program_directory();
  EXPECT_EQ(program, std::string(VEMRA_BINARY_DIR) + "/");
  Set_program_directory("/tmp/elsewhere");
  EXPECT_EQ(Program_directory(), "/tmp/elsewhere/");
  // An empty string drops the override, so the directory found at first comes back.
  Set_program_directory("");
  EXPECT_EQ(Program_directory(), program);
}

TEST(Platform, PlacesFromTheMountsTable) {
  std::string mounts =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/user/usb\\040stick vfat rw 0 0\n"
      "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
      "server:/export /mnt/nas nfs4 rw 0 0\n"
      "//host/share /mnt/nas2 cifs rw 0 0\n"
      "/dev/sdc1 /mnt/ ext4 rw 0 0\n"
      "garbage\n"
      "/dev/loop0 /run/media/me/1disk udf ro 0 0\n";
  // Nine lines give seven places: six mounts plus the home directory, put second. The proc, bare
  // /mnt/ and garbage lines yield none.
  std::vector<Place> places = Places_from_mounts(mounts);
  ASSERT_EQ(places.size(), 7u);
  EXPECT_EQ(places[0].Label, '/');
  EXPECT_EQ(places[0].Kind, 2);
  EXPECT_EQ(places[1].Label, '~');
  EXPECT_EQ(places[1].Path, Home_directory());
  // The table writes a space as octal \040, decoded here before the slash is added.
  EXPECT_EQ(places[2].Path, "/media/user/usb stick/");
  EXPECT_EQ(places[2].Label, 'U');
  EXPECT_EQ(places[2].Kind, 0);
  EXPECT_EQ(places[3].Label, 'C');
  EXPECT_EQ(places[3].Kind, 3);
  EXPECT_EQ(places[4].Label, 'N');
  EXPECT_EQ(places[4].Kind, 4);
  EXPECT_EQ(places[5].Label, 'A');  // N is taken: the next letter of the name
  EXPECT_EQ(places[5].Kind, 4);
  EXPECT_EQ(places[6].Label, '1');
  EXPECT_EQ(places[6].Kind, 3);
  EXPECT_FALSE(List_places().empty());
}
