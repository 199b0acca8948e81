// cReplaceAllAction ("rall"): Replace All as one undoable action. Its first
// Do replaces every occurrence in the page and keeps a log of each
// replacement: where it was (the host chain from the page engine and the
// offset) and the text it replaced, runs and all. Undo puts every replaced
// text back, Redo makes the same replacements again; occurrences of the
// replacement that were in the page before are never touched.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/span_edit.h"
#include "views/action.h"

class cFlowEngine;
class cFlowHostElement;
class PPageView;

inline constexpr std::uint32_t kActionReplaceAll = MakeFourCC("rall");

// A place in the page: from the page engine inwards, each step a host's
// offset in its engine and the index of the nested engine taken; then an
// offset in the innermost engine.
struct cPagePlace {
    struct cStep {
        std::uint32_t hostOffset;
        std::int32_t index;
    };
    std::vector<cStep> steps;
    std::uint32_t offset = 0;
};

// The place of offset in engine (null host: the page engine itself), and
// when asked the engine each step's host sits in; false when the chain does
// not lead up to the page engine.
bool PlaceOf(cFlowEngine* pageEngine, cFlowHostElement* host, cFlowEngine* engine, std::uint32_t offset,
             cPagePlace& place, std::vector<cFlowEngine*>* owners = nullptr);
// The engine a place names, or null when it no longer resolves.
cFlowEngine* ResolvePlace(cFlowEngine* pageEngine, const cPagePlace& place, cFlowHostElement** host = nullptr);

// The spans replaced in one engine in one pass, drawing held back; an
// engine that cannot make them so makes them one at a time in text order.
// made: how many were made (all of them, unless a replacement failed).
ResultCode ReplaceSpansInEngine(cFlowEngine& engine, const cSpanEdit* spans, std::size_t count,
                                std::size_t* made = nullptr);

// An occurrence found in the page: its engine, that engine's host (null
// for the page engine) and its offset.
struct cOccurrence {
    cFlowEngine* engine;
    cFlowHostElement* host;
    std::uint32_t offset;
};

class cReplaceLog {
  public:
    cReplaceLog() = default;
    ~cReplaceLog();
    cReplaceLog(const cReplaceLog&) = delete;
    cReplaceLog& operator=(const cReplaceLog&) = delete;

    // Before any replacement: keeps each occurrence's bytes (length each)
    // with their styles, and its place in the page as it is and as it will
    // be once every occurrence is replaced by grow bytes more. The
    // occurrences come in the order they will be replaced: each engine's
    // together and in text order, an engine holding another's host first.
    // False without memory (or for a place that does not lead to the page
    // engine), keeping nothing.
    bool Record(cFlowEngine* pageEngine, const std::vector<cOccurrence>& occurrences, std::int32_t length,
                std::int32_t grow);
    // Only the first count replacements were made.
    void Truncate(std::size_t count);
    bool Empty() const { return records_.empty(); }
    std::size_t Count() const { return records_.size(); }

    // Every replaced text put back; nothing changes (and -50) unless every
    // place resolves to the replacement's bytes.
    ResultCode Undo(cFlowEngine* pageEngine, const std::string& replacement);
    // The replacements made again on the page as it was before them.
    ResultCode Redo(cFlowEngine* pageEngine, const std::string& replacement);

  private:
    struct cRecord {
        cPagePlace after;   // valid once every replacement is made
        cPagePlace before;  // valid on the page before any
        std::string bytes;  // what was replaced
        std::size_t firstStyle = 0;  // its runs in styles_
        std::size_t styleCount = 0;
    };
    // Resolves every record's place (after or before) to its engine, which
    // must hold the expected bytes there.
    bool Resolve(cFlowEngine* pageEngine, bool after, const std::string& replacement,
                 std::vector<cFlowEngine*>& engines) const;
    ResultCode Replay(cFlowEngine* pageEngine, bool undo, const std::string& replacement);
    void Clear();

    std::vector<cRecord> records_;
    std::vector<cStyleSpan> styles_;  // each holds a reference
};

class cReplaceAllAction : public cAction {
  public:
    cReplaceAllAction(PPageView* view, const unsigned char* find, std::int32_t findLength,
                      const unsigned char* replacement, std::int32_t replacementLength, bool matchCase,
                      bool wholeWords);

    ResultCode Do() override;
    ResultCode Undo() override;
    ResultCode Redo() override;

    const cReplaceLog& Log() const { return log_; }

  private:
    // The editing context's selection, kept before the first Do and after
    // it, so that Undo and Redo leave the page exactly as it was.
    struct cSelectionPlace {
        cPagePlace place;  // offset unused: the range says where
        cTextRange range;
        bool known = false;
    };
    void KeepSelection(cSelectionPlace& kept) const;
    // Undo (true) or Redo with the drawing switch on, then the selection.
    ResultCode Replay(bool undo);
    void RestoreSelection(const cSelectionPlace& kept) const;

    PPageView* view_;
    cSelectionPlace before_;
    cSelectionPlace after_;
    std::string find_;
    std::string replacement_;
    std::uint8_t matchCase_;
    std::uint8_t wholeWords_;
    bool done_ = false;
    cReplaceLog log_;
};
