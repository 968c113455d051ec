// How the game writes numbers for the player: scores with thousands commas, times as
// hh:mm:ss. Shared by the HUD, the objective lines and the end panels.
#pragma once

#include <string>

namespace game {

// "1234567" -> "1,234,567": commas into the first run of digits (after a leading minus).
std::string comma_value(const std::string& text);
// A whole number without a fraction, anything else as the shortest exact form, with commas.
std::string comma_value(double n);
// Seconds as "hh:mm:ss" (negative times count down below zero hours).
std::string FormatTime(long long seconds);

}  // namespace game
