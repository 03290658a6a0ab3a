#pragma once
// The game in a browser: the page's canvas is the window, and the browser calls each frame
// back (nothing may wait for the next one). A scripted run (--headless with a script) draws
// into the canvas too and hands its report to the page at its end.

#include "app/Options.h"

namespace sm::app {

/// Starts the run the options ask for and returns at once; the browser then calls its frames.
/// Throws as the run's constructor does (LoadError, UsageError, DisplayUnavailable).
void RunInBrowser(const Options& options);

} // namespace sm::app
