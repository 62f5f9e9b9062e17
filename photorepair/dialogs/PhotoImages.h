#pragma once

// Makes the photo repair program's drawn pictures (":/res/...") available;
// safe to call any number of times.
void InitPhotoImages();
