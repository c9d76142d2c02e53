/*
 * Turns RGB triplets into palette indexes by trying methods in turn until one succeeds.
 * Reduce_true_color starts with Reduce_exactly, may then call Reduce_best, and ends with a loop
 * over ever coarser histogram cubes. For each cube Build_palette counts the pixels, splits boxes
 * of cells, orders their mean colours and fills a map from cell to palette index, which the
 * dithering or a plain lookup then reads. The histogram and map live in the shared Cube from
 * Build_palette until Release_cube, and several work arrays are static, so two reductions must not
 * run at once.
 */
#include "palette/reduction.h"

#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "palette/best_reduction.h"

// The first cube has 17 bits, or 131072 cells with a 4-byte count each; the last has 8 bits, or
// 256 cells. No component goes below 2 bits, which keeps each side a multiple of BLOCK.
const Cube_depth Cube_depths[CUBE_DEPTH_COUNT] = {
    {6, 6, 5}, {5, 6, 5}, {5, 5, 5}, {5, 5, 4}, {4, 5, 4}, {4, 4, 4}, {4, 4, 3}, {3, 4, 3}, {3, 3, 3}, {3, 3, 2},
};
int Last_reduction_depth = -1;
int Reduction_first_depth = 0;

enum { AXIS_RED, AXIS_GREEN, AXIS_BLUE };
enum { MAX_BOXES = 256 };

// A box of histogram cells. The outer bounds of the boxes together still cover the whole cube
// after any number of splits, while the tight bounds close in on the cells that hold pixels.
// Splitting works on the tight bounds, the mean is summed over the outer ones. Order_colors fills
// in just Count and Mean and lets Describe_mean add the rest.
struct Color_box {
  int64_t Count;
  int Outer_lo[3], Outer_hi[3];  // cell coordinates, per axis red, green, blue
  int Tight_lo[3], Tight_hi[3];
  int Axis;
  byte Mean[3];
  byte Hue;
  byte Lightness;
};

// The cube being worked on.
static struct {
  // Cell_index and Cell_of_color read these, so they must be set before any cell is addressed.
  int Bits[3];
  uint32_t* Counts;  // Color_cube
  byte* Map;         // Inverse_map
} Cube;

static inline int Cell_index(int r, int g, int b) {
  // Blue takes the lowest bits, so cells that differ only in blue are adjacent and callers can
  // walk them as row[b]. At depths 6, 6, 5 the cell (1, 2, 3) is 1 << 11 | 2 << 5 | 3 = 2115.
  return (r << (Cube.Bits[1] + Cube.Bits[2])) | (g << Cube.Bits[2]) | b;
}

static inline int Cell_of_color(int r, int g, int b) {
  // The top bits of each component are kept: 200 at 5 bits is cell 200 >> 3 = 25.
  return Cell_index(r >> (8 - Cube.Bits[0]), g >> (8 - Cube.Bits[1]), b >> (8 - Cube.Bits[2]));
}

// Recounts the box over the cells of its tight bounds and tightens them
// around the non-empty cells; chooses the split axis.
static void Shrink_box(Color_box* box) {
  // The limits start crossed over, low at the top and high at the bottom, so that the first
  // non-empty cell sets both.
  int lo[3] = {box->Tight_hi[0], box->Tight_hi[1], box->Tight_hi[2]};
  int hi[3] = {box->Tight_lo[0], box->Tight_lo[1], box->Tight_lo[2]};
  bool any = false;
  int64_t count = 0;
  for (int r = box->Tight_lo[0]; r <= box->Tight_hi[0]; r++)
    for (int g = box->Tight_lo[1]; g <= box->Tight_hi[1]; g++) {
      const uint32_t* row = Cube.Counts + Cell_index(r, g, 0);
      for (int b = box->Tight_lo[2]; b <= box->Tight_hi[2]; b++) {
        if (!row[b]) continue;
        count += row[b];
        any = true;
        if (r < lo[0]) lo[0] = r;
        if (r > hi[0]) hi[0] = r;
        if (g < lo[1]) lo[1] = g;
        if (g > hi[1]) hi[1] = g;
        if (b < lo[2]) lo[2] = b;
        if (b > hi[2]) hi[2] = b;
      }
    }
  box->Count = count;
  // With no pixels in the box the crossed limits must not be stored, so the old bounds stay.
  if (any) {
    memcpy(box->Tight_lo, lo, sizeof(lo));
    memcpy(box->Tight_hi, hi, sizeof(hi));
  }
  // Spans are scaled back to component units so that axes of different depth compare fairly: 10
  // cells at 5 bits count as 80.
  int64_t span_r = (int64_t)(box->Tight_hi[0] - box->Tight_lo[0]) << (8 - Cube.Bits[0]);
  int64_t span_g = (int64_t)(box->Tight_hi[1] - box->Tight_lo[1]) << (8 - Cube.Bits[1]);
  int64_t span_b = (int64_t)(box->Tight_hi[2] - box->Tight_lo[2]) << (8 - Cube.Bits[2]);
  // Spans are weighted by how much the component adds to brightness. A red span of 100 (29900)
  // beats a green span of 50 (29350); ties go to green, then to red. A box with more than one cell
  // gets an axis whose span is above zero, which Split_box depends on.
  if (587 * span_g >= 299 * span_r && 587 * span_g >= 114 * span_b) box->Axis = AXIS_GREEN;
  else if (299 * span_r >= 114 * span_b) box->Axis = AXIS_RED;
  else box->Axis = AXIS_BLUE;
}

// False for a box that has shrunk to a single cell, which cannot be cut further.
static bool Splittable(const Color_box* box) {
  for (int a = 0; a < 3; a++)
    if (box->Tight_hi[a] > box->Tight_lo[a]) return true;
  return false;
}

// Sum of the counts of the box's cells whose coordinate on `axis` is `slice`.
static int64_t Slice_count(const Color_box* box, int axis, int slice) {
  int lo[3], hi[3];
  memcpy(lo, box->Tight_lo, sizeof(lo));
  memcpy(hi, box->Tight_hi, sizeof(hi));
  // Pinning both limits of this axis to one coordinate turns the loops below into a walk over a
  // single slice.
  lo[axis] = hi[axis] = slice;
  int64_t sum = 0;
  for (int r = lo[0]; r <= hi[0]; r++)
    for (int g = lo[1]; g <= hi[1]; g++) {
      const uint32_t* row = Cube.Counts + Cell_index(r, g, 0);
      for (int b = lo[2]; b <= hi[2]; b++) sum += row[b];
    }
  return sum;
}

// Cuts the box near the median of its pixels along Axis. Slices with counts 10, 20, 30, 40 at 4 ..
// 7 have half = 50; the running sum reaches 60 at 6, so the first part gets 4 .. 5 and the second
// 6 .. 7. Both end slices of tight bounds hold pixels, so neither part is empty. The copied Count
// and Axis are still those of the parent until Shrink_box runs on the parts.
static void Split_box(const Color_box* box, Color_box* first, Color_box* second) {
  int axis = box->Axis;
  int low = box->Tight_lo[axis], high = box->Tight_hi[axis];
  int64_t half = box->Count / 2, running = 0;
  int s = low;
  for (; s <= high; s++) {
    running += Slice_count(box, axis, s);
    if (running >= half) break;
  }
  if (s > high) s = high;
  // A cut at the lowest slice would leave the first part without cells.
  if (s == low) s = low + 1;
  *first = *box;
  *second = *box;
  first->Outer_hi[axis] = s - 1;
  first->Tight_hi[axis] = s - 1;
  second->Outer_lo[axis] = s;
  second->Tight_lo[axis] = s;
}

// Before the first box whose count is smaller: equal counts keep their arrival order.
static void Insert_box(Color_box* list, int* size, const Color_box* box) {
  int at = 0;
  while (at < *size && list[at].Count >= box->Count) at++;
  // The array must have room for one more box, since the tail moves up by one.
  memmove(list + at + 1, list + at, sizeof(Color_box) * (*size - at));
  list[at] = *box;
  (*size)++;
}

// Lightness and hue byte of the box's mean colour.
static void Describe_mean(Color_box* box) {
  double r = box->Mean[0] / 255.0, g = box->Mean[1] / 255.0, b = box->Mean[2] / 255.0;
  // The cast truncates: pure red gives 0.30 * 255 = 76.5, stored as 76.
  box->Lightness = (byte)((0.30 * r + 0.59 * g + 0.11 * b) * 255);
  double max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  double min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  double d = max - min;
  double angle;
  if (max == 0 || d == 0) {
    // Greys have no hue; -1 scales to a fraction that truncates to 0, so they share the hue byte
    // of pure red.
    angle = -1;
  } else {
    // Each value tells how far a component lies below the largest, from 0 for the largest itself
    // to 1 for the smallest. The largest component then picks the sector: red around 0 degrees,
    // green around 120, blue around 240.
    double rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
    if (r == max) angle = bc - gc;
    else if (g == max) angle = 2 + rc - bc;
    else angle = 4 + gc - rc;
    angle *= 60;
    if (angle < 0) angle += 360;
  }
  // 360 degrees shrink to a byte: green at 120 becomes 85 and blue at 240 becomes 170.
  int hue = (int)(angle * 255 / 360);
  box->Hue = (byte)(hue < 0 ? 0 : hue);
}

static void Describe_box(Color_box* box) {
  int64_t sum[3] = {0, 0, 0};
  for (int r = box->Outer_lo[0]; r <= box->Outer_hi[0]; r++)
    for (int g = box->Outer_lo[1]; g <= box->Outer_hi[1]; g++) {
      const uint32_t* row = Cube.Counts + Cell_index(r, g, 0);
      for (int b = box->Outer_lo[2]; b <= box->Outer_hi[2]; b++) {
        if (!row[b]) continue;
        sum[0] += (int64_t)r * row[b];
        sum[1] += (int64_t)g * row[b];
        sum[2] += (int64_t)b * row[b];
      }
    }
  // The mean is taken over the low corners of the cells, the same points Nearest_color_map
  // measures from. At 5 bits, 3 pixels in cell 10 and 1 in cell 12 sum to 42, and (42 << 3) / 4 =
  // 84. A box without pixels gets 0 rather than a division by zero.
  for (int a = 0; a < 3; a++) box->Mean[a] = box->Count ? (byte)((sum[a] << (8 - Cube.Bits[a])) / box->Count) : 0;
  Describe_mean(box);
}

struct Hue_group {
  double Members, Lowest, Highest, Mean;
};

// Gathers similar hues in one pass and gives all boxes of a group the same hue byte. The result
// depends on list order, because a group's mean moves as boxes join. Hues 10, 20, 40: 10 opens a
// group, 20 joins it and moves the mean to 15, 40 is 25 away and opens another.
static void Group_hues(Color_box* list, int size) {
  Hue_group groups[MAX_BOXES];
  int group_of[MAX_BOXES];
  int count = 0;
  for (int i = 0; i < size; i++) {
    double hue = list[i].Hue;
    int best = -1, best_distance = 0;
    for (int g = 0; g < count; g++) {
      double diff = groups[g].Mean - hue;
      int distance = (int)(diff < 0 ? -diff : diff);
      if (best < 0 || distance < best_distance) {
        best = g;
        best_distance = distance;
      }
    }
    // The distance was truncated to an integer, so a hue 15.9 away still joins.
    if (best >= 0 && best_distance < 16) {
      Hue_group* group = &groups[best];
      group->Mean = (group->Members * group->Mean + hue) / (group->Members + 1);
      group->Members += 1;
      if (hue < group->Lowest) group->Lowest = hue;
      if (hue > group->Highest) group->Highest = hue;
      group_of[i] = best;
    } else {
      groups[count] = {1, hue, hue, hue};
      group_of[i] = count++;
    }
  }
  // Done in a second pass because the means are final only once all boxes have been placed.
  for (int i = 0; i < size; i++) list[i].Hue = (byte)(int)groups[group_of[i]].Mean;
}

// Stable sort on one byte of the box, for at most MAX_BOXES boxes. Boxes with equal keys keep
// their order, which is what lets Order_boxes sort by two keys in two passes.
static void Counting_sort(Color_box* list, int size, bool by_hue) {
  int start[257] = {0};
  for (int i = 0; i < size; i++) start[(by_hue ? list[i].Hue : list[i].Lightness) + 1]++;
  // After the running sum, start[v] is the first position for key v. Keys 3, 1, 3 give start[1] =
  // 0 and start[3] = 1, and each box placed moves its start on by one.
  for (int k = 0; k < 256; k++) start[k + 1] += start[k];
  Color_box sorted[MAX_BOXES];
  for (int i = 0; i < size; i++) sorted[start[by_hue ? list[i].Hue : list[i].Lightness]++] = list[i];
  memcpy(list, sorted, sizeof(Color_box) * size);
}

// Hue groups, then lightness, then hue: the order of the palette.  Box
// means must be described first.
static void Order_boxes(Color_box* list, int size) {
  Group_hues(list, size);
  // The lesser key goes first: the stable sort by hue that follows leaves the lightness order
  // intact inside each hue group.
  Counting_sort(list, size, false);
  Counting_sort(list, size, true);
}

// Wraps colours as boxes so that they pass through the same ordering as median-cut boxes. Entries
// past MAX_BOXES are ignored. The counts are not reordered, so afterwards counts[i] no longer
// belongs to colors[i].
void Order_colors(Rgb* colors, const int64_t* counts, int count) {
  static Color_box list[MAX_BOXES];
  int size = 0;
  for (int i = 0; i < count && i < MAX_BOXES; i++) {
    Color_box box;
    memset(&box, 0, sizeof box);
    box.Count = counts[i];
    box.Mean[0] = colors[i].R;
    box.Mean[1] = colors[i].G;
    box.Mean[2] = colors[i].B;
    Describe_mean(&box);
    // Inserting by count matters to the final order: Group_hues goes through the list from the
    // front, so the most frequent colours open the hue groups.
    Insert_box(list, &size, &box);
  }
  Order_boxes(list, size);
  for (int j = 0; j < size; j++) colors[j] = {list[j].Mean[0], list[j].Mean[1], list[j].Mean[2]};
}

// ---------------------------------------------------------------- exact colours

enum { EXACT_SLOTS = 1024 };  // a power of two, well above 257 colours

struct Exact_slot {
  uint32_t Key;  // colour + 1, 0 when free
  int Order;     // arrival number, then the palette index
  int64_t Count;
};

// Adding 1 keeps black apart from the 0 that marks a free slot.
static inline uint32_t Packed(const byte* p) { return ((uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]) + 1; }

static Exact_slot* Find_slot(Exact_slot* slots, uint32_t key) {
  // The shift by 22 leaves the top 10 bits of the product, one value for each of the 1024 slots,
  // so it must change together with EXACT_SLOTS.
  uint32_t at = (key * 2654435761u) >> 22;
  while (slots[at].Key && slots[at].Key != key) at = (at + 1) & (EXACT_SLOTS - 1);
  // Either the slot that holds the key or the free one where it belongs. The probe ends because
  // Reduce_exactly fills at most 256 slots.
  return &slots[at];
}

// A picture of at most 256 distinct colours keeps them: each colour is a box
// of its own, listed by count (ties in order of first appearance) and
// ordered as median-cut boxes are.  False, with nothing written, for more.
static bool Reduce_exactly(byte* destination, const byte* rgb, int64_t pixels, Palette palette) {
  static Exact_slot slots[EXACT_SLOTS];
  memset(slots, 0, sizeof slots);
  Exact_slot* by_arrival[MAX_BOXES];
  int distinct = 0;
  // No key is 0, so the first pixel does a lookup; after it, a run of equal pixels costs one
  // comparison per pixel.
  uint32_t last_key = 0;
  Exact_slot* last = nullptr;
  const byte* p = rgb;
  for (int64_t i = 0; i < pixels; i++, p += 3) {
    uint32_t key = Packed(p);
    if (key != last_key) {
      last = Find_slot(slots, key);
      last_key = key;
      if (!last->Key) {
        if (distinct == MAX_BOXES) return false;
        last->Key = key;
        last->Order = distinct;
        by_arrival[distinct++] = last;
      }
    }
    last->Count++;
  }

  Rgb colors[MAX_BOXES];
  int64_t counts[MAX_BOXES] = {};
  for (int i = 0; i < distinct; i++) {
    uint32_t color = by_arrival[i]->Key - 1;
    colors[i] = {(byte)(color >> 16), (byte)(color >> 8), (byte)color};
    counts[i] = by_arrival[i]->Count;
  }
  Order_colors(colors, counts, distinct);
  for (int j = 0; j < distinct; j++) {
    palette[j] = colors[j];
    const byte c[3] = {colors[j].R, colors[j].G, colors[j].B};
    // Ordering has moved the colours, so each slot is found again through its colour and its
    // arrival number replaced by the palette index.
    Find_slot(slots, Packed(c))->Order = j;
  }
  last_key = 0;
  p = rgb;
  for (int64_t i = 0; i < pixels; i++, p += 3) {
    uint32_t key = Packed(p);
    if (key != last_key) {
      last = Find_slot(slots, key);
      last_key = key;
    }
    destination[i] = (byte)last->Order;
  }
  return true;
}

// ---------------------------------------------------------------- inverse map

static inline int Squared_distance(const int a[3], const Rgb& c) {
  int dr = a[0] - c.R, dg = a[1] - c.G, db = a[2] - c.B;
  return dr * dr + dg * dg + db * db;
}

void Nearest_color_map_reference(byte* map, const Cube_depth& depth, const Palette palette, int count) {
  const int bits[3] = {depth.Red, depth.Green, depth.Blue};
  // The loops run with blue innermost, so a plain counter follows the layout of Cell_index.
  int cell = 0;
  for (int r = 0; r < 1 << bits[0]; r++)
    for (int g = 0; g < 1 << bits[1]; g++)
      for (int b = 0; b < 1 << bits[2]; b++, cell++) {
        const int at[3] = {r << (8 - bits[0]), g << (8 - bits[1]), b << (8 - bits[2])};
        int best = 0, best_distance = 0x7FFFFFFF;
        for (int j = 0; j < count; j++) {
          int d = Squared_distance(at, palette[j]);
          if (d < best_distance) {
            best = j;
            best_distance = d;
          }
        }
        map[cell] = (byte)best;
      }
}

enum { BLOCK = 4 };  // cells per side of a search block; every cube side is a multiple

void Nearest_color_map(byte* map, const Cube_depth& depth, const Palette palette, int count) {
  const int bits[3] = {depth.Red, depth.Green, depth.Blue};
  // Entry 0 is then tried even for an empty palette, so candidates[0] below has a value.
  if (count < 1) count = 1;
  int candidates[MAX_BOXES];
  int low[MAX_BOXES];
  for (int r0 = 0; r0 < 1 << bits[0]; r0 += BLOCK)
    for (int g0 = 0; g0 < 1 << bits[1]; g0 += BLOCK)
      for (int b0 = 0; b0 < 1 << bits[2]; b0 += BLOCK) {
        // The colours of the block's cells span lo .. hi on each axis.
        const int start[3] = {r0, g0, b0};
        int lo[3], hi[3];
        for (int a = 0; a < 3; a++) {
          lo[a] = start[a] << (8 - bits[a]);
          // The low corner of the block's last cell, not the end of that cell. At 5 bits a block
          // starting at cell 8 spans 64 .. 88.
          hi[a] = (start[a] + BLOCK - 1) << (8 - bits[a]);
        }
        // An entry can be nearest for some cell only when its distance to
        // the block is within the farthest distance of the best entry.
        int limit = 0x7FFFFFFF;
        for (int j = 0; j < count; j++) {
          const int c[3] = {palette[j].R, palette[j].G, palette[j].B};
          int near = 0, far = 0;
          // near is the squared distance to the closest point of the block and far to its farthest
          // corner. For a span of 64 .. 88 and a component of 100 the gap is 12 and the reach 36,
          // adding 144 and 1296.
          for (int a = 0; a < 3; a++) {
            int below = lo[a] - c[a], above = c[a] - hi[a];
            int gap = below > 0 ? below : above > 0 ? above : 0;
            near += gap * gap;
            int reach = c[a] - lo[a] > hi[a] - c[a] ? c[a] - lo[a] : hi[a] - c[a];
            far += reach * reach;
          }
          low[j] = near;
          if (far < limit) limit = far;
        }
        int n = 0;
        // The entry that set the limit has near no greater than far, so at least one candidate
        // remains. Including equality keeps entries that could tie, and the rising order lets the
        // lowest index win, as in the reference.
        for (int j = 0; j < count; j++)
          if (low[j] <= limit) candidates[n++] = j;
        for (int r = r0; r < r0 + BLOCK; r++)
          for (int g = g0; g < g0 + BLOCK; g++) {
            byte* row = map + ((r << (bits[1] + bits[2])) | (g << bits[2]));
            for (int b = b0; b < b0 + BLOCK; b++) {
              const int at[3] = {r << (8 - bits[0]), g << (8 - bits[1]), b << (8 - bits[2])};
              int best = candidates[0], best_distance = 0x7FFFFFFF;
              for (int k = 0; k < n; k++) {
                int d = Squared_distance(at, palette[candidates[k]]);
                if (d < best_distance) {
                  best = candidates[k];
                  best_distance = d;
                }
              }
              row[b] = (byte)best;
            }
          }
      }
}

// ---------------------------------------------------------------- median cut

static void Release_cube() {
  // Also called when just one of the two allocations succeeded; free accepts the null pointer of
  // the other.
  free(Cube.Counts);
  free(Cube.Map);
  Cube.Counts = nullptr;
  Cube.Map = nullptr;
}

// Builds the palette and Inverse_map at the given depths; false when the
// cube or the map cannot be allocated.
static bool Build_palette(const Cube_depth& depth, const byte* rgb, int64_t pixels, Palette palette) {
  Cube.Bits[0] = depth.Red;
  Cube.Bits[1] = depth.Green;
  Cube.Bits[2] = depth.Blue;
  size_t cells = (size_t)1 << (depth.Red + depth.Green + depth.Blue);
  // The zeroed memory matters: the pixel loop only increments the counts.
  Cube.Counts = (uint32_t*)calloc(cells, sizeof(uint32_t));
  Cube.Map = (byte*)calloc(cells, 1);
  if (!Cube.Counts || !Cube.Map) {
    Release_cube();
    return false;
  }
  for (int64_t i = 0; i < pixels; i++, rgb += 3) Cube.Counts[Cell_of_color(rgb[0], rgb[1], rgb[2])]++;
  int64_t non_empty = 0;
  for (size_t c = 0; c < cells; c++) non_empty += Cube.Counts[c] != 0;
  // A box needs at least one non-empty cell, so a histogram with 90 of them can give at most 90
  // colours.
  int target = non_empty < MAX_BOXES ? (int)non_empty : MAX_BOXES;

  static Color_box list[MAX_BOXES + 1];
  int size = 0;
  Color_box whole;
  memset(&whole, 0, sizeof(whole));
  for (int a = 0; a < 3; a++) {
    whole.Outer_lo[a] = whole.Tight_lo[a] = 0;
    whole.Outer_hi[a] = whole.Tight_hi[a] = (1 << Cube.Bits[a]) - 1;
  }
  Shrink_box(&whole);
  list[size++] = whole;
  // Each turn takes one box out and puts two back, so size grows by one.
  while (size < target) {
    // Insert_box keeps the list in falling order of count, so the first box that can be split is
    // also the most populated one that can.
    int pick = 0;
    while (pick < size && !Splittable(&list[pick])) pick++;
    if (pick == size) break;
    // The copy must be made before memmove overwrites the box's place.
    Color_box box = list[pick], first, second;
    memmove(list + pick, list + pick + 1, sizeof(Color_box) * (size - pick - 1));
    size--;
    Split_box(&box, &first, &second);
    // Each part needs its own count and axis before it goes in, as its place in the list depends
    // on Count.
    Shrink_box(&first);
    Shrink_box(&second);
    Insert_box(list, &size, &first);
    Insert_box(list, &size, &second);
  }
  // Means wait until splitting is over, because only the final boxes become palette entries.
  for (int i = 0; i < size; i++) Describe_box(&list[i]);
  Order_boxes(list, size);
  for (int j = 0; j < size; j++) {
    palette[j].R = list[j].Mean[0];
    palette[j].G = list[j].Mean[1];
    palette[j].B = list[j].Mean[2];
  }
  // Cells map to the nearest mean, not to the box that holds them: the
  // dithered error pushes colours into empty cells, whose box may lie far away.
  Nearest_color_map(Cube.Map, depth, palette, size);
  return true;
}

// ---------------------------------------------------------------- dithering

static inline byte Clamp_component(int v) { return (byte)(v < 0 ? 0 : v > 255 ? 255 : v); }

// A full error spread over an edge or a sparse palette runs away into
// colours far from the picture's own: each component's error is limited.
enum { ERROR_LIMIT = 16 };

static inline int Limited_error(int e) { return e > ERROR_LIMIT ? ERROR_LIMIT : e < -ERROR_LIMIT ? -ERROR_LIMIT : e; }

// Pixels pass their error on by changing rgb itself, so later lookups see colours already adjusted
// by their neighbours. Dither_picture uses the same shares and the same order of clamped
// additions; a change to either here must be made there too.
void Dither_picture_reference(byte* destination, byte* rgb, int width, int height, const byte* map,
                              const Cube_depth& depth, const Palette palette) {
  for (int y = 0; y < height; y++) {
    byte* row = rgb + (int64_t)y * width * 3;
    byte* below = y + 1 < height ? row + (int64_t)width * 3 : nullptr;
    for (int x = 0; x < width; x++) {
      byte* p = row + 3 * x;
      int cell = (p[0] >> (8 - depth.Red)) << (depth.Green + depth.Blue) | (p[1] >> (8 - depth.Green)) << depth.Blue |
                 p[2] >> (8 - depth.Blue);
      byte k = map[cell];
      destination[(int64_t)y * width + x] = k;
      const byte chosen[3] = {palette[k].R, palette[k].G, palette[k].B};
      bool last = x + 1 == width;
      for (int c = 0; c < 3; c++) {
        int e = Limited_error(p[c] - chosen[c]);
        int right = e * 7 / 16, below_left = e * 3 / 16, straight = e * 4 / 16;
        // The last share takes what truncation left over, so the four add up to e exactly. An
        // error of 16 splits into 7, 3, 4, 2, and -5 into -2, 0, -1, -2.
        int below_right = e - right - below_left - straight;
        if (!last) p[3 + c] = Clamp_component(p[3 + c] + right);
        if (below) {
          byte* q = below + 3 * x;
          if (x > 0) q[c - 3] = Clamp_component(q[c - 3] + below_left);
          q[c] = Clamp_component(q[c] + straight);
          if (!last) q[3 + c] = Clamp_component(q[3 + c] + below_right);
        }
      }
    }
  }
}

// The shares of each limited error, and components clamped to 0 .. 255 for
// every value a share can give, so that the pixel loop only looks them up.
struct Error_shares {
  int8_t Right, Below_left, Below, Below_right;
};
static Error_shares Shares[2 * ERROR_LIMIT + 1];
static byte Share_of_difference[511];             // difference + 255 -> limited error + ERROR_LIMIT
static byte Clamped_plus[256 + 2 * ERROR_LIMIT];  // value + ERROR_LIMIT -> 0 .. 255

static void Make_dither_tables() {
  for (int e = -ERROR_LIMIT; e <= ERROR_LIMIT; e++) {
    Error_shares& s = Shares[e + ERROR_LIMIT];
    s.Right = (int8_t)(e * 7 / 16);
    s.Below_left = (int8_t)(e * 3 / 16);
    s.Below = (int8_t)(e * 4 / 16);
    s.Below_right = (int8_t)(e - s.Right - s.Below_left - s.Below);
  }
  // Two bytes differ by -255 .. 255, hence 511 entries.
  for (int d = -255; d <= 255; d++) Share_of_difference[d + 255] = (byte)(Limited_error(d) + ERROR_LIMIT);
  for (int v = -ERROR_LIMIT; v < 256 + ERROR_LIMIT; v++) Clamped_plus[v + ERROR_LIMIT] = Clamp_component(v);
}

void Dither_picture(byte* destination, byte* rgb, int width, int height, const byte* map, const Cube_depth& depth,
                    const Palette palette) {
  // The tables depend on nothing but ERROR_LIMIT, so they are made on the first call and kept.
  static bool tables_made = false;
  if (!tables_made) {
    Make_dither_tables();
    tables_made = true;
  }
  // Points at the entry for value 0, so that sums slightly below 0 are valid indexes too:
  // clamp[-3] is 0 and clamp[257] is 255.
  const byte* clamp = Clamped_plus + ERROR_LIMIT;
  const int shift_r = 8 - depth.Red, shift_g = 8 - depth.Green, shift_b = 8 - depth.Blue;
  const int place_r = depth.Green + depth.Blue, place_g = depth.Blue;
  for (int y = 0; y < height; y++) {
    byte* row = rgb + (int64_t)y * width * 3;
    byte* below = row + (int64_t)width * 3;
    bool has_below = y + 1 < height;
    byte* out = destination + (int64_t)y * width;
    for (int x = 0; x < width; x++) {
      byte* p = row + 3 * x;
      byte k = map[(p[0] >> shift_r) << place_r | (p[1] >> shift_g) << place_g | p[2] >> shift_b];
      out[x] = k;
      const byte chosen[3] = {palette[k].R, palette[k].G, palette[k].B};
      bool last = x + 1 == width;
      for (int c = 0; c < 3; c++) {
        // A component of 200 drawn as 180 differs by 20, is limited to 16, and spreads 7, 3, 4 and
        // 2.
        const Error_shares& s = Shares[Share_of_difference[p[c] - chosen[c] + 255]];
        if (!last) p[3 + c] = clamp[p[3 + c] + s.Right];
        if (has_below) {
          byte* q = below + 3 * x;
          if (x > 0) q[c - 3] = clamp[q[c - 3] + s.Below_left];
          q[c] = clamp[q[c] + s.Below];
          if (!last) q[3 + c] = clamp[q[3 + c] + s.Below_right];
        }
      }
    }
  }
}

int Reduce_true_color(byte* destination, byte* rgb, int width, int height, Palette palette) {
  if (!destination || !rgb || width < 1 || height < 1) return 1;
  int64_t pixels = (int64_t)width * height;
  if (Reduce_exactly(destination, rgb, pixels, palette)) {
    Last_reduction_depth = -1;
    return 0;
  }
  bool dither = Settings.Dither != DITHER_NONE;
  // Without memory for the better method, the classic one's coarser cubes
  // still give a picture.
  if (Settings.Reduction == REDUCTION_BEST && Reduce_best(destination, rgb, width, height, palette, dither) == 0) {
    Last_reduction_depth = -1;
    return 0;
  }
  // A negative first depth counts as 0, and one past the table skips the loop and returns 1. When
  // a cube cannot be allocated, the next one needs half the memory.
  for (int d = Reduction_first_depth < 0 ? 0 : Reduction_first_depth; d < CUBE_DEPTH_COUNT; d++) {
    if (!Build_palette(Cube_depths[d], rgb, pixels, palette)) continue;
    if (dither) {
      Dither_picture(destination, rgb, width, height, Cube.Map, Cube_depths[d], palette);
    } else {
      const byte* p = rgb;
      for (int64_t i = 0; i < pixels; i++, p += 3) destination[i] = Cube.Map[Cell_of_color(p[0], p[1], p[2])];
    }
    // The map is read until the last index is written, so the cube can go only now.
    Release_cube();
    Last_reduction_depth = d;
    return 0;
  }
  return 1;
}
