// Shared by the table subcommands and the engine dump: a page read with the
// test font, its tables numbered in walker order, and their dumps.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cFlowEngine;
class cTableElement;
class cLoadedPage;

namespace probe {

struct TableEntry {
    cTableElement* table;
    std::int32_t depth;
    std::int32_t parent; // -1 for a table of the page
    std::int32_t cell;   // the parent's cell (-2 caption)
};

// Tables of the engine and of every engine nested in them, a table before
// its contents, each cell in index order (the caption first).
std::vector<TableEntry> CollectTables(cFlowEngine& engine);
// "T CELL", "T caption" or "top" for the engine.
std::string EngineName(const std::vector<TableEntry>& tables, cFlowEngine* engine);
// The `table` lines of one table.
void DumpTable(const std::vector<TableEntry>& tables, std::int32_t index);

// A page read as a page view reads it, with the fixed-metrics test font.
class PageSession {
  public:
    PageSession();
    ~PageSession();
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;
    // Prints `result CODE` and answers false when the reader fails.
    // With onPort the page's engine draws on the session's port.
    // With a loaded page the file is read as opening a page reads it.
    bool Read(const std::string& path, std::int32_t width, bool onPort = false,
              cLoadedPage* loaded = nullptr);
    cFlowEngine& Engine() { return *engine_; }
    // A fresh white surface of that size under the session's port.
    bool Resize(std::int32_t width, std::int32_t height);
    bool SavePng(const std::string& path);
    // The drawing surface's pixels as 0x00RRGGBB words, rows top down, and
    // its size; null when there is none.
    std::uint32_t* Pixels(std::int32_t* width, std::int32_t* height);
    bool ok() const { return ok_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<cFlowEngine> engine_;
    bool ok_ = false;
};

} // namespace probe
