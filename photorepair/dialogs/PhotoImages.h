#pragma once

// Makes the photo repair program's drawn pictures (":/res/...") available,
// those of the shared dialogs included; safe to call any number of times.
void InitPhotoImages();
