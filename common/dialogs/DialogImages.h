#pragma once

// Makes the pictures of the shared repair dialogs (":/res/...") available;
// safe to call any number of times.
void InitDialogImages();
