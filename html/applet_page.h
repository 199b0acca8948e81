// The one-applet page an applet writes for its run in preview: the APPLET
// with its PARAM lines and alternate content, URLs relative to the page.
// InstallAppletPageWriter gives the applet elements this writer (at
// start-up, after the engine services).
#pragma once

void InstallAppletPageWriter();
