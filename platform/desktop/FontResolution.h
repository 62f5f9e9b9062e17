#pragma once

// The windows' geometry tables were laid out on a desktop where one font point
// is one pixel (72 dots per inch). X11 and Wayland desktops use 96, which makes
// every text a third larger than the space laid out for it, so labels and
// buttons clip. Unless the user chose a font resolution (QT_FONT_DPI), the
// programs use 72 before their application object exists.
void UseLayoutFontResolution();
