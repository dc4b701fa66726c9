// Which of Caps Lock, Num Lock and Scroll Lock are on, where the platform
// can tell (X11 through XKB); elsewhere all read as off.
#pragma once

struct LockKeyState {
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

LockKeyState ReadLockKeys();
