#pragma once

// Without TZ, the C library checks /etc/localtime again on every conversion
// to local time; Qt converts a picture's resource date to local time each
// time a window loads a picture, and every date the result lists show. Unless
// the user chose a zone (TZ), the system zone file is named once, so the
// check is made at the first conversion only. Called before the application
// object exists.
void PinLocalTimeZone();
