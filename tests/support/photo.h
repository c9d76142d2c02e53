// Photo-like true-colour test pictures and the measures of how closely a
// reduced picture follows them.
#pragma once
#include <cstdint>
#include <vector>

#include "core/state.h"

// w x h RGB triplets, the same for the same seed: smooth colour gradients
// and soft blobs, discs and bars with sharp edges (saturated colours among
// them), a band of fine texture, and noise of a few levels on every pixel.
std::vector<byte> Photo_like_rgb(int width, int height, uint32_t seed);

// Indexes through a palette, as RGB triplets.
std::vector<byte> Indexes_to_rgb(const std::vector<byte>& indexes, const Rgb* palette);
// Peak signal-to-noise ratio in dB over all components (1000 when equal).
double Psnr(const std::vector<byte>& a, const std::vector<byte>& b);
// Structural similarity of two w x h RGB pictures: the mean over the three
// components of the usual index (11 x 11 Gaussian window of sigma 1.5,
// constants for 8-bit values), 1 when equal.
double Ssim(const std::vector<byte>& a, const std::vector<byte>& b, int width, int height);
// The largest difference of one component.
int Largest_component_error(const std::vector<byte>& a, const std::vector<byte>& b);
