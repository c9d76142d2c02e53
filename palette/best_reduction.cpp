#include "palette/best_reduction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "palette/reduction.h"

namespace {

// ---------------------------------------------------------------- histogram
// Colours are counted in cells of 6 bits a component; each cell keeps the
// sum of its exact colours, so a cell stands for their mean, not its corner.
enum { HISTOGRAM_BITS = 6, HISTOGRAM_CELLS = 1 << (3 * HISTOGRAM_BITS), MAX_COLORS = 256 };

struct Point {
  float C[3];
  float Weight;
  int Id;  // where it came from
};

struct Buffers {
  uint32_t* Counts = nullptr;
  uint64_t* Sums = nullptr;
  Point* Points = nullptr;
  int* Assigned = nullptr;
  ~Buffers() {
    free(Counts);
    free(Sums);
    free(Points);
    free(Assigned);
  }
};

// The picture's colours as weighted points; their number, -1 when memory ran out.
int Collect_points(const byte* rgb, int64_t pixels, Buffers* b) {
  b->Counts = (uint32_t*)calloc(HISTOGRAM_CELLS, sizeof(uint32_t));
  b->Sums = (uint64_t*)calloc((size_t)HISTOGRAM_CELLS * 3, sizeof(uint64_t));
  if (!b->Counts || !b->Sums) return -1;
  const int drop = 8 - HISTOGRAM_BITS;
  for (int64_t i = 0; i < pixels; i++, rgb += 3) {
    int cell = (rgb[0] >> drop) << (2 * HISTOGRAM_BITS) | (rgb[1] >> drop) << HISTOGRAM_BITS | rgb[2] >> drop;
    // A single cell holding more than 2^32 pixels is beyond any picture loaded.
    b->Counts[cell]++;
    uint64_t* sum = b->Sums + 3 * (size_t)cell;
    sum[0] += rgb[0];
    sum[1] += rgb[1];
    sum[2] += rgb[2];
  }
  int n = 0;
  for (int cell = 0; cell < HISTOGRAM_CELLS; cell++) n += b->Counts[cell] != 0;
  b->Points = (Point*)malloc(sizeof(Point) * (n ? n : 1));
  b->Assigned = (int*)malloc(sizeof(int) * (n ? n : 1));
  if (!b->Points || !b->Assigned) return -1;
  n = 0;
  for (int cell = 0; cell < HISTOGRAM_CELLS; cell++) {
    uint32_t count = b->Counts[cell];
    if (!count) continue;
    const uint64_t* sum = b->Sums + 3 * (size_t)cell;
    Point& p = b->Points[n++];
    for (int c = 0; c < 3; c++) p.C[c] = (float)((double)sum[c] / count);
    p.Weight = (float)count;
    p.Id = cell;
  }
  return n;
}

// ---------------------------------------------------------------- splitting
struct Box {
  int Lo, Hi;    // points [Lo, Hi)
  double Error;  // weighted squared distance of its points to their mean
};

struct Moments {
  double W = 0, S[3] = {0, 0, 0}, Q[3] = {0, 0, 0};
  void Add(const Point& p) {
    W += p.Weight;
    for (int c = 0; c < 3; c++) {
      S[c] += (double)p.Weight * p.C[c];
      Q[c] += (double)p.Weight * p.C[c] * p.C[c];
    }
  }
  double Spread(int c) const { return W > 0 ? Q[c] - S[c] * S[c] / W : 0; }
  double Error() const { return Spread(0) + Spread(1) + Spread(2); }
};

Moments Moments_of(const Point* points, int lo, int hi) {
  Moments m;
  for (int i = lo; i < hi; i++) m.Add(points[i]);
  return m;
}

// Splits box `b` where the two halves' squared errors add up least, along
// the component that spreads most; the second half is returned.
Box Split(Point* points, Box* b) {
  Moments whole = Moments_of(points, b->Lo, b->Hi);
  int axis = 0;
  for (int c = 1; c < 3; c++)
    if (whole.Spread(c) > whole.Spread(axis)) axis = c;
  std::sort(points + b->Lo, points + b->Hi, [axis](const Point& x, const Point& y) {
    if (x.C[axis] != y.C[axis]) return x.C[axis] < y.C[axis];
    for (int c = 0; c < 3; c++)
      if (x.C[c] != y.C[c]) return x.C[c] < y.C[c];
    return false;
  });
  Moments left;
  int best = b->Lo + 1;
  double best_error = -1;
  for (int i = b->Lo; i < b->Hi - 1; i++) {
    left.Add(points[i]);
    Moments right;
    right.W = whole.W - left.W;
    for (int c = 0; c < 3; c++) {
      right.S[c] = whole.S[c] - left.S[c];
      right.Q[c] = whole.Q[c] - left.Q[c];
    }
    double e = left.Error() + right.Error();
    if (best_error < 0 || e < best_error) {
      best_error = e;
      best = i + 1;
    }
  }
  Box second = {best, b->Hi, 0};
  b->Hi = best;
  b->Error = Moments_of(points, b->Lo, b->Hi).Error();
  second.Error = Moments_of(points, second.Lo, second.Hi).Error();
  return second;
}

int Split_boxes(Point* points, int n, int target, Box boxes[MAX_COLORS]) {
  int size = 1;
  boxes[0] = {0, n, Moments_of(points, 0, n).Error()};
  while (size < target) {
    int pick = -1;
    for (int i = 0; i < size; i++)
      if (boxes[i].Hi - boxes[i].Lo > 1 && (pick < 0 || boxes[i].Error > boxes[pick].Error)) pick = i;
    if (pick < 0) break;
    boxes[size] = Split(points, &boxes[pick]);
    size++;
  }
  return size;
}

// ---------------------------------------------------------------- k-means
enum { KMEANS_ROUNDS = 6 };

// The centres sorted by green, so that a search can stop once the green
// difference alone exceeds the best distance found.
struct Centre_order {
  int Index[MAX_COLORS];
  float Green[MAX_COLORS];
  int Count;
};

void Sort_centres(const float (*centres)[3], int count, Centre_order* order) {
  order->Count = count;
  for (int i = 0; i < count; i++) order->Index[i] = i;
  std::sort(order->Index, order->Index + count,
            [centres](int a, int b) { return centres[a][1] != centres[b][1] ? centres[a][1] < centres[b][1] : a < b; });
  for (int i = 0; i < count; i++) order->Green[i] = centres[order->Index[i]][1];
}

inline float Distance(const float* a, const float* b) {
  float dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
  return dr * dr + dg * dg + db * db;
}

int Nearest_centre(const float* c, const float (*centres)[3], const Centre_order& order, int guess) {
  int best = guess;
  float best_distance = Distance(c, centres[guess]);
  int at = (int)(std::lower_bound(order.Green, order.Green + order.Count, c[1]) - order.Green);
  for (int i = at; i < order.Count; i++) {
    float dg = order.Green[i] - c[1];
    if (dg * dg > best_distance) break;
    int k = order.Index[i];
    float d = Distance(c, centres[k]);
    if (d < best_distance || (d == best_distance && k < best)) {
      best = k;
      best_distance = d;
    }
  }
  for (int i = at - 1; i >= 0; i--) {
    float dg = c[1] - order.Green[i];
    if (dg * dg > best_distance) break;
    int k = order.Index[i];
    float d = Distance(c, centres[k]);
    if (d < best_distance || (d == best_distance && k < best)) {
      best = k;
      best_distance = d;
    }
  }
  return best;
}

// Moves every centre to the mean of the points nearest to it, round after
// round, until no point changes its centre.
void Refine(const Point* points, int n, int* assigned, float (*centres)[3], double* weights, int count) {
  Centre_order order;
  for (int round = 0; round < KMEANS_ROUNDS; round++) {
    Sort_centres(centres, count, &order);
    double sums[MAX_COLORS][3] = {};
    for (int k = 0; k < count; k++) weights[k] = 0;
    int moved = 0;
    for (int i = 0; i < n; i++) {
      int k = Nearest_centre(points[i].C, centres, order, assigned[i]);
      moved += k != assigned[i];
      assigned[i] = k;
      weights[k] += points[i].Weight;
      for (int c = 0; c < 3; c++) sums[k][c] += (double)points[i].Weight * points[i].C[c];
    }
    // A centre left without points keeps its place.
    for (int k = 0; k < count; k++)
      if (weights[k] > 0)
        for (int c = 0; c < 3; c++) centres[k][c] = (float)(sums[k][c] / weights[k]);
    // Nearly settled is settled enough: the last rounds move few points and little error.
    if (round > 0 && moved <= n / 1000) break;
  }
}

// ---------------------------------------------------------------- nearest colour
// The palette's entries that can be nearest for some colour of a block of
// 4 x 4 x 4 colours, found when a block is first met among those of the
// 16 x 16 x 16 block around it, found the same way among all entries.
enum { FINE_BITS = 2, COARSE_BITS = 4 };

// Recent answers, by colour: neighbouring pixels ask for the same colours often.
enum { CACHE_BITS = 14 };

struct Block_lists {
  int Bits;        // colour bits a block spans per component
  int32_t* Start;  // per block: offset into the pool, -1 before the block is met
  uint16_t* Size;
};

struct Nearest_finder {
  const Rgb* Palette;
  int Count;
  uint32_t* Cache_key;  // colour + 1, 0 when empty
  byte* Cache_value;
  Block_lists Fine, Coarse;
  byte* Pool;
  size_t Used, Capacity;
  byte All[MAX_COLORS];  // 0 .. Count-1, the list the coarse blocks start from
};

inline int Blocks_of(int bits) { return 1 << (3 * (8 - bits)); }

inline int Block_of(int bits, int r, int g, int b) {
  return (r >> bits) << (2 * (8 - bits)) | (g >> bits) << (8 - bits) | b >> bits;
}

bool Open_lists(Block_lists* l, int bits) {
  l->Bits = bits;
  l->Start = (int32_t*)malloc(sizeof(int32_t) * Blocks_of(bits));
  l->Size = (uint16_t*)malloc(sizeof(uint16_t) * Blocks_of(bits));
  if (!l->Start || !l->Size) return false;
  memset(l->Start, 0xFF, sizeof(int32_t) * Blocks_of(bits));
  return true;
}

bool Finder_open(Nearest_finder* f, const Rgb* palette, int count) {
  f->Palette = palette;
  f->Count = count;
  for (int j = 0; j < count; j++) f->All[j] = (byte)j;
  f->Capacity = 1 << 12;  // grows by doubling
  f->Pool = (byte*)malloc(f->Capacity);
  f->Used = 0;
  f->Cache_key = (uint32_t*)calloc((size_t)1 << CACHE_BITS, sizeof(uint32_t));
  f->Cache_value = (byte*)malloc((size_t)1 << CACHE_BITS);
  bool fine = Open_lists(&f->Fine, FINE_BITS), coarse = Open_lists(&f->Coarse, COARSE_BITS);
  return fine && coarse && f->Pool && f->Cache_key && f->Cache_value;
}

void Finder_close(Nearest_finder* f) {
  free(f->Fine.Start);
  free(f->Fine.Size);
  free(f->Coarse.Start);
  free(f->Coarse.Size);
  free(f->Pool);
  free(f->Cache_key);
  free(f->Cache_value);
}

// Fills the list of the block of `l` holding (r, g, b) from the `size`
// entries of `from`: an entry can be nearest for some colour of the block
// only when its distance to the block is within the farthest distance of
// the best entry.  False when memory ran out.
bool Fill_block(Nearest_finder* f, Block_lists* l, int r, int g, int b, const byte* from, int size) {
  const int mask = ~((1 << l->Bits) - 1);
  const int base[3] = {r & mask, g & mask, b & mask};
  const int last = (1 << l->Bits) - 1;
  int near[MAX_COLORS];
  int limit = 0x7FFFFFFF;
  for (int i = 0; i < size; i++) {
    const Rgb& p = f->Palette[from[i]];
    const int c[3] = {p.R, p.G, p.B};
    int n = 0, far = 0;
    for (int a = 0; a < 3; a++) {
      int lo = base[a], hi = base[a] + last;
      int gap = c[a] < lo ? lo - c[a] : c[a] > hi ? c[a] - hi : 0;
      n += gap * gap;
      int reach = c[a] - lo > hi - c[a] ? c[a] - lo : hi - c[a];
      far += reach * reach;
    }
    near[i] = n;
    if (far < limit) limit = far;
  }
  if (f->Used + MAX_COLORS > f->Capacity) {
    size_t capacity = f->Capacity * 2;
    // `from` may lie in the pool, which moves: keep it by its offset.
    uintptr_t at = (uintptr_t)from, start = (uintptr_t)f->Pool;
    bool in_pool = at >= start && at < start + f->Capacity;
    byte* pool = (byte*)realloc(f->Pool, capacity);
    if (!pool) return false;
    f->Pool = pool;
    f->Capacity = capacity;
    if (in_pool) from = pool + (at - start);
  }
  int block = Block_of(l->Bits, r, g, b);
  l->Start[block] = (int32_t)f->Used;
  int kept = 0;
  for (int i = 0; i < size; i++)
    if (near[i] <= limit) f->Pool[f->Used + kept++] = from[i];
  l->Size[block] = (uint16_t)kept;
  f->Used += kept;
  return true;
}

// The candidates for (r, g, b); null when memory ran out.
const byte* Candidates(Nearest_finder* f, int r, int g, int b, int* size) {
  int fine = Block_of(FINE_BITS, r, g, b);
  if (f->Fine.Start[fine] < 0) {
    int coarse = Block_of(COARSE_BITS, r, g, b);
    if (f->Coarse.Start[coarse] < 0 && !Fill_block(f, &f->Coarse, r, g, b, f->All, f->Count)) return nullptr;
    if (!Fill_block(f, &f->Fine, r, g, b, f->Pool + f->Coarse.Start[coarse], f->Coarse.Size[coarse])) return nullptr;
  }
  *size = f->Fine.Size[fine];
  return f->Pool + f->Fine.Start[fine];
}

// The nearest entry to (r, g, b), each 0..255; -1 when memory ran out.
inline int Nearest(Nearest_finder* f, int r, int g, int b) {
  uint32_t key = ((uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b) + 1;
  uint32_t slot = (key * 2654435761u) >> (32 - CACHE_BITS);
  if (f->Cache_key[slot] == key) return f->Cache_value[slot];
  int size = 0;
  const byte* candidate = Candidates(f, r, g, b, &size);
  if (!candidate) return -1;
  int best = candidate[0], best_distance = 0x7FFFFFFF;
  for (int i = 0; i < size; i++) {
    const Rgb& p = f->Palette[candidate[i]];
    int dr = r - p.R, dg = g - p.G, db = b - p.B;
    int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = candidate[i];
    }
  }
  f->Cache_key[slot] = key;
  f->Cache_value[slot] = (byte)best;
  return best;
}

// ---------------------------------------------------------------- diffusion
// Of each error, three quarters go to the neighbours: the full error makes
// every area grainy (flat ones most, where it shows) for little gain in
// gradients; and each component's error is limited so that an edge does not
// bleed into its neighbours.
enum { SPREAD_SIXTEENTHS = 12, ERROR_LIMIT = 48 };

inline int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The four shares of each limited error, in 1/16 of a level: 7/16 ahead,
// 3/16 behind below, 5/16 below, the rest ahead below.
struct Error_shares {
  int Ahead, Behind, Below, Ahead_below;
};
Error_shares Shares[2 * ERROR_LIMIT + 1];

void Make_shares() {
  for (int e = -ERROR_LIMIT; e <= ERROR_LIMIT; e++) {
    int spread = e * SPREAD_SIXTEENTHS;
    Error_shares& s = Shares[e + ERROR_LIMIT];
    s.Ahead = spread * 7 / 16;
    s.Behind = spread * 3 / 16;
    s.Below = spread * 5 / 16;
    s.Ahead_below = spread - s.Ahead - s.Behind - s.Below;
  }
}

// At most `target` centres for the points (reordered), refined; each
// point's centre in assigned[], each centre's weight in weights[].
int Cluster(Point* points, int n, int target, int* assigned, float (*centres)[3], double* weights) {
  static Box boxes[MAX_COLORS];
  int count = Split_boxes(points, n, target < MAX_COLORS ? target : MAX_COLORS, boxes);
  for (int k = 0; k < count; k++) {
    Moments m = Moments_of(points, boxes[k].Lo, boxes[k].Hi);
    for (int c = 0; c < 3; c++) centres[k][c] = (float)(m.S[c] / m.W);
    for (int i = boxes[k].Lo; i < boxes[k].Hi; i++) assigned[i] = k;
  }
  Refine(points, n, assigned, centres, weights, count);
  return count;
}

Rgb Rounded(const float* c) {
  return {(byte)Clamp((int)(c[0] + 0.5f)), (byte)Clamp((int)(c[1] + 0.5f)), (byte)Clamp((int)(c[2] + 0.5f))};
}

}  // namespace

int Best_palette(const byte* rgb, int64_t pixels, Rgb colors[256], int64_t counts[256]) {
  Buffers b;
  int n = Collect_points(rgb, pixels, &b);
  if (n <= 0) return 0;
  float centres[MAX_COLORS][3];
  double weights[MAX_COLORS];
  int count = Cluster(b.Points, n, MAX_COLORS, b.Assigned, centres, weights);
  for (int k = 0; k < count; k++) {
    colors[k] = Rounded(centres[k]);
    counts[k] = (int64_t)(weights[k] + 0.5);
  }
  return count;
}

int Cluster_colors(const Rgb* colors, const int* weights, int count, int target, Rgb* centres, int* cluster_of) {
  if (count < 1 || target < 1) return 0;
  std::vector<Point> points;
  for (int i = 0; i < count; i++)
    points.push_back(
        {{(float)colors[i].R, (float)colors[i].G, (float)colors[i].B}, weights[i] > 0 ? (float)weights[i] : 1e-3f, i});
  std::vector<int> assigned((size_t)count);
  float found[MAX_COLORS][3];
  double found_weights[MAX_COLORS];
  int clusters = Cluster(points.data(), count, target, assigned.data(), found, found_weights);
  for (int k = 0; k < clusters; k++) centres[k] = Rounded(found[k]);
  for (int i = 0; i < count; i++) cluster_of[points[(size_t)i].Id] = assigned[(size_t)i];
  return clusters;
}

bool Remap_true_color(byte* destination, const byte* rgb, int width, int height, const Rgb* palette, int count,
                      bool dither) {
  if (count < 1 || width < 1 || height < 1) return false;
  static bool shares_made = false;
  if (!shares_made) {
    Make_shares();
    shares_made = true;
  }
  Nearest_finder f;
  bool ok = Finder_open(&f, palette, count);
  // Errors in 1/16 of a level, for this row and the next, with a border
  // column on each side so that the edges need no test.
  int* errors = ok && dither ? (int*)calloc((size_t)(width + 2) * 6, sizeof(int)) : nullptr;
  if (dither && !errors) ok = false;
  for (int y = 0; ok && y < height; y++) {
    const byte* row = rgb + (int64_t)y * width * 3;
    byte* out = destination + (int64_t)y * width;
    if (!dither) {
      for (int x = 0; x < width; x++) {
        int k = Nearest(&f, row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        if (k < 0) {
          ok = false;
          break;
        }
        out[x] = (byte)k;
      }
      continue;
    }
    // Serpentine: odd rows run right to left, so that errors do not all drift one way.
    int* here = errors + (y & 1 ? 0 : 1) * (width + 2) * 3 + 3;
    int* next = errors + (y & 1 ? 1 : 0) * (width + 2) * 3 + 3;
    memset(next - 3, 0, sizeof(int) * (width + 2) * 3);
    int step = y & 1 ? -1 : 1;
    for (int i = 0; i < width; i++) {
      int x = step > 0 ? i : width - 1 - i;
      int* e = here + 3 * x;
      int want[3];
      for (int c = 0; c < 3; c++) want[c] = Clamp(row[3 * x + c] + ((e[c] + 8) >> 4));
      int k = Nearest(&f, want[0], want[1], want[2]);
      if (k < 0) {
        ok = false;
        break;
      }
      out[x] = (byte)k;
      const int got[3] = {palette[k].R, palette[k].G, palette[k].B};
      int* n = next + 3 * x;
      for (int c = 0; c < 3; c++) {
        int error = want[c] - got[c];
        const Error_shares& share = Shares[(error > ERROR_LIMIT    ? ERROR_LIMIT
                                            : error < -ERROR_LIMIT ? -ERROR_LIMIT
                                                                   : error) +
                                           ERROR_LIMIT];
        e[3 * step + c] += share.Ahead;
        n[-3 * step + c] += share.Behind;
        n[c] += share.Below;
        n[3 * step + c] += share.Ahead_below;
      }
    }
  }
  free(errors);
  Finder_close(&f);
  return ok;
}

int Reduce_best(byte* destination, const byte* rgb, int width, int height, Palette palette, bool dither) {
  Rgb colors[MAX_COLORS];
  int64_t counts[MAX_COLORS];
  int count = Best_palette(rgb, (int64_t)width * height, colors, counts);
  if (count == 0) return 1;
  Order_colors(colors, counts, count);
  if (!Remap_true_color(destination, rgb, width, height, colors, count, dither)) return 1;
  memcpy(palette, colors, sizeof(Rgb) * count);
  return 0;
}
