#pragma once

// Makes the drawn pictures (":/images/TitleBar/...", ":/images/Resources/..." and
// the others of the widget kit) available; safe to call any number of times.
void InitWidgetImages();
