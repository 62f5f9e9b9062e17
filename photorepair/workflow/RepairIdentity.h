#pragma once

// The name and version the photo-repair program gives itself; the About box
// shows the version.
void SetRepairIdentity();

// Writes the record of the installed version ("Major", "8.2.0.0") that the
// suite's update step reads; run at every start of the window.
void WriteRepairVersionRecord();
