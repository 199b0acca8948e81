// The process-wide objects every engine uses, made once at start-up before
// any engine, port or element exists and released at exit after the last
// one: the program's instance handle, the screen port (a measuring port over
// a small memory surface, the port of nested engines and of measuring
// outside any window), the offscreen port, the font-set table, the style
// pool and the pool of temporary regions. User-interface thread only.
#pragma once
#include "toolbox/result.h"

class cPort;
class cOffscreenPort;
class cPattern;

// -108 when a global cannot be made; what was made is released again.
ResultCode InitFlowEngine(void* instance);
void TermFlowEngine();

void* GetEngineInstance();
cPort* GetScreenPort();
cOffscreenPort* GetOffscreenPort();
// The pattern of element selection frames (made at start-up).
cPattern* GetSelectionPattern();
// Set by the page view while its page is previewed: no editing gestures
// (no edit or resize cursors, no handles, no cell frames).
void SetPreviewMode(bool preview);
bool IsPreviewMode();
