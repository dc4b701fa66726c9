// Whether the program has a screen to show its window on, asked before Qt
// is started: without one Qt ends the process with an English message.
#pragma once

// True when the platform Qt will use (from "-platform", QT_QPA_PLATFORM or
// its default of X11 and Wayland) finds a display: an X server that accepts
// a connection, or a Wayland compositor's socket. Platforms that need no
// display of the user's (offscreen, vnc and the like) count as found.
bool HasDisplay(int argc, char** argv);
