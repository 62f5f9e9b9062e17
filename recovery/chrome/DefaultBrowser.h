#pragma once

#include <QString>

// Finds the web browser of the console user once per start and keeps its name
// in pApp (m_strConsoleUser, m_strUserHomePrefix, m_strDefaultBrowser). The
// name is only a fact for display: every link opens through the desktop's URL
// handler, never through a command that names the browser.
void GetDefaultBrowser();

// The browser name in a LaunchServices preferences dump as `defaults read`
// prints it: the bundle identifier of the first web-link handler, cut to its
// last part, digits and dots removed, Internet Explorer and Google Chrome named
// in full. Empty when the dump names none.
QString DefaultBrowserFromDump(const QString& dump);
