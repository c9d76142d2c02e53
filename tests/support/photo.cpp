/*
 * Makes a repeatable photo-like picture from gradients, shaded shapes, texture and slight noise,
 * and measures how far two byte vectors lie apart. A test can encode and decode the picture and
 * judge the loss with Psnr or Largest_component_error; Indexes_to_rgb first brings palette
 * pictures to the same triplets.
 */
#include "tests/support/photo.h"

#include <cmath>
#include <cstdlib>

// Limited before the conversion, since a value outside 0 to 255 would not survive it. Fractions
// are cut off: 254.9 gives 254.
static byte Clamped(double v) { return (byte)(v < 0 ? 0 : v > 255 ? 255 : (int)v); }

std::vector<byte> Photo_like_rgb(int width, int height, uint32_t seed) {
  std::vector<byte> rgb((size_t)width * height * 3);
  uint32_t state = seed * 2654435761u + 12345;
  auto next = [&]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  // Shapes in fractions of the picture: discs and bars of flat colour.
  struct Shape {
    double X, Y, Size;
    bool Disc;
    byte R, G, B;
  };
  const Shape shapes[] = {
      {0.22, 0.30, 0.12, true, 0, 127, 0},   {0.70, 0.25, 0.09, true, 200, 30, 40},
      {0.55, 0.72, 0.15, true, 250, 220, 60}, {0.15, 0.78, 0.07, false, 40, 90, 230},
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
        // Scaled to picture heights so that discs stay round: at 200 x 100 a step of 0.1 in u is
        // 20 pixels, or 0.2 heights.
        double dx = (u - s.X) * width / height, dy = v - s.Y;
        bool inside = s.Disc ? dx * dx + dy * dy < s.Size * s.Size : fabs(dx) < s.Size * 2.5 && fabs(dy) < s.Size;
        if (inside) {
          // Shading across the shape, as lit objects have.
          double light = 0.85 + 0.3 * (dy / s.Size);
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
      // Noise of -4 to 4, drawn separately for each component.
      p[0] = Clamped(r + (int)(next() % 9) - 4);
      p[1] = Clamped(g + (int)(next() % 9) - 4);
      p[2] = Clamped(b + (int)(next() % 9) - 4);
    }
  return rgb;
}

std::vector<byte> Indexes_to_rgb(const std::vector<byte>& indexes, const Rgb* palette) {
  std::vector<byte> rgb;
  rgb.reserve(indexes.size() * 3);
  // The palette needs an entry for each index that occurs.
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
  // Equal vectors would divide by zero; 1000 lies above any real result. An error of 1 in every
  // byte gives about 48.1.
  if (sum == 0) return 1000;
  return 10 * log10(255.0 * 255.0 * a.size() / sum);
}

int Largest_component_error(const std::vector<byte>& a, const std::vector<byte>& b) {
  int worst = 0;
  // Compares the common length only, so differing sizes need a check of their own.
  for (size_t i = 0; i < a.size() && i < b.size(); i++) {
    int d = abs((int)a[i] - b[i]);
    if (d > worst) worst = d;
  }
  return worst;
}
