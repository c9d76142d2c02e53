// The main page's colour cycling saved as a looping animated GIF.
#pragma once

// Writes `seconds` of Main_page's active cycling ranges at their rates,
// each pixel enlarged to scale x scale (1 to 16), with the page's
// transparent colour; a picture without active ranges gives one frame
// and sets *still.  False (nothing written, File_error left as it was)
// when the file cannot be written or the picture would pass GIF's 65535.
bool Save_cycle_animation(const char* path, double seconds, int scale, bool* still);
