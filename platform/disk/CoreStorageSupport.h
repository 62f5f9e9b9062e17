#pragma once

// Core Storage logical volumes are a macOS volume manager. Linux has no
// driver for them: no logical volume can be unlocked or attached here.
bool CoreStorageUnlockAvailable();
