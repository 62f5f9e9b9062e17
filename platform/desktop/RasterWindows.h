#pragma once

// The programs draw every window with the raster engine and never use OpenGL.
// On X11, Qt still loads its GLX integration at start, and with it the
// system's OpenGL driver and its compiler libraries, about a quarter of the
// processor time of the whole start.
// Unless the user chose an integration (QT_XCB_GL_INTEGRATION), none is loaded;
// called before the application object exists.
void SkipOpenGlIntegration();
