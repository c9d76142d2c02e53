/*
 * Makes a repeatable photo-like RGB picture and measures how far another picture strays from it.
 * The generator builds each pixel in layers (gradient, blobs, shapes, texture, noise) in doubles
 * and clamps only at the end. Indexed pictures go through Indexes_to_rgb first, since the measures
 * compare RGB components. Ssim gets its local averages from Blur; nothing is kept between calls.
 */
#include "tests/support/photo.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

static byte Clamped(double v) { return (byte)(v < 0 ? 0 : v > 255 ? 255 : (int)v); }

std::vector<byte> Photo_like_rgb(int width, int height, uint32_t seed) {
  std::vector<byte> rgb((size_t)width * height * 3);
  // The noise draws run in a fixed order, three per pixel, so an added or moved draw changes the
  // noise of the pixels after it.
  uint32_t state = seed * 2654435761u + 12345;
  auto next = [&]() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped.
    return state >> 8;
  };
  // Shapes in fractions of the picture: discs and bars of flat colour.
  struct Shape {
    double X, Y, Size;
    bool Disc;
    byte R, G, B;
  };
  const Shape shapes[] = {
      {0.22, 0.30, 0.12, true, 0, 127, 0},      {0.70, 0.25, 0.09, true, 200, 30, 40},
      {0.55, 0.72, 0.15, true, 250, 220, 60},   {0.15, 0.78, 0.07, false, 40, 90, 230},
      {0.85, 0.65, 0.06, false, 250, 250, 250}, {0.40, 0.45, 0.04, true, 20, 20, 30},
  };
  const double pi = 3.14159265358979;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      double u = (double)x / width, v = (double)y / height;
      // A sky-to-ground gradient with slow colour waves.
      double r = 60 + 120 * v + 40 * sin(2 * pi * (0.7 * u + 0.3 * v));
      double g = 110 + 60 * sin(2 * pi * (0.4 * u - 0.5 * v)) + 30 * v;
      double b = 200 - 130 * v + 30 * cos(2 * pi * (1.1 * u));
      // Soft blobs.
      double blob = exp(-((u - 0.35) * (u - 0.35) + (v - 0.6) * (v - 0.6)) * 18);
      r += 70 * blob;
      g -= 40 * blob;
      double blob2 = exp(-((u - 0.8) * (u - 0.8) + (v - 0.2) * (v - 0.2)) * 30);
      g += 60 * blob2;
      b -= 50 * blob2;
      for (const Shape& s : shapes) {
        // dx is scaled to picture heights, like dy, so discs stay round: at 200 x 100, a u
        // distance of 0.1 is 20 pixels and gives dx 0.2.
        double dx = (u - s.X) * width / height, dy = v - s.Y;
        bool inside = s.Disc ? dx * dx + dy * dy < s.Size * s.Size : fabs(dx) < s.Size * 2.5 && fabs(dy) < s.Size;
        if (inside) {
          // Shading across the shape, as lit objects have.
          double light = 0.85 + 0.3 * (dy / s.Size);
          // light runs from 0.55 at the shape's top to 1.15 at its bottom, so 250 can reach about
          // 287 and needs the clamp.
          r = s.R * light;
          g = s.G * light;
          b = s.B * light;
        }
      }
      // Fine texture in a band near the bottom.
      if (v > 0.88) {
        double t = 25 * sin(x * 0.9) * sin(y * 1.3);
        r += t;
        g += t;
        b += t * 0.5;
      }
      byte* p = &rgb[3 * ((size_t)y * width + x)];
      // The cast comes before the subtraction: in unsigned arithmetic a draw of 0 would wrap
      // instead of giving -4.
      p[0] = Clamped(r + (int)(next() % 9) - 4);
      p[1] = Clamped(g + (int)(next() % 9) - 4);
      p[2] = Clamped(b + (int)(next() % 9) - 4);
    }
  return rgb;
}

// The palette must reach the largest index used; no bound is checked.
std::vector<byte> Indexes_to_rgb(const std::vector<byte>& indexes, const Rgb* palette) {
  std::vector<byte> rgb;
  rgb.reserve(indexes.size() * 3);
  for (byte k : indexes) rgb.insert(rgb.end(), {palette[k].R, palette[k].G, palette[k].B});
  return rgb;
}

double Psnr(const std::vector<byte>& a, const std::vector<byte>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); i++) {
    double d = (double)a[i] - b[i];
    sum += d * d;
  }
  // Equal pictures would divide by zero below. Every component off by 1 gives 10 * log10(65025),
  // about 48.1 dB.
  if (sum == 0) return 1000;
  return 10 * log10(255.0 * 255.0 * a.size() / sum);
}

int Largest_component_error(const std::vector<byte>& a, const std::vector<byte>& b) {
  int worst = 0;
  // Components past the shorter vector do not count, and empty input gives 0.
  for (size_t i = 0; i < a.size() && i < b.size(); i++) {
    int d = abs((int)a[i] - b[i]);
    if (d > worst) worst = d;
  }
  return worst;
}

// The separable Gaussian of the index; outside the picture the nearest
// edge value stands.
static void Blur(std::vector<float>& v, int width, int height) {
  const int r = 5;
  float weight[2 * r + 1], total = 0;
  for (int i = -r; i <= r; i++) total += weight[i + r] = (float)exp(-(i * i) / (2 * 1.5 * 1.5));
  // Weights that add up to 1 keep a flat area at its value.
  for (float& w : weight) w /= total;
  std::vector<float> row((size_t)width), column((size_t)height);
  for (int y = 0; y < height; y++) {
    float* line = &v[(size_t)y * width];
    for (int x = 0; x < width; x++) {
      float sum = 0;
      for (int i = -r; i <= r; i++) {
        int at = x + i < 0 ? 0 : x + i >= width ? width - 1 : x + i;
        sum += weight[i + r] * line[at];
      }
      // The result waits in row because the next pixels still need the unblurred values of line.
      row[x] = sum;
    }
    std::copy(row.begin(), row.end(), line);
  }
  for (int x = 0; x < width; x++) {
    for (int y = 0; y < height; y++) {
      float sum = 0;
      for (int i = -r; i <= r; i++) {
        int at = y + i < 0 ? 0 : y + i >= height ? height - 1 : y + i;
        sum += weight[i + r] * v[(size_t)at * width + x];
      }
      column[y] = sum;
    }
    for (int y = 0; y < height; y++) v[(size_t)y * width + x] = column[y];
  }
}

double Ssim(const std::vector<byte>& a, const std::vector<byte>& b, int width, int height) {
  size_t n = (size_t)width * height;
  if (a.size() != n * 3 || b.size() != n * 3 || n == 0) return 0;
  // These keep the quotient defined where both pictures are black and flat.
  const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
  double total = 0;
  std::vector<float> mx(n), my(n), xx(n), yy(n), xy(n);
  for (int c = 0; c < 3; c++) {
    for (size_t i = 0; i < n; i++) {
      float x = a[3 * i + c], y = b[3 * i + c];
      mx[i] = x;
      my[i] = y;
      xx[i] = x * x;
      yy[i] = y * y;
      xy[i] = x * y;
    }
    for (std::vector<float>* v : {&mx, &my, &xx, &yy, &xy}) Blur(*v, width, height);
    double sum = 0;
    for (size_t i = 0; i < n; i++) {
      double ux = mx[i], uy = my[i];
      // Variance is the blurred square less the square of the blurred value; covariance likewise.
      // Equal pictures make both halves of the quotient the same, hence 1.
      double vx = xx[i] - ux * ux, vy = yy[i] - uy * uy, cov = xy[i] - ux * uy;
      sum += ((2 * ux * uy + c1) * (2 * cov + c2)) / ((ux * ux + uy * uy + c1) * (vx + vy + c2));
    }
    total += sum / n;
  }
  return total / 3;
}
