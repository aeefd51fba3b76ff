#pragma once

// Where everything sits on the faceplate, in design units: the face is 1000 units wide and
// 640 high, whatever its size in pixels. The editor places its controls in these rectangles,
// the artwork generator draws their seats under them and the tests click into them.
namespace FaceplateLayout
{
    struct Area
    {
        float x, y, w, h;

        constexpr float right() const { return x + w; }
        constexpr float bottom() const { return y + h; }
        constexpr float centreX() const { return x + w * 0.5f; }
        constexpr float centreY() const { return y + h * 0.5f; }
    };

    inline constexpr float faceWidth = 1000.0f;
    inline constexpr float faceHeight = 640.0f;

    inline constexpr Area wobbleKnob { 232, 457, 128, 128 };
    inline constexpr Area wearKnob { 434, 457, 128, 128 };
    inline constexpr Area mixKnob { 646, 457, 128, 128 };
    inline constexpr Area driveKnob { 119, 362, 68, 68 };
    inline constexpr Area vuIn { 137, 198, 153, 115 };
    inline constexpr Area vuOut { 723, 198, 153, 115 };
    inline constexpr Area tapeButtons { 72, 476, 162, 24 };

    // The lamp's seat under the tape buttons (the lamp is the bypass), and the latency
    // compensation switch under them, in the tape buttons' size.
    inline constexpr Area bypassLamp { 195, 498.5f, 28, 28 };
    inline constexpr Area latencySwitch { 72, 534, 108, 24 };

    // The logo plate: the product name, and the about box's button.
    inline constexpr Area logoPlate { 856, 470, 144, 150 };
}
