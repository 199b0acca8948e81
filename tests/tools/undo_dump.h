// Test equipment: the lines of `dump undo` for a document frame, shared by
// quillet-script and the tests that show what a script gives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/common_doc.h"
#include "app/common_window.h"
#include "toolbox/error_report.h"
#include "toolbox/fourcc.h"
#include "views/action.h"
#include "views/common_view.h"

// Turns the Undo state of a frame into text lines in a fixed order: last action, Undo item, change
// counts, modified flag. The escaper serves the item line alone: a tab between label and shortcut
// becomes a backslash and a t, while a backslash already there passes unchanged.
inline std::string UndoDumpEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// menuText: the Undo item's own text in the menu, for a disabled item.
inline std::vector<std::string> DumpUndo(PCommonWindow& frame, const std::string& menuText) {
    std::vector<std::string> lines;
    cAction* action = frame.GetLastAction();
    if (!action) {
        lines.push_back("action none");
    } else {
        lines.push_back("action \"" + FourCCText(action->Code()) + "\" " + (frame.IsActionDone() ? "done" : "undone") +
                        " undoable " + (action->IsUndoable() ? "1" : "0"));
        // The cast gives null for other kinds of action, so this line is there only for typing and
        // shifts the later ones down by one.
        if (auto* typing = dynamic_cast<cTypingAction*>(action))
            lines.push_back("typing range " + std::to_string(typing->Range().start.offset) + " " +
                            std::to_string(typing->Range().end.offset) + " lowest " +
                            std::to_string(typing->LowestStart()) + " end " +
                            std::to_string(typing->EndAfter().offset) + " closed " +
                            (typing->IsClosed() ? "1" : "0") + " keys " + std::to_string(typing->KeysTaken()));
    }
    bool enabled = false, usesCheck = false;
    std::uint16_t mark = 0;
    // A length-prefixed text: byte 0 holds the count, at most 255, so 256 bytes fit the longest.
    // Zeroed, it reads as empty if the call leaves it alone.
    unsigned char text[256] = {0};
    static_cast<void>(frame.GetCommandState(kUndoCommand, enabled, usesCheck, mark, text));
    std::string item(reinterpret_cast<const char*>(text + 1), text[0]);
    if (item.empty()) item = menuText;
    lines.push_back("item \"" + UndoDumpEscaped(item) + "\" " + (enabled ? "enabled" : "disabled"));
    lines.push_back("counter " + std::to_string(frame.ChangeCount()));
    PCommonView* view = frame.GetActiveView();
    // Without an active view this shows 0, the same as a view whose count is 0.
    lines.push_back("changes " + std::to_string(view ? view->ChangeCount() : 0));
    const PCommonDoc* document = frame.GetActiveDocument();
    // The document's answer wins; the frame is asked only when it has no active document.
    const bool modified = document ? document->IsModified() : frame.HasUnsavedChanges();
    lines.push_back(std::string("modified ") + (modified ? "1" : "0"));
    return lines;
}
