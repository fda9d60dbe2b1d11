#pragma once
#include "screens/context.h"

namespace kov {

// The title screen; waits for one key.
void ShowTitle(Context& ctx);
// Draws the menu, waits 500 ms, reads one key and returns it upper-cased.
char MainMenu(Context& ctx);
// Carries out one main-menu command.
void RunCommand(Context& ctx, char command);
// The main loop from the pending command (G at start-up) until Q.
void RunMainLoop(Context& ctx);
// The farewell screen; returns the farewell line.
std::string Farewell(Context& ctx);

inline constexpr const char* kFarewellLine = "Thank you for using KOVALEN. Good luck with your antennas!";

}  // namespace kov
