// The pictures of the toolbar's four buttons, 16 x 15 pixels in sixteen
// colours, with a pixel-doubled copy for screens at twice the density, so
// they look the same, and as sharp, at either scale.
#pragma once

#include <QIcon>

enum class ToolbarPicture { New, Save, Print, About };

QIcon ToolbarIcon(ToolbarPicture picture);
