// The options of the command-line conversion that change the picture on
// its way: a palette to remap onto, dithering, hardware colour depth,
// transparency, enlargement and colour cycling as an animated GIF.
//   --palette FILE        remap onto FILE's colours (a palette file or a picture)
//   --dither fs|none      Floyd-Steinberg or nearest colour for --palette (by
//                         default fs for true-colour input, none for indexed)
//   --palette-bits N      bits per channel, 1..8
//   --transparent N|none  the transparent index written by PNG and GIF
//   --scale N             each pixel N x N, 1..16
//   --cycle SECONDS       OUT.gif: SECONDS of the active cycling ranges
#pragma once
#include <string>

struct Convert_option_record {
  std::string Palette_path;  // empty: no remap
  int Dither;                // -1 by the input, 0 none, 1 Floyd-Steinberg
  int Palette_bits;          // 0: the default
  int Transparent;           // -2 as loaded, -1 none, else the index
  int Scale;                 // 1..16
  double Cycle_seconds;      // 0: a plain save
};
extern Convert_option_record Convert_options;

// Back to no option.
void Reset_convert_options();
// When argv[*i] is one of these options: 1 and its value taken (*i moves
// onto it), or -1 with `problem` saying what is wrong; 0 for any other argument.
int Take_convert_option(int argc, char** argv, int* i, std::string* problem);
// `text` as a whole decimal number in low..high, into *value; false (value
// untouched) for anything else, the empty text included.
bool Whole_number(const char* text, long low, long high, long* value);

// Before the conversions (after the default settings are in force): the
// depth setting and the palette to remap onto, read once.  False with the
// reason when that palette cannot be read or the options do not go together.
bool Begin_convert_options(std::string* reason);
// Gives back the reduction slot.
void End_convert_options();

// After each input is loaded into the page, before it is saved: the remap
// of an indexed picture, the transparency and the enlargement.  False with
// the reason when it cannot be done.
bool Apply_convert_options(bool has_picture, std::string* reason);

// With --cycle: writes `output` as the animation; returns the exit status
// (a note on standard error when the picture has no active range), with
// the reason of a failure.  `input` names the note.
int Write_cycle_output(const std::string& input, const std::string& output, std::string* reason);
