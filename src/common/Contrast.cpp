#include "common/Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {

double linear(int component)
{
    const double c = std::clamp(component, 0, 255) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(int red, int green, int blue)
{
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double ratio(double a, double b)
{
    const double lighter = std::max(a, b);
    const double darker = std::min(a, b);
    return (lighter + 0.05) / (darker + 0.05);
}

double ratio(int redA, int greenA, int blueA, int redB, int greenB, int blueB)
{
    return ratio(relativeLuminance(redA, greenA, blueA), relativeLuminance(redB, greenB, blueB));
}

bool blackReadsBetter(int red, int green, int blue)
{
    const double l = relativeLuminance(red, green, blue);
    return ratio(l, 0.0) >= ratio(l, 1.0);
}

} // namespace Contrast
