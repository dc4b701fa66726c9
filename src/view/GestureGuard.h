// Keeps one press to at most one message box: the rest of the gesture that
// opened a box does not act on the page once the box is closed.
#pragma once

#include <QString>

// The script, for the page's own world before its scripts, that drops what
// is left of a gesture after a message box: the release and click of the
// press that opened it, the key's release, and a late loss of focus that the
// window manager sends once the box is gone.
QString GestureGuardScript();
