#pragma once

// How well text reads on a colour: the relative luminance and contrast ratio of the Web Content
// Accessibility Guidelines (WCAG 2), on 8-bit sRGB components. Black or white always reaches
// 4.5:1 on some side: the better of the two is at least about 4.58:1 on any colour.
namespace Contrast {

// 0 for black to 1 for white.
double relativeLuminance(int red, int green, int blue);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ratio(double luminanceA, double luminanceB);
double ratio(int redA, int greenA, int blueA, int redB, int greenB, int blueB);

// The ratio text needs to be readable at body sizes (WCAG AA).
constexpr double Readable = 4.5;

// Whether black text contrasts more with this colour than white text does.
bool blackReadsBetter(int red, int green, int blue);

} // namespace Contrast
