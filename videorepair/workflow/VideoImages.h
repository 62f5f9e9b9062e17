#pragma once

// Makes the video repair program's drawn pictures (":/images/...") available;
// safe to call any number of times.
void InitVideoImages();
