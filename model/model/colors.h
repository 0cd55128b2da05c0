#pragma once

namespace kinroll::model {

// The colours of the PC text palette that the programs use.
inline constexpr int kBlack = 0;
inline constexpr int kGreen = 2;
inline constexpr int kLightCyan = 11;
inline constexpr int kBrightWhite = 15;
inline constexpr int kBlinkingWhite = 31;

}  // namespace kinroll::model
