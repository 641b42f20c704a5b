#include "DesktopScale.h"

namespace
{
    // The largest scale taken from the desktop: a 500-pixel window four times
    // over still fits a 4K screen's width; anything larger is a mistyped value.
    constexpr double largest_scale = 4.0;

    // A positive number, or nothing for text that is not one entirely.
    std::optional<double> parse_positive (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789."))
            return {};

        const auto value = trimmed.getDoubleValue();
        return value > 0.0 ? std::optional<double> (value) : std::nullopt;
    }

    // A scale the window can be drawn at: from 1 up to largest_scale.
    std::optional<double> usable (std::optional<double> scale)
    {
        if (scale && *scale >= 1.0 && *scale <= largest_scale)
            return scale;

        return {};
    }
}

float choose_global_scale (double juce_scale, const juce::String& xft_dpi,
                           const juce::String& gdk_scale, const juce::String& gdk_dpi_scale)
{
    // JUCE already draws at the scale the desktop published through XSETTINGS.
    if (std::abs (juce_scale - 1.0) > 0.01)
        return 1.0f;

    if (const auto dpi = parse_positive (xft_dpi))
        if (const auto scale = usable (*dpi / 96.0))
            return static_cast<float> (*scale);

    if (const auto whole = parse_positive (gdk_scale))
    {
        const auto fonts = parse_positive (gdk_dpi_scale).value_or (1.0);

        if (const auto scale = usable (*whole * fonts))
            return static_cast<float> (*scale);
    }

    return 1.0f;
}
