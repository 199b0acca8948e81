// cReplaceAllAction ("rall"): Replace All as one undoable action. Its first
// Do replaces every occurrence in the page and keeps a log of each
// replacement: where it was (the host chain from the page engine and the
// offset) and the text it replaced, runs and all. Undo puts every replaced
// text back, Redo makes the same replacements again; occurrences of the
// replacement that were in the page before are never touched.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "views/action.h"

class cFlowEngine;
class cFlowHostElement;
class cMemoryStream;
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

class cReplaceLog {
  public:
    cReplaceLog() = default;
    ~cReplaceLog();
    cReplaceLog(const cReplaceLog&) = delete;
    cReplaceLog& operator=(const cReplaceLog&) = delete;

    // Before a replacement of length bytes at offset: keeps the replaced
    // content and both places (after the replacements so far, and in the
    // page as it was before the first). False without memory.
    bool Note(cFlowEngine* pageEngine, cFlowHostElement* host, cFlowEngine* engine, std::uint32_t offset,
              std::int32_t length);
    // After it: the engine's text grew (or shrank) by delta.
    void Replaced(cFlowEngine* engine, std::int32_t delta) { deltas_[engine] += delta; }
    bool Empty() const { return records_.empty(); }
    std::size_t Count() const { return records_.size(); }

    // Every replaced text put back, last first; nothing changes (and -50)
    // unless every place resolves to the replacement's bytes.
    ResultCode Undo(cFlowEngine* pageEngine, const std::string& replacement);
    // The replacements made again on the page as it was before them.
    ResultCode Redo(cFlowEngine* pageEngine, const std::string& replacement);

  private:
    struct cRecord {
        cPagePlace after;   // valid once every replacement is made
        cPagePlace before;  // valid on the page before any
        std::string bytes;  // what was replaced
        cMemoryStream* content = nullptr;
    };
    std::vector<cRecord> records_;
    std::unordered_map<cFlowEngine*, std::int64_t> deltas_;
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
